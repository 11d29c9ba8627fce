// The ship: how it moves, banks, dies and comes back, how it fires, and
// how it applies the score rules and plays their sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/param_table.h"
#include "engine/math/deterministic.h"
#include "engine/models/sa_model.h"
#include "game/collision/collision_manager_task.h"
#include "game/game_context.h"
#include "game/item/item_task.h"
#include "game/player/player_shot_manager_task.h"
#include "game/player/player_task.h"
#include "game/player_context.h"
#include "game/stage_context.h"
#include "tests/frontend/sound_log.h"
#include "tests/game/stage_rig.h"

namespace {

using game::PlayerTask;
using game::StageInput;
using stage_rig::StageRig;

// Comparing bit patterns catches a difference in the last place that a tolerance would hide.
// memcpy reads the bytes without breaking the aliasing rules.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A stage with nothing in it but the ship, driven frame by frame without
// the stage's own update, so each test gives the ship its input itself.
class Ship {
public:
    // With `withSound` the app has its sound services, for tests that count
    // the effects played; a ship model ("player_01.sab", described as text)
    // needs them too.
    explicit Ship(int32_t playerType = 0, bool withSound = false, const char* shipModel = nullptr) : rig_(withSound) {
        rig_.AddStageSource("[timeline]\nset 0\n Nop\n");
        // Registered before Start, because the stage builds its ship there and looks for the model
        // then.
        if (shipModel) rig_.AddModelText("player_01.sab", shipModel);
        rig_.App();
        stage_ = rig_.Start();
        context_ = stage_->GetGameContext()->GetPlayerContext();
        context_->playerType = playerType;
        // The type is read when the ship is made: a second one of that type.
        if (playerType != 0) {
            // Start has already made the stage's own ship with the default type, so that one
            // cannot change any more. It stays in the stage, but Step updates just the ship
            // player_ points to.
            extra_ = stage_->AddChild(new PlayerTask(&rig_.App(), stage_));
            player_ = extra_.get();
        } else {
            player_ = stage_->GetPlayerTask();
        }
        // The stocks are fixed here so that the expected numbers in the tests do not hang on the
        // defaults a new game starts with.
        context_->lives = 3;
        context_->bombs = 3;
        context_->score = 0;
        context_->highScore = 0;
        context_->scoreDoubling = false;
    }
    PlayerTask& P() { return *player_; }
    // A NORMAL table row set to an integer for this test.
    void SetParam(int32_t row, int32_t value) {
        // The app hands its table out as const, so the cast is what lets a test change a row. Rows
        // hold fixed-point values with 4096 to the unit: a value of 20 is stored as 81920.
        auto* table = const_cast<game::ParamVector*>(rig_.App().GetGameParamTable(0));
        table->raw[static_cast<size_t>(row)] = value * 4096;
    }
    game::PlayerContext& Context() { return *context_; }
    game::StageTask& Stage() { return *stage_; }
    // A counter on effect `id`; null without sound services.
    std::shared_ptr<frontend_fixtures::CountingEffect> CountSound(int id) {
        return frontend_fixtures::CountingEffect::Register(rig_.App().GetSoundManager(), id);
    }
    // One update with this input.
    void Step(int32_t direction = 5, int32_t bits = 0) {
        // Direction 5 is the middle of a number pad, meaning no movement, so a bare Step() lets
        // one frame pass without input.
        StageInput in;
        in.direction = direction;
        in.actionBits = bits;
        player_->SetInput(in);
        player_->Update(nullptr);
    }

private:
    // Declared first and so destroyed last: extra_ gives up its ship while the app and stage that
    // ship was built with still exist.
    StageRig rig_;
    game::StageTask* stage_ = nullptr;
    game::PlayerContext* context_ = nullptr;
    std::shared_ptr<PlayerTask> extra_;
    // Points either at the stage's ship or at the one extra_ holds, and owns neither.
    PlayerTask* player_ = nullptr;
};

// Directions follow a number pad: 8 is up, 6 right, 9 up and right. A diagonal scales both parts
// by the sine of 45 degrees, so the step keeps its length: 5 becomes about 3.54 each way. Type 0
// moves 5, the other types tried move 4, and slow movement is 2 for both. Values that are not a
// direction, such as 0 and 11, leave the ship in place.
TEST(PlayerMove, DirectionShotTypeAndSlowGiveTheStep) {
    const float c5 = 5.0f * qor::math::Sin(qor::math::kPi / 4.0f);
    const float c4 = 4.0f * qor::math::Sin(qor::math::kPi / 4.0f);
    const float c2 = 2.0f * qor::math::Sin(qor::math::kPi / 4.0f);
    // The expected diagonals are computed with this same function, so its result is pinned to an
    // exact float first; otherwise a change in it would alter both sides and go unnoticed.
    EXPECT_EQ(Bits(qor::math::Sin(qor::math::kPi / 4.0f)), Bits(0.70710677f));
    // clang-format off
    const struct {
        int32_t type;
        bool slow;
        int32_t direction;
        float dx, dy;
    } cases[] = {
        {0, false, 8, 0, 5},   {0, false, 2, 0, -5},  {0, false, 4, -5, 0},  {0, false, 6, 5, 0},
        {0, false, 9, c5, c5}, {0, false, 7, -c5, c5}, {0, false, 3, c5, -c5}, {0, false, 1, -c5, -c5},
        {0, false, 5, 0, 0},   {0, false, 0, 0, 0},   {0, false, 11, 0, 0},  {0, true, 8, 0, 2},
        {0, true, 1, -c2, -c2}, {1, false, 6, 4, 0},  {1, false, 9, c4, c4}, {1, true, 4, -2, 0},
        {1, true, 3, c2, -c2}, {7, false, 8, 0, 4},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " slow " + std::to_string(c.slow) + " direction " +
                     std::to_string(c.direction));
        // A new ship for each case, since the type is read when the ship is made.
        Ship ship(c.type);
        ship.P().SetPosition(10.0f, 300.0f);
        ship.P().Move(c.direction, c.slow);
        // The expected value is the same float addition the ship makes, start plus step, so that
        // the rounding of the sum agrees to the last bit.
        EXPECT_EQ(Bits(ship.P().GetPosition().x), Bits(10.0f + c.dx));
        EXPECT_EQ(Bits(ship.P().GetPosition().y), Bits(300.0f + c.dy));
    }
}

TEST(PlayerMove, RapidHeldSlowsFromTheTenthFrameAndReleasingRestoresAtOnce) {
    Ship ship;
    ship.P().SetPosition(0.0f, 100.0f);
    std::vector<float> steps;
    for (int f = 0; f < 12; ++f) {
        const float before = ship.P().GetPosition().y;
        // The button is held on frames 0 to 10. Nine of them move 5, the tenth and eleventh move
        // 2, and frame 11, the first without it, is back at 5 with no delay.
        ship.Step(8, f < 11 ? StageInput::kRapidOrExHeld : 0);
        steps.push_back(ship.P().GetPosition().y - before);
    }
    EXPECT_EQ(steps, (std::vector<float>{5, 5, 5, 5, 5, 5, 5, 5, 5, 2, 2, 5}));
}

// The ship's centre is held to x -224..224 and y 72..568. The steps here carry no direction, so
// any change of position comes from the clamp.
TEST(PlayerMove, TheClampIsClosedAndLiftsTheStartToTheBottomEdge) {
    Ship ship;
    ship.Step();
    EXPECT_EQ(ship.P().GetPosition().x, 0.0f);
    EXPECT_EQ(ship.P().GetPosition().y, 72.0f) << "(0, 0) lifted by the clamp";
    ship.P().SetPosition(300.0f, 900.0f);
    ship.Step();
    EXPECT_EQ(ship.P().GetPosition().x, 224.0f);
    EXPECT_EQ(ship.P().GetPosition().y, 568.0f);
    ship.P().SetPosition(-224.0f, 72.0f);
    ship.Step();
    EXPECT_EQ(ship.P().GetPosition().x, -224.0f) << "the edges themselves are inside";
    EXPECT_EQ(ship.P().GetPosition().y, 72.0f);
}

TEST(PlayerUpdate, OneFrameCentresTheCirclesAndCountsItsClocks) {
    Ship ship;
    ship.P().SetPosition(20.0f, 200.0f);
    ship.P().SetInvincibleFrames(5);
    // One diagonal step while shooting. The clocks read 0 afterwards because they start one below
    // and are advanced by the first update, while the invincible frames count down from 5 to 4.
    ship.Step(9, StageInput::kShotHeld);
    const float c = 5.0f * qor::math::Sin(qor::math::kPi / 4.0f);
    EXPECT_EQ(ship.P().GetFrameCounter(), 0);
    EXPECT_EQ(ship.P().GetFramesInState(), 0);
    EXPECT_EQ(ship.P().GetInvincibleFrames(), 4);
    for (const game::HitCircle* circle : {&ship.P().GetNormalCircle(), &ship.P().GetGroundCircle(),
                                          &ship.P().GetBarrierCircle(), &ship.P().GetAutoCollectCircle()}) {
        // The circles are centred after the move, so they sit at the ship's new position in the
        // same frame. Centring them first would leave the hit test one step behind.
        EXPECT_EQ(circle->x, 20.0f + c);
        EXPECT_EQ(circle->y, 200.0f + c);
        EXPECT_EQ(circle->colour, 6);
    }
    EXPECT_EQ(ship.P().GetNormalCircle().radius, 2.0f);
    EXPECT_EQ(ship.P().GetGroundCircle().radius, 128.0f);
    EXPECT_EQ(ship.P().GetBarrierCircle().radius, 32.0f);
    EXPECT_EQ(ship.P().GetAutoCollectCircle().radius, 256.0f);
    EXPECT_EQ(&ship.P().GetAttractCircle(), &ship.P().GetNormalCircle()) << "firing: the tiny circle";
    ship.Step(5, 0);
    EXPECT_EQ(&ship.P().GetAttractCircle(), &ship.P().GetAutoCollectCircle());
    // Invulnerable and banking on an odd frame: the flash.
    EXPECT_EQ(ship.P().GetFrameCounter(), 1);
    EXPECT_EQ(ship.P().GetFlashColour(), PlayerTask::kFlashColour);
    ship.Step();
    EXPECT_EQ(ship.P().GetFlashColour(), 0u) << "even frame";
    // The next update brings the frame counter to 3, an odd number, so parity does not explain the
    // missing flash: it is off because no invincible frames are left.
    ship.P().SetInvincibleFrames(0);
    ship.Step();
    EXPECT_EQ(ship.P().GetFlashColour(), 0u) << "hittable";
}

// A ship whose right bank takes 3 frames of motion 5 and whose left bank 2
// of motion 7; motions 1 to 3 are the layers, long loops that never wrap
// here.
const char* const kBankingShip = R"(node root
node body parent=root
motion rest length=1 mode=loop
motion layer_a length=100 mode=loop
motion layer_b length=100 mode=loop
motion layer_c length=100 mode=loop
motion level length=100 mode=loop
motion bank_right length=3 mode=once
motion full_right length=100 mode=loop
motion bank_left length=2 mode=once
motion full_left length=100 mode=loop
)";

TEST(PlayerBank, OneStepAFrameToTheLimitThenTheFullPoseAndBackWithTheLayersStillInPartialBanks) {
    Ship ship(0, true, kBankingShip);
    PlayerTask& p = ship.P();
    ASSERT_TRUE(p.GetModel()) << "the ship's model was built";
    // The limits are the lengths of motions 5 and 7, 3 and 2 frames. Motions are numbered in the
    // order of the text above, starting with rest as 0, so adding or moving one there shifts all
    // the numbers used here.
    EXPECT_EQ(p.GetRightBankLimit(), 3);
    EXPECT_EQ(p.GetLeftBankLimit(), 2);
    qor::sa::SAModelInstance& model = *p.GetModel()->GetInstance();
    // The bank poses have speed 0 because the ship sets their time itself from the bank. If they
    // also ran by themselves, the pose would drift away from the bank.
    EXPECT_EQ(model.GetMotionState(5)->speed, 0.0f);
    EXPECT_EQ(model.GetMotionState(7)->speed, 0.0f);
    // After each update: the bank, the one pose on and its frame, and how
    // far the layers moved.
    float layer = model.GetMotionState(1)->time;
    // Steps the ship once and describes the result as text. It captures `layer` by reference and
    // updates it at the end, so each call reports how far the layers moved since the call before.
    auto frame = [&](int32_t direction) {
        ship.Step(direction);
        std::string poses;
        // Goes through all the pose motions and not just the expected one, so two poses active at
        // once would both appear in the text and fail the comparison.
        for (int32_t m = 4; m <= 8; ++m) {
            const qor::sa::SAMotionState* state = model.GetMotionState(m);
            if (state->active) poses += " pose " + std::to_string(m) + " at " + std::to_string(int(state->time));
        }
        const float now = model.GetMotionState(1)->time;
        for (int32_t m : {2, 3}) EXPECT_EQ(model.GetMotionState(m)->time, now) << "the layers move together";
        const std::string moved = now == layer ? "layers still" : now == layer + 1.0f ? "layers +1" : "layers jump";
        layer = now;
        return "bank " + std::to_string(p.GetBank()) + poses + ", " + moved;
    };
    std::vector<std::string> seen;
    // Five frames right, four level, four left and three level: enough to stay at each limit for a
    // while and to return through the partial banks. The layers advance at bank 0 and at either
    // limit, and stand still in between.
    for (int32_t direction : {6, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 5, 5, 5}) seen.push_back(frame(direction));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        // Right: motion 5 posed at bank - 1, then motion 6
                        // from its first frame at the limit.
                        "bank 1 pose 5 at 0, layers still",
                        "bank 2 pose 5 at 1, layers still",
                        "bank 3 pose 6 at 0, layers +1",
                        "bank 3 pose 6 at 1, layers +1",
                        "bank 3 pose 6 at 2, layers +1",
                        // Let go: one step a frame back to level.
                        "bank 2 pose 5 at 1, layers still",
                        "bank 1 pose 5 at 0, layers still",
                        "bank 0 pose 4 at 0, layers +1",
                        "bank 0 pose 4 at 1, layers +1",
                        // Left, to its own limit.
                        "bank -1 pose 7 at 0, layers still",
                        "bank -2 pose 8 at 0, layers +1",
                        "bank -2 pose 8 at 1, layers +1",
                        "bank -2 pose 8 at 2, layers +1",
                        "bank -1 pose 7 at 0, layers still",
                        "bank 0 pose 4 at 0, layers +1",
                        "bank 0 pose 4 at 1, layers +1",
                    }));
}

TEST(PlayerDying, SinksInBandsLosesALifeOnThe61stUpdateAndRespawns) {
    Ship ship;
    ship.P().SetPosition(50.0f, 300.0f);
    ship.Step();
    ship.P().Hit();
    ASSERT_TRUE(ship.P().IsDying());
    EXPECT_TRUE(ship.P().IsInvulnerable());
    std::vector<float> sink;
    for (int f = 0; f < 60; ++f) {
        const float before = ship.P().GetPosition().y;
        // Up and shoot are held throughout to show that a dying ship obeys neither.
        ship.Step(8, StageInput::kShotHeld);
        sink.push_back(before - ship.P().GetPosition().y);
        EXPECT_EQ(ship.P().GetMotion(), PlayerTask::kMotionDying);
    }
    // The sink speed drops by one each ten updates: 4, 3, 2, 1 and then 0. That makes 10 * (4 + 3
    // + 2 + 1) = 100 in all, which takes the ship from y 300 to 200.
    for (int f = 0; f < 60; ++f) EXPECT_EQ(sink[f], f < 40 ? 4 - f / 10 : 0) << "update " << f;
    EXPECT_EQ(ship.P().GetPosition().y, 200.0f);
    EXPECT_EQ(ship.Context().lives, 3) << "60 updates: not yet";
    EXPECT_EQ(ship.P().GetShotManager()->GetActive().Size(), 0u) << "a dying ship does not fire";
    // Set just before the update that takes the life, to show what it does to them: the gems are
    // halved in whole numbers, 901 to 450, and the bombs go back to 3.
    ship.Context().gemCounter = 901;
    ship.Context().bombs = 1;
    ship.Step();
    EXPECT_EQ(ship.Context().lives, 2);
    EXPECT_EQ(ship.Context().bombs, 3);
    EXPECT_EQ(ship.Context().gemCounter, 450);
    EXPECT_EQ(ship.P().GetState(), PlayerTask::kInPlay);
    EXPECT_EQ(ship.P().GetPosition().x, -120.0f);
    EXPECT_EQ(ship.P().GetPosition().y, 72.0f);
    // The update that respawns the ship sets the 240 frames without counting one off; the next
    // update is the first to do so.
    EXPECT_EQ(ship.P().GetInvincibleFrames(), 240);
    ship.Step();
    EXPECT_EQ(ship.P().GetInvincibleFrames(), 239);
    ship.P().Hit();
    EXPECT_FALSE(ship.P().IsDying()) << "a hit while invincible changes nothing";
}

TEST(PlayerDying, TheLastLifeLeavesTheShipOut) {
    Ship ship;
    ship.Context().lives = 1;
    // With no life left after this one the gems are cleared, where a respawn would have left half
    // of them, 38.
    ship.Context().gemCounter = 77;
    ship.Step();
    ship.P().Hit();
    // The same 61 updates as for any other death: 60 of sinking and resting, then the one that
    // takes the life.
    for (int f = 0; f < 61; ++f) ship.Step();
    EXPECT_EQ(ship.Context().lives, 0);
    EXPECT_EQ(ship.Context().gemCounter, 0);
    EXPECT_TRUE(ship.P().IsOut());
    const game::Vector2 at = ship.P().GetPosition();
    for (int f = 0; f < 20; ++f) ship.Step(8, StageInput::kShotHeld | StageInput::kRapidPressed);
    EXPECT_TRUE(ship.P().IsOut());
    EXPECT_EQ(ship.P().GetPosition().y, at.y) << "an out ship neither moves";
    EXPECT_EQ(ship.P().GetShotManager()->GetActive().Size(), 0u) << "nor fires";
}

// The fire timer over frames: the shots a held button, a rapid press and a
// forbidden fire give. Frame counters start at 0 with the first Fire.
TEST(PlayerShots, TheFireTimerOverFrames) {
    // Input for one call of Fire: a rapid press this frame, the shot button held, and whether
    // firing is allowed at all.
    struct Frame {
        bool rapid, held, canFire;
    };
    // clang-format off
    const struct {
        const char* what;
        std::vector<Frame> frames;
        std::vector<int32_t> volleys;  // shots spawned on each frame
        std::vector<int32_t> timers;
    } cases[] = {
        // The timer's last frame still fires once held is let go.
        {"shot held: a volley every other frame",
         {{0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
         {4, 0, 4, 0, 4, 0, 0},
         {1, 1, 1, 1, 0, 0, 0}},
        {"one rapid press: five volleys on the even frames of ten",
         {{1, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1},
          {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
         {4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 0, 0},
         {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}},
        {"held but not allowed: nothing, and the timer is zeroed",
         {{1, 1, 0}, {0, 1, 0}, {0, 1, 1}},
         {0, 0, 4},
         {0, 0, 1}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new ship for each case starts the shot manager's frame counter and timer at zero
        // again, and the even frames of the table depend on that.
        Ship ship;
        game::PlayerShotManagerTask& shots = *ship.P().GetShotManager();
        size_t before = 0;
        for (size_t f = 0; f < c.frames.size(); ++f) {
            // Far down the playfield, so no shot leaves in these frames.
            shots.Fire(c.frames[f].rapid, c.frames[f].held, {0.0f, 72.0f}, c.frames[f].canFire);
            // A volley of this ship is four shots. The growth of the active list equals the number
            // spawned as long as none leaves, which the low firing position ensures. A rapid press
            // reads 9 after its own frame, so it covers frames 0 to 9 and fires on 0, 2, 4, 6 and
            // 8.
            EXPECT_EQ(static_cast<int32_t>(shots.GetActive().Size() - before), c.volleys[f]) << "frame " << f;
            EXPECT_EQ(shots.GetFireTimer(), c.timers[f]) << "frame " << f;
            before = shots.GetActive().Size();
        }
    }
}

// The button is held for 40 frames, which would be 20 volleys. The peak of 24 is four slots with
// six shots each, so it is the limit per slot that holds the fire back and not the size of the
// pool.
TEST(PlayerShots, EachSlotKeepsAtMostSixAndLeavingShotsFreeTheirSlot) {
    Ship ship;
    game::PlayerShotManagerTask& shots = *ship.P().GetShotManager();
    std::vector<size_t> alive;
    for (int f = 0; f < 40; ++f) {
        shots.Fire(false, true, {0.0f, 72.0f}, true);
        for (int32_t n : shots.GetSlotCounters()) EXPECT_LE(n, 6);
        alive.push_back(shots.GetActive().Size());
    }
    // 34 a frame from y 72 (or 60): a shot leaves at y >= 672 after its
    // 18th move, so at most 9 volleys are in the air, 6 per slot allowed.
    EXPECT_EQ(*std::max_element(alive.begin(), alive.end()), 24u);
    // Each of the 256 nodes is either free or active, so a node lost on release or held twice
    // would change the sum.
    EXPECT_EQ(shots.GetFreeList().Size() + shots.GetActive().Size(), 256u);
    // Past the sides: an angled shot from the edge leaves there.
    Ship side;
    game::PlayerShotManagerTask& s2 = *side.P().GetShotManager();
    // The right angled shot starts 36 to the side, at x 286. Fire moves the shots in the same call
    // that spawns them, so it is already gone on return and slot 3 has its count back.
    s2.Fire(false, true, {250.0f, 300.0f}, true);
    EXPECT_EQ(s2.GetActive().Size(), 3u) << "the right angled shot spawned outside is gone at its first move";
    EXPECT_EQ(s2.GetSlotCounters()[3], 0);
}

TEST(PlayerShots, PatternsOfBothTypesBitForBit) {
    // Returns the row number itself as the parameter's value, so the damage of a pattern tells
    // which row was read.
    auto params = [](int32_t row) { return row; };
    const auto s = game::PlayerShotPatternsFor(0, params);
    const auto w = game::PlayerShotPatternsFor(1, params);
    EXPECT_TRUE(game::PlayerShotPatternsFor(2, params).empty()) << "another type never fires";
    // Asserted and not just expected, because the table below takes references to these elements
    // by index.
    ASSERT_EQ(s.size(), 4u);
    ASSERT_EQ(w.size(), 5u);
    const struct {
        const game::PlayerShotPattern& p;
        // Angles count 65536 units to a turn and are cut towards zero, so left and right mirror
        // each other: 12 degrees is 2184.5 units and becomes 2184 or -2184, where rounding would
        // give 2185.
        int32_t slot, group, angle;
        float radius, ox, oy;
        uint32_t vx, vy;
    } cases[] = {
        // The angles are whole 16-bit units (-8 degrees is -1456), so the
        // velocities are those of the truncated angles.
        {s[0], 0, 0, 0, 10, -14, 0, 0x00000000u, 0x42080000u},
        {s[1], 1, 0, 0, 10, 14, 0, 0x00000000u, 0x42080000u},
        {s[2], 2, 1, -1456, 8, -36, -12, 3231146549u, 1107733847u},
        {s[3], 3, 1, 1456, 8, 36, -12, 1083662901u, 1107733847u},
        {w[0], 0, 0, 0, 10, 0, 0, 0x00000000u, 0x42080000u},
        {w[1], 3, 2, -2184, 10, -18, -6, 3236046669u, 1107625871u},
        {w[2], 4, 2, 2184, 10, 18, -6, 1088563021u, 1107625871u},
        {w[3], 1, 1, -4369, 8, -36, -24, 3244114678u, 1106803758u},
        {w[4], 2, 1, 4369, 8, 36, -24, 1096631030u, 1106803758u},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE("pattern " + std::to_string(i));
        EXPECT_EQ(c.p.slot, c.slot);
        EXPECT_EQ(c.p.spriteGroup, c.group);
        EXPECT_EQ(c.p.angle, c.angle);
        EXPECT_EQ(c.p.radius, c.radius);
        EXPECT_EQ(c.p.offsetX, c.ox);
        EXPECT_EQ(c.p.offsetY, c.oy);
        EXPECT_EQ(c.p.maxAlive, 6);
        // The bits are compared, with the float printed only for the failure text. 0x42080000 is
        // 34.0, the speed of a shot that flies straight up.
        EXPECT_EQ(Bits(c.p.vx), c.vx) << c.p.vx;
        EXPECT_EQ(Bits(c.p.vy), c.vy) << c.p.vy;
    }
    // Damage rows: the S-SHOT's two, the W-SHOT's three.
    EXPECT_EQ(s[0].damage, game::GPARAM_SHOT_DAMAGE_1);
    EXPECT_EQ(s[3].damage, game::GPARAM_SHOT_DAMAGE_2);
    EXPECT_EQ(w[0].damage, game::GPARAM_WIDE_SHOT_DAMAGE_1);
    EXPECT_EQ(w[2].damage, game::GPARAM_WIDE_SHOT_DAMAGE_2);
    EXPECT_EQ(w[4].damage, game::GPARAM_WIDE_SHOT_DAMAGE_3);
}

// The score rules' own cases are in score_rules_test.cpp; here the ship
// hands them its stage's table and plays what they ask for.
TEST(PlayerSounds, ABombItemOnAFullStockSoundsTwiceALifeUpOnceAndTheChargeOnceWhenReady) {
    Ship ship(0, true);
    // The counters have to be in place before the first effect plays, since they count from their
    // registration on.
    auto item = ship.CountSound(PlayerTask::kSoundBombItem);
    auto lifeUp = ship.CountSound(PlayerTask::kSoundLifeUp);
    auto charged = ship.CountSound(PlayerTask::kSoundCharged);
    ASSERT_TRUE(item && lifeUp && charged);

    ship.Context().bombs = 3;
    ship.P().ApplyItem(game::kItemBomb);
    EXPECT_EQ(item->plays, 1) << "a bomb that fits: once";
    ship.Context().bombs = 6;
    ship.P().ApplyItem(game::kItemBomb);
    EXPECT_EQ(item->plays, 3) << "a full stock: once for the item, once for the bonus";
    EXPECT_EQ(ship.Context().score, 500'000u);

    // The first threshold of the stage's table.
    ship.P().AddScore(14'499'999);
    EXPECT_EQ(lifeUp->plays, 0);
    ship.P().AddScore(1);
    EXPECT_EQ(ship.Context().lives, 4);
    EXPECT_EQ(lifeUp->plays, 1);

    // The charge fills while the ship flies without EX; the sound comes on
    // the frame it is ready and not again while it waits to be used.
    ship.SetParam(game::GPARAM_EX_SHOT_PREPARED_FRAMES, 20);
    for (int frame = 1; frame <= 60; ++frame) {
        ship.Step();
        // With 20 frames to fill, frame 19 is the last one that must stay silent. The 40 further
        // frames after the charge is ready must not add a second play.
        if (frame == 19) {
            EXPECT_EQ(charged->plays, 0);
        }
    }
    EXPECT_EQ(charged->plays, 1);
}

// In each circle the last three numbers are x, y and radius. Contact counts at exactly the sum of
// the radii: 3 and 2 touch at distance 5, also along the diagonal of a 3-4-5 triangle, but not at
// 5.01. The far pair is given in both orders because an early exit on a signed offset triggers for
// just one of them, and the distance test has to reject the other.
TEST(Collision, CirclesTouchAtTheRimAndTheEarlyOutIsSigned) {
    using game::HitCircle;
    // clang-format off
    const struct {
        HitCircle a, b;
        bool touch;
    } cases[] = {
        {{0, 0, 0, 3}, {0, 5, 0, 2}, true},    // touching
        {{0, 0, 0, 3}, {0, 5.01f, 0, 2}, false},
        {{0, 0, 0, 3}, {0, 3, 4, 2}, true},    // diagonal, exactly 5
        {{0, 0, 0, 3}, {0, 3.01f, 4, 2}, false},
        {{0, 10, 10, 1}, {0, 0, 0, 1}, false}, // out on the signed offset
        {{0, 0, 0, 1}, {0, 10, 10, 1}, false}, // the other way: out on the distance
        {{0, 0, 0, 0}, {0, 0, 0, 0}, true},    // two points at one place
    };
    // clang-format on
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(game::CirclesIntersect(cases[i].a, cases[i].b), cases[i].touch) << "case " << i;
}

// Unlike the tests above, this one steps the whole stage, so it covers the order in which the
// stage and its ship act.
TEST(StageSteps, TheShipTakesTheInputAndAnOutShipOrAContinueMovesTheStageState) {
    StageRig rig;
    rig.AddStageSource("[timeline]\nset 0\n Nop\n");
    game::StageTask* stage = rig.Start();
    PlayerTask* player = stage->GetPlayerTask();
    ASSERT_TRUE(player);
    game::PlayerContext* context = stage->GetGameContext()->GetPlayerContext();
    rig.Step();
    EXPECT_EQ(player->GetInput().direction, stage->GetStageInput().direction);
    EXPECT_EQ(player->GetPosition().y, 72.0f);
    context->lives = 1;
    player->SetInvincibleFrames(0);
    player->Hit();
    // The ship is out at the end of the 61st step, but the stage has already looked at it in that
    // step, so the stage state follows one step later.
    rig.Step(61);
    ASSERT_TRUE(player->IsOut());
    EXPECT_EQ(stage->GetStageContext()->stageState, game::StageContext::kPlaying) << "seen at the next update";
    rig.Step();
    EXPECT_EQ(stage->GetStageContext()->stageState, game::StageContext::kPlayerOut);
    // Any value but zero will do, so that the reset by the continue can be seen.
    context->score = 1234;
    stage->RequestContinue();
    rig.Step();
    EXPECT_EQ(stage->GetStageContext()->stageState, game::StageContext::kPlaying);
    EXPECT_EQ(player->GetState(), PlayerTask::kInPlay);
    EXPECT_EQ(context->score, 0u) << "the continue restocks the context";
    EXPECT_EQ(context->continueCount, 1);
    EXPECT_EQ(player->GetPosition().x, -120.0f);
    // The ship comes back with 240 invincible frames, and the bound leaves room for those already
    // counted off in the same step.
    EXPECT_GT(player->GetInvincibleFrames(), 230);
    // The request was spent: the next last life puts the stage out for good.
    context->lives = 1;
    player->SetInvincibleFrames(0);
    player->Hit();
    // 61 steps until the ship is out and one more for the stage to see it. The 30 steps after that
    // give a request that was not used up the chance to show itself.
    rig.Step(62);
    ASSERT_TRUE(player->IsOut());
    rig.Step(30);
    EXPECT_EQ(stage->GetStageContext()->stageState, game::StageContext::kPlayerOut);
    EXPECT_EQ(context->continueCount, 1);
}

TEST(PlayerBomb, APressTakesAStockSlowsAndShieldsTheShipAndTheBeamGrowsUntilTheEnd) {
    Ship ship;
    ship.P().SetPosition(0.0f, 100.0f);
    ship.Step(5, StageInput::kBombPressed);
    ASSERT_TRUE(ship.P().IsBombing());
    EXPECT_EQ(ship.Context().bombs, 2);
    // The press update sets the shield after the countdown, so the full 256 frames are still there
    // when it ends.
    EXPECT_EQ(ship.P().GetInvincibleFrames(), 256);
    // No ship model: no wind-up, the beam is out at once.
    EXPECT_EQ(ship.P().GetMotion(), PlayerTask::kMotionBombBeam);
    EXPECT_EQ(ship.P().GetBomb().GetLength(), 94.0f);
    ship.Step(8, StageInput::kBombPressed | StageInput::kShotHeld);
    EXPECT_EQ(ship.Context().bombs, 2) << "a press during a bomb is ignored";
    // 100 plus the slow step of 2, although the slow button is not held: the bomb itself slows the
    // ship.
    EXPECT_EQ(ship.P().GetPosition().y, 102.0f) << "slow while bombing";
    EXPECT_EQ(ship.P().GetShotManager()->GetActive().Size(), 0u) << "no shots while bombing";
    // A reference to the bomb's own rectangle. It is centred on the ship, -40 being 0 less half
    // the width of 80, and starts at the ship's y of 102. Its height is the beam's length, which
    // grew by 30 from 94 in this frame.
    const game::BeamRect& beam = ship.P().GetBomb().GetRect();
    EXPECT_EQ(beam.x, -40.0f);
    EXPECT_EQ(beam.y, 102.0f);
    EXPECT_EQ(beam.width, 80.0f);
    EXPECT_EQ(beam.height, 124.0f);
    // The two updates made above count too. The limit of 1000 in the loop keeps a bomb that never
    // ends from hanging the test.
    int frames = 2;
    while (ship.P().IsBombing() && frames < 1000) {
        ship.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 192 + 1) << "frame 0 is the press";
    EXPECT_EQ(ship.P().GetBomb().GetLength(), 0.0f);
    // Volleys go on even frames: two updates fire one.
    ship.Step(5, StageInput::kShotHeld);
    ship.Step(5, StageInput::kShotHeld);
    EXPECT_GT(ship.P().GetShotManager()->GetActive().Size(), 0u) << "firing again after the bomb";
}

// A press costs a bomb but no gems. A hit under auto bomb costs a bomb and half the gems, 901 to
// 450. Where the hit kills, the gems are still 901 here, because a death takes its share later, on
// the update that takes the life.
TEST(PlayerBomb, TheStockAndTheAutoBombDecideWhatAPressOrAHitDoes) {
    const struct {
        const char* what;
        bool autoBomb;
        int32_t bombs;
        bool press;  // else a hit
        bool bombing;
        bool dying;
        int32_t bombsAfter;
        int32_t gemsAfter;  // from 901
    } cases[] = {
        {"a press with none left", false, 0, true, false, false, 0, 901},
        {"a press keeps the gems", false, 2, true, true, false, 1, 901},
        {"the infinite stock stays", false, game::PlayerContext::kInfinite, true, true, false,
         game::PlayerContext::kInfinite, 901},
        {"a hit without auto bomb kills", false, 2, false, false, true, 2, 901},
        {"a hit under auto bomb bombs next update for half the gems", true, 2, false, true, false, 1, 450},
        {"a hit under auto bomb with none left kills", true, 0, false, false, true, 0, 901},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ship ship;
        ship.Context().autoBomb = c.autoBomb;
        ship.Context().bombs = c.bombs;
        ship.Context().gemCounter = 901;
        ship.Step();
        if (c.press) {
            ship.Step(5, StageInput::kBombPressed);
        } else {
            ship.P().Hit();
            // Under auto bomb the hit does not start the bomb by itself; the update after it does,
            // so the outcome can be read only after this step.
            ship.Step();
        }
        EXPECT_EQ(ship.P().IsBombing(), c.bombing);
        EXPECT_EQ(ship.P().IsDying(), c.dying);
        EXPECT_EQ(ship.Context().bombs, c.bombsAfter);
        EXPECT_EQ(ship.Context().gemCounter, c.gemsAfter);
    }
}

TEST(PlayerBomb, AHitInTheUnshieldedTailOfABombKillsAndEndsTheBomb) {
    Ship ship;
    // Ten shielded frames against a bomb of 192: after the press and 20 more updates the shield
    // has run out while the beam is still on, which is the state this test needs.
    ship.SetParam(game::GPARAM_BOMB_INVINCIBLE_FRAMES, 10);
    ship.Context().autoBomb = true;
    ship.Step(5, StageInput::kBombPressed);
    for (int f = 0; f < 20; ++f) ship.Step();
    ASSERT_TRUE(ship.P().IsBombing());
    ASSERT_FALSE(ship.P().IsInvulnerable());
    ship.P().Hit();
    EXPECT_TRUE(ship.P().IsDying()) << "a hit under auto bomb during a bomb must not be swallowed";
    EXPECT_FALSE(ship.P().IsBombing());
    // The press took the stock from 3 to 2. The hit starts no second bomb, so it must not take
    // another.
    EXPECT_EQ(ship.Context().bombs, 2);
}

}  // namespace
