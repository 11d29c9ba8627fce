#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/math/deterministic.h"
#include "game/enemy/enemy_script_work.h"
#include "game/enemy/enemy_task.h"
#include "game/stage_context.h"
#include "tests/fixtures/stage_enemies.h"

// Movement that needs its enemy: the player, the stage's random generator,
// path models from the content.
namespace {

using fixtures::EnemyStage;

// The text becomes the body of main and has to bring its own End. The timeline is set to 1000000,
// far past the frames these tests run, so it does not interfere.
std::string Source(const std::string& main) {
    return "[enemies]\ne hp=100 model=\"enemy.sab\"\n[spawns]\ns type=e main=main death=death\n[code]\nmain: " + main +
           "\ndeath: End\n[timeline]\nset 1000000\n  Nop\n";
}

const game::EnemyMover& Motion(const game::EnemyTask& e) { return e.GetThread(0)->GetMotion(); }

TEST(EnemyMotion, RandomMovesDrawXThenYFromTheStageGenerator) {
    EnemyStage stage(
        Source("MoveRandAbsPos -100 100 200 300 0 false\n MoveRandRelPos 10 20 -5 5 0 false\n"
               " Wait 10000\n End"));
    // This is a copy, taken before the script runs, so drawing from it leaves the stage's
    // generator alone and repeats the same sequence.
    std::mt19937 expected = stage.Stage().GetStageContext()->random;
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    // Declarators are evaluated from left to right, so u1 is surely the first draw; as arguments
    // of one call the order would be open.
    const float u1 = qor::math::UnitFromDraw(expected()), u2 = qor::math::UnitFromDraw(expected());
    const float u3 = qor::math::UnitFromDraw(expected()), u4 = qor::math::UnitFromDraw(expected());
    ASSERT_NE(u1, u2) << "the order of the draws must show";
    // A draw u in 0..1 maps to low + (high - low) * u, so u1 = 0.25 would give x = -50. The
    // comparisons are exact, so the order of the float operations matters too.
    const float x = -100.0f + 200.0f * u1, y = 200.0f + 100.0f * u2;
    EXPECT_EQ(Motion(*e).GetX(), x + 10.0f + 10.0f * u3);
    EXPECT_EQ(Motion(*e).GetY(), y + -5.0f + 10.0f * u4);
    EXPECT_EQ(stage.Stage().GetStageContext()->random(), expected()) << "four draws, no more";
}

TEST(EnemyMotion, AOneFrameTurnTowardThePlayerTurnsAtMostItsRateAndClearsIt) {
    // From straight down (0x8000), 10 degrees: 1820 units.
    struct Case {
        const char* name;
        game::Vector2 player;
        // A full turn is 65536 units, so 10 degrees are 1820.4, cut to 1820. For the player at (2,
        // 100) the vector is (2, -200), about 104.3 units off straight down; that is within the
        // rate, and the heading comes out as 32663, or 0x8000 - 105.
        int32_t heading;
    } cases[] = {
        {"player to the right", {200.0f, 300.0f}, 0x8000 - 1820},
        {"player straight above: half a turn goes the positive way", {0.0f, 500.0f}, 0x8000 + 1820},
        {"player almost below: straight at it", {2.0f, 100.0f}, 0x8000 - 105},
        {"player on the enemy: toward heading 0", {0.0f, 300.0f}, 0x8000 + 1820},
    };
    for (const Case& c : cases) {
        EnemyStage stage(Source("SetAngleFollow 10 0 false\n Wait 10000\n End"));
        stage.StandInShip().position = c.player;
        auto e = stage.Spawn(0, {0.0f, 300.0f});
        stage.Frame();
        EXPECT_EQ(Motion(*e).GetAngle(), c.heading) << c.name;
        EXPECT_EQ(Motion(*e).GetTurnRate(), 0) << c.name;
        stage.Frame();
        EXPECT_EQ(Motion(*e).GetAngle(), c.heading) << c.name << ": turned once only";
    }
}

// The vector to the ship is kept over one update's thread steps only: each
// update turns toward where the ship is now, and an ask between updates
// goes to the stage.
TEST(EnemyMotion, EachUpdateTurnsTowardWhereTheShipIsThen) {
    EnemyStage stage(Source("SetAngleFollow 10 1000 false\n Wait 10000\n End"));
    fixtures::ShipStandIn& ship = stage.StandInShip();
    ship.position = {200.0f, 300.0f};
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    EXPECT_EQ(Motion(*e).GetAngle(), 0x8000 - 1820) << "toward the ship on the right";
    ship.position = {-200.0f, 300.0f};
    stage.Frame();
    // The first frame took 1820 units off, and the same rate the other way adds them again.
    EXPECT_EQ(Motion(*e).GetAngle(), 0x8000) << "back toward the ship now on the left";
    ship.position = {0.0f, 500.0f};
    // No frame has run since the ship moved, so this must be the new vector: (0, 500) minus the
    // enemy's (0, 300).
    EXPECT_EQ(e->VectorToPlayer().x, 0.0f);
    EXPECT_EQ(e->VectorToPlayer().y, 200.0f);
}

TEST(EnemyMotion, ALastingFollowBendsALaterMove) {
    EnemyStage stage(Source("MoveFollow 1 0 0 false\n MoveAbsPos 0 -300 30 false\n Wait 10000\n End"));
    stage.StandInShip().position = {200.0f, 300.0f};
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame(5);
    // The move alone would head straight down at 0x8000; five frames of following take off 910
    // units.
    EXPECT_EQ(Motion(*e).GetAngle(), 0x8000 - 5 * 182) << "182 units (1 degree) a frame toward the player";
    stage.Frame(40);
    // 45 frames have run by now, well past the 30 of the move.
    EXPECT_EQ(Motion(*e).GetTurnRate(), 182) << "the rate outlasts the move";
    EXPECT_GT(e->GetPosition().x, 0.0f);
}

TEST(EnemyMotion, APathCarriesTheOffsetAlongItsNodeAndHoldsTheThreadToItsEnd) {
    EnemyStage stage(Source("MovePath \"path.sab\" 1 true\n AddVar 0 1\n Wait 10000\n End"));
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    // clang-format off
    struct Frame {
        int frame;
        // In frame n the offset is (n - 1, 320 - 10 * (n - 1)), so frame 16 gives (15, 170). var0
        // stays 0 while MovePath holds the thread.
        float x, y;
        float var0;
    } frames[] = {
        {1, 0.0f, 320.0f, 0},  // the first step shows the path's frame 0
        {2, 1.0f, 310.0f, 0},
        {16, 15.0f, 170.0f, 0},
        {31, 30.0f, 20.0f, 0},  // the last frame: the path ends
        {32, 30.0f, 20.0f, 1},  // and the thread goes on
    };
    // clang-format on
    int at = 0;
    for (const Frame& f : frames) {
        // Advances by the difference only, since the table holds frame numbers counted from the
        // spawn.
        stage.Frame(f.frame - at);
        at = f.frame;
        EXPECT_FLOAT_EQ(Motion(*e).GetX(), f.x) << "frame " << f.frame;
        EXPECT_FLOAT_EQ(Motion(*e).GetY(), f.y) << "frame " << f.frame;
        EXPECT_EQ(*e->GetVar(0), f.var0) << "frame " << f.frame;
    }
    // The offset is added to the spawn position: 300 + 20.
    EXPECT_FLOAT_EQ(e->GetPosition().y, 320.0f);
    EXPECT_EQ(Motion(*e).GetMode(), game::EnemyMover::kNone);

    // A path model that is missing or lacks the node moves nothing and holds nothing.
    for (const char* path : {"MovePath \"nothing.sab\" 1 true", "MovePath \"path.sab\" 9 true"}) {
        EnemyStage other(Source(std::string(path) + "\n AddVar 0 1\n Wait 10000\n End"));
        auto enemy = other.Spawn(0, {0.0f, 300.0f});
        other.Frame();
        // The script asks to be held here too, yet AddVar has run within the first frame.
        EXPECT_EQ(*enemy->GetVar(0), 1.0f) << path;
        EXPECT_EQ(Motion(*enemy).GetMode(), game::EnemyMover::kNone) << path;
        EXPECT_EQ(Motion(*enemy).GetPathModel(), nullptr) << path;
    }
}

}  // namespace
