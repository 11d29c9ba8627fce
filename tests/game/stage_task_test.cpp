/*
 * Runs real stage tasks under the application's task manager and checks how they take input,
 * resume after a continue, flag slowdown and hash their state, along with file naming and music
 * handover. Most tests start a game context, add a stage to the root task and call Update once for
 * each frame. The context must outlive the stage, so a guard or HashRig's destructor resets the
 * root while both still stand. Small fakes supply the bullet and gem counts and the music cue, and
 * a probe task shows that the stage's hash reaches its children.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/app_game.h"
#include "app/param_table.h"
#include "engine/audio/cue.h"
#include "engine/input/input_manager.h"
#include "game/game_base_task.h"
#include "game/game_context.h"
#include "game/player/player_task.h"
#include "game/player_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "game/state_hash.h"
#include "replay/replay_data.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/replay_fixture.h"

namespace {

// A stage closes its record in its game as it goes, so the application's
// tree lets it go before the game does.
struct StagesGoFirst {
    explicit StagesGoFirst(AppGame* game) : app(game) {}
    // Locals are destroyed in reverse order, so a guard declared after the context runs while the
    // context is still alive. Declared before it, the guard would run too late.
    ~StagesGoFirst() { app->GetTaskManager()->ResetRoot(app); }
    AppGame* app;
};

TEST(StageTask, FileNameFollowsStageAndMode) {
    // The stage number is padded to two digits; mode 0 gives the letter a, while modes 1 and 2
    // share b.
    EXPECT_EQ(game::StageFileName(1, 0), "stage01a.bstg");
    EXPECT_EQ(game::StageFileName(3, 1), "stage03b.bstg");
    EXPECT_EQ(game::StageFileName(5, 2), "stage05b.bstg");
}

TEST(StageTask, FirstUpdateSeesFrameZeroAndTheGeneratorStartsFromSeedZero) {
    AppGame app;
    app.BindParams(nullptr, nullptr, nullptr);
    game::GameContext context(&app);
    const StagesGoFirst stagesGoFirst(&app);
    context.Start(2, game::GameContext::kTraining, 1, 0, false, nullptr);
    auto stage = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app, &context));
    EXPECT_EQ(stage->GetState(), 2);
    EXPECT_TRUE(stage->GetForceDropManager()) << "no content manager: nothing to check the file against";
    EXPECT_EQ(stage->GetStageContext()->stage, 2);
    qor::GameTime t;
    app.GetTaskManager()->Update(&t);
    EXPECT_EQ(stage->GetStageContext()->frameCounter, 0);
    EXPECT_TRUE(stage->GetStageContext()->running);
    EXPECT_EQ(stage->GetStageInput().direction, 5);
    auto& rng = stage->GetStageContext()->random;
    // These are the first three outputs of a 32-bit Mersenne Twister seeded with 0. A draw made
    // while the stage is built or in its first update would shift the sequence and fail here.
    EXPECT_EQ(rng(), 2357136044u);
    EXPECT_EQ(rng(), 2546248239u);
    EXPECT_EQ(rng(), 3071714933u);
}

TEST(StageTask, AReplayNotYetParsedIsParsedBeforeTheStageBeginsAndFeedsItsInput) {
    using namespace fixtures;
    auto replay = std::make_shared<replay::ReplayData>(
        *MakeBinData(Concat({ReplayChunk("REP ", ReplayHeaderBytes({.progressIndex = 4})),
                             ReplayChunk("REPS", ReplayStagePayload({.stage = 2, .score = 900, .input = {0x80, 0x41}})),
                             ReplayEndChunk()})));
    // The chunks are still raw here. Start or the stage's construction has to parse them, since
    // HasStages is checked again before the first Update.
    ASSERT_FALSE(replay->HasStages());
    AppGame app;
    game::GameContext context(&app);
    const StagesGoFirst stagesGoFirst(&app);
    context.Start(2, game::GameContext::kDemonstration, 0, 0, false, replay);
    auto stage = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app, &context));
    EXPECT_TRUE(replay->HasStages());
    EXPECT_EQ(context.GetPlayerContext()->score, 900u) << "the recorded state was found";
    qor::GameTime t;
    std::vector<int> bytes;
    for (int i = 0; i < 4; ++i) {
        app.GetTaskManager()->Update(&t);
        bytes.push_back(stage->GetStageInput().rawByte);
    }
    EXPECT_EQ(bytes, (std::vector<int>{0x80, 0x41, 0, 0})) << "byte 0 on the first update, then no input";
}

TEST(StageTask, AStageRecordedWithoutFramesPlaysWithNoInput) {
    using namespace fixtures;
    auto replay = std::make_shared<replay::ReplayData>(
        *MakeBinData(Concat({ReplayChunk("REP ", ReplayHeaderBytes({})),
                             ReplayChunk("REPS", ReplayStagePayload({.stage = 1})), ReplayEndChunk()})));
    AppGame app;
    game::GameContext context(&app);
    const StagesGoFirst stagesGoFirst(&app);
    context.Start(1, game::GameContext::kReplayPlayback, 0, 0, false, replay);
    auto stage = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app, &context));
    // The slot has to exist, so that the zero bytes below come from an empty recording and not
    // from a missing one.
    ASSERT_TRUE(replay->GetSlot(1));
    qor::input::InputManager::Create();
    qor::GameTime t;
    for (int i = 0; i < 3; ++i) {
        // Live buttons held: a replay attached reads only the replay.
        qor::input::KeyConfig config = qor::input::DefaultKeyConfig(0);
        int keys[256] = {};
        for (uint8_t key : config.keys) keys[key] = 1;
        // The keys go in ahead of the stage's update, so a stage that read live input would see
        // them and give a byte other than 0.
        qor::input::GetPlayerInput()->Update(&config, keys, qor::input::JoystickState{});
        app.GetTaskManager()->Update(&t);
        EXPECT_EQ(stage->GetStageInput().rawByte, 0) << i;
    }
}

TEST(StageTask, ContinueTakenResumesPlayAndStageEndStays) {
    AppGame app;
    app.BindParams(nullptr, nullptr, nullptr);
    game::GameContext context(&app);
    const StagesGoFirst stagesGoFirst(&app);
    context.Start(1, game::GameContext::kNormalPlay, 0, 0, false, nullptr);
    auto stage = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app, &context));
    game::PlayerTask* player = stage->GetPlayerTask();
    game::PlayerContext& p = *context.GetPlayerContext();
    ASSERT_TRUE(player);
    qor::GameTime t;
    // The last life goes: the ship dies, is out, and the stage sees it.
    p.lives = 1;
    player->SetInvincibleFrames(0);
    player->Hit();
    // Dying may take several frames. The limit of 100 turns a ship that never goes out into a
    // failed assertion instead of an endless loop.
    for (int i = 0; i < 100 && !player->IsOut(); ++i) app.GetTaskManager()->Update(&t);
    ASSERT_TRUE(player->IsOut());
    app.GetTaskManager()->Update(&t);
    ASSERT_EQ(stage->GetStageContext()->stageState, game::StageContext::kPlayerOut);
    // The continue screen counts the continue and hands it back.
    p.continueCount = 1;
    // Values a continue must change start out away from their result, so a missed reset shows: the
    // score goes from 5000 to 0 and the gem counters from 40 and 60 to 0, while the high score has
    // to stay at 5000.
    p.score = p.highScore = 5000;
    p.bombs = 0;
    p.gemCounter = 40;
    p.peakGemCounter = 60;
    stage->RequestContinue();
    app.GetTaskManager()->Update(&t);
    EXPECT_EQ(stage->GetStageContext()->stageState, game::StageContext::kPlaying);
    EXPECT_EQ(p.continueCount, 2) << "the stage counts it once more";
    EXPECT_EQ(p.score, 0u);
    EXPECT_EQ(p.highScore, 5000u);
    EXPECT_EQ(p.lives, app.GetGameParam(0, game::GPARAM_LIFE_COUNT));
    EXPECT_EQ(p.bombs, app.GetGameParam(0, game::GPARAM_BOMB_COUNT));
    EXPECT_EQ(p.gemCounter, 0);
    EXPECT_EQ(p.peakGemCounter, 0);
    // The ship is back where it starts, lifted onto the area's bottom edge,
    // and its grace period has run one of its frames.
    EXPECT_FALSE(player->IsOut());
    EXPECT_FALSE(player->IsDying());
    EXPECT_EQ(player->GetPosition().x, -120.0f);
    EXPECT_EQ(player->GetPosition().y, 72.0f);
    EXPECT_EQ(player->GetInvincibleFrames(), 240 - 1);
    stage->BeginStageEnd();
    app.GetTaskManager()->Update(&t);
    EXPECT_TRUE(stage->GetStageContext()->stageEnd);
}

// A manager of things on screen with a count the test sets.
struct FakeCount final : game::ActiveCountSource {
    int32_t GetActiveCount() const override { return count; }
    int32_t count = 0;
};

TEST(ForcedSlowdown, RaisedOnlyWhenBulletsAndGemsTogetherExceedTheDropPoint) {
    AppGame app;
    app.BindParams(nullptr, nullptr, nullptr);  // GPARAM_FORCE_DROP_POINT 200
    ASSERT_EQ(app.GetGameParam(0, game::GPARAM_FORCE_DROP_POINT), 200);
    game::GameContext context(&app);
    const StagesGoFirst stagesGoFirst(&app);
    context.Start(1, game::GameContext::kNormalPlay, 0, 0, false, nullptr);
    auto stage = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app, &context));
    auto bullets = std::make_shared<FakeCount>();
    auto gems = std::make_shared<FakeCount>();
    stage->SetBulletCountSource(bullets);
    stage->SetGemCountSource(gems);

    // The two counts are added and the sum must be above 200: 150 + 50 leaves the flag down, 150 +
    // 51 raises it though neither count passes 200 alone.
    struct Case {
        int32_t bullets, gems;
        bool raised;
    } cases[] = {{0, 0, false},  {200, 0, false}, {0, 200, false}, {150, 50, false},
                 {201, 0, true}, {0, 201, true},  {150, 51, true}, {100, 101, true}};
    qor::GameTime t;
    for (const Case& c : cases) {
        bullets->count = c.bullets;
        gems->count = c.gems;
        // Lowered by hand, so a flag left over from the case before cannot pass for this one's
        // result.
        stage->GetStageContext()->forcedSlowdown = false;
        app.GetTaskManager()->Update(&t);
        EXPECT_EQ(stage->GetStageContext()->forcedSlowdown, c.raised) << c.bullets << " + " << c.gems;
    }

    // A manager that is gone counts nothing.
    bullets->count = 1000;
    // The test holds the only owning reference. If the stage kept one too, the fake would live on
    // with its 1000 and raise the flag. The gems still stand at 101 from the last case, which is
    // not enough alone.
    bullets.reset();
    stage->GetStageContext()->forcedSlowdown = false;
    app.GetTaskManager()->Update(&t);
    EXPECT_FALSE(stage->GetStageContext()->forcedSlowdown);
}

}  // namespace

namespace {

// Plays until its first Stop and keeps the fade value of every Stop in order, so a test can see
// both that a piece was stopped and how. The other calls give fixed answers and change nothing.
class FakeCue : public qor::audio::Cue {
public:
    bool IsPlaying() override { return stops.empty(); }
    bool IsStopping() override { return false; }
    bool IsStopped() override { return !stops.empty(); }
    bool IsPaused() override { return false; }
    float GetVolume() override { return 1; }
    void SetVolume(float) override {}
    float GetGain() override { return 1; }
    void SetGain(float) override {}
    float GetPan() override { return 0; }
    void SetPan(float) override {}
    bool Play(float, float, uint64_t) override { return true; }
    bool Stop(uint64_t fade) override {
        stops.push_back(fade);
        return true;
    }
    bool Resume() override { return true; }
    bool Pause() override { return true; }
    bool Update(uint64_t) override { return true; }
    std::vector<uint64_t> stops;
};

TEST(StageMusic, ASecondPieceStopsTheFirstAndAFadeOutLetsGo) {
    FakeCue first, second;
    qor::audio::CueHandle held;
    game::ReplaceMusic(&held, qor::audio::CueHandle(&first, nullptr));
    EXPECT_EQ(held.Get(), &first);
    EXPECT_EQ(first.GetUseCount(), 1);
    game::ReplaceMusic(&held, qor::audio::CueHandle(&second, nullptr));
    EXPECT_EQ(first.stops, std::vector<uint64_t>{0}) << "the first piece must not play on unowned";
    EXPECT_EQ(first.GetUseCount(), 0);
    EXPECT_EQ(held.Get(), &second);

    game::FadeOutMusic(&held);
    // Both calls end in Stop and a release, but a replaced piece is stopped with a fade of 0 and a
    // faded one with 40000000.
    EXPECT_EQ(second.stops, std::vector<uint64_t>{40000000u});
    EXPECT_FALSE(held);
    EXPECT_EQ(second.GetUseCount(), 0);
    game::FadeOutMusic(&held);  // nothing held: nothing happens
    EXPECT_EQ(second.stops.size(), 1u);
}

}  // namespace

namespace {

// A stage task with a part of its own in the hash.
class Probe : public game::GameBaseTask {
public:
    Probe(AppGame* app, game::StageTask* stage) : GameBaseTask("Probe", app, stage) {}
    // Reached through the stage's HashState, because the probe is its child.
    void HashState(game::StateHasher& h) const override { h.Add(value); }
    int32_t value = 0;
};

// Player 0 holding exactly the buttons of `word`, through a key
// configuration that gives every logical button a key of its own.
void HoldWord(uint32_t word) {
    qor::input::KeyConfig config{};
    for (int i = 0; i < qor::input::KeyConfig::kButtons; ++i) {
        // Button i gets key 100 + i, so bit i of the word decides that key: 0b101 presses keys 100
        // and 102. With no pad button assigned, the keys alone decide. The last key has to stay
        // below 256, the size of `keys`.
        config.keys[i] = static_cast<uint8_t>(100 + i);
        config.padButtons[i] = qor::input::KeyConfig::kNoButton;
    }
    int keys[256] = {};
    for (int i = 0; i < qor::input::KeyConfig::kButtons; ++i) keys[100 + i] = (word >> i) & 1;
    qor::input::GetPlayerInput()->Update(&config, keys, qor::input::JoystickState{});
}

// One stage in normal play, one frame in.
struct HashRig {
    HashRig() {
        // The application lets the input manager go with it.
        qor::input::InputManager::Create();
        app.BindParams(nullptr, nullptr, nullptr);
        context.Start(1, game::GameContext::kNormalPlay, 0, 0, false, nullptr);
        stage = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app, &context));
        probe = stage->AddChild(new Probe(&app, stage.get()));
        Step(false);
    }
    ~HashRig() { app.GetTaskManager()->ResetRoot(&app); }
    void Step(bool slow) {
        qor::GameTime t;
        t.isRunningSlowly = slow;
        app.GetTaskManager()->Update(&t);
    }
    uint64_t Hash() const {
        game::StateHasher h;
        stage->HashState(h);
        return h.Value();
    }
    game::StageContext& Stage() { return *stage->GetStageContext(); }
    game::PlayerContext& Player() { return *context.GetPlayerContext(); }

    // Members are destroyed in reverse order, so the probe and stage let go before the context,
    // and the context before the application. Moving `stage` above `context` would turn that
    // round.
    AppGame app;
    game::GameContext context{&app};
    std::shared_ptr<game::StageTask> stage;
    std::shared_ptr<Probe> probe;
};

TEST(StageHash, FollowsWhatInputAndGeneratorDecideAndNothingPlaybackChanges) {
    // `counts` says whether a change must move the hash. Play and playback of one game differ in
    // play kind, and may in stage state, so a hash with either in it would not match between them.
    const struct {
        const char* what;
        std::function<void(HashRig&)> change;
        bool counts;
    } cases[] = {
        {"nothing", [](HashRig&) {}, false},
        {"one draw of the stage's generator", [](HashRig& r) { r.Stage().random(); }, true},
        {"the frame counter", [](HashRig& r) { ++r.Stage().frameCounter; }, true},
        {"the game byte",
         [](HashRig& r) {
             HoldWord(1u << qor::input::kButtonShot);
             // Takes the held button into the stage without an update, which would also advance
             // the frame counter and hide what changed the hash.
             r.stage->ReadInput();
         },
         true},
        {"the stage end", [](HashRig& r) { r.Stage().stageEnd = true; }, true},
        {"the score", [](HashRig& r) { r.Player().score += 10; }, true},
        {"the high score", [](HashRig& r) { r.Player().highScore += 10; }, true},
        {"the lives", [](HashRig& r) { --r.Player().lives; }, true},
        {"the bombs", [](HashRig& r) { ++r.Player().bombs; }, true},
        {"the gem counter", [](HashRig& r) { r.Player().gemCounter = 5; }, true},
        {"the peak gem counter", [](HashRig& r) { r.Player().peakGemCounter = 5; }, true},
        {"the spare counter", [](HashRig& r) { r.Player().spareCounter = 1; }, true},
        {"the continue count", [](HashRig& r) { r.Player().continueCount = 1; }, true},
        {"a stage task's own part", [](HashRig& r) { r.probe->value = 1; }, true},
        {"the play kind",
         [](HashRig& r) {
             // The kind is kept in two places, and both are changed so that neither can slip into
             // the hash unseen.
             r.context.playKind = game::GameContext::kReplayPlayback;
             r.Stage().playKind = game::GameContext::kReplayPlayback;
         },
         false},
        // The continue screen moves it on in play only.
        {"the stage state", [](HashRig& r) { r.Stage().stageState = game::StageContext::kPlayerOut; }, false},
    };
    for (const auto& c : cases) {
        HashRig rig;
        const uint64_t before = rig.Hash();
        // Hashing must not alter the state, for example by drawing from the generator.
        EXPECT_EQ(rig.Hash(), before) << "the same state, the same hash";
        c.change(rig);
        EXPECT_EQ(rig.Hash() != before, c.counts) << c.what;
    }
}

TEST(StageHash, SlowFramesDoNotCount) {
    HashRig steady, slow;
    for (int i = 0; i < 5; ++i) {
        steady.Step(false);
        slow.Step(true);
    }
    // Each rig has run six frames, but the constructor's own step is never slow, so the count is
    // 5.
    EXPECT_EQ(slow.stage->GetSlowFrameCount(), 5);
    EXPECT_EQ(steady.stage->GetSlowFrameCount(), 0);
    // Slow frames depend on the machine, not on the play, so they must stay out of the hash.
    EXPECT_EQ(slow.Hash(), steady.Hash());
}

}  // namespace
