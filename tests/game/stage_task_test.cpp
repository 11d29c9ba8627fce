#include <gtest/gtest.h>

#include <vector>

#include "app/app_game.h"
#include "engine/audio/cue.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"

namespace {

TEST(StageTask, FileNameFollowsStageAndMode) {
    EXPECT_EQ(game::StageFileName(1, 0), "stage01a.bstg");
    EXPECT_EQ(game::StageFileName(3, 1), "stage03b.bstg");
    EXPECT_EQ(game::StageFileName(5, 2), "stage05b.bstg");
}

TEST(StageTask, FirstUpdateSeesFrameZeroAndTheGeneratorStartsFromSeedZero) {
    AppGame app;
    app.BindParams(nullptr, nullptr, nullptr);
    game::GameContext context(&app);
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
    EXPECT_EQ(rng(), 2357136044u);
    EXPECT_EQ(rng(), 2546248239u);
    EXPECT_EQ(rng(), 3071714933u);
}

TEST(StageTask, ContinueTakenResumesPlayAndStageEndStays) {
    AppGame app;
    game::GameContext context(&app);
    context.Start(1, game::GameContext::kNormalPlay, 0, 0, false, nullptr);
    auto stage = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app, &context));
    qor::GameTime t;
    stage->GetStageContext()->stageState = game::StageContext::kContinueTaken;
    app.GetTaskManager()->Update(&t);
    EXPECT_EQ(stage->GetStageContext()->stageState, game::StageContext::kPlaying);
    stage->BeginStageEnd();
    app.GetTaskManager()->Update(&t);
    EXPECT_TRUE(stage->GetStageContext()->stageEnd);
}

// A manager of things on screen with a count the test sets.
struct FakeCount : game::ActiveCountSource {
    int32_t GetActiveCount() const override { return count; }
    int32_t count = 0;
};

TEST(ForcedSlowdown, RaisedOnlyWhenBulletsAndGemsTogetherExceedTheDropPoint) {
    AppGame app;
    app.BindParams(nullptr, nullptr, nullptr);  // GPARAM_FORCE_DROP_POINT 200
    ASSERT_EQ(app.GetGameParam(0, game::GPARAM_FORCE_DROP_POINT), 200);
    game::GameContext context(&app);
    context.Start(1, game::GameContext::kNormalPlay, 0, 0, false, nullptr);
    auto stage = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app, &context));
    auto bullets = std::make_shared<FakeCount>();
    auto gems = std::make_shared<FakeCount>();
    stage->SetBulletCountSource(bullets);
    stage->SetGemCountSource(gems);

    struct Case {
        int32_t bullets, gems;
        bool raised;
    } cases[] = {{0, 0, false}, {200, 0, false}, {0, 200, false}, {150, 50, false},
                 {201, 0, true}, {0, 201, true},  {150, 51, true},  {100, 101, true}};
    qor::GameTime t;
    for (const Case& c : cases) {
        bullets->count = c.bullets;
        gems->count = c.gems;
        stage->GetStageContext()->forcedSlowdown = false;
        app.GetTaskManager()->Update(&t);
        EXPECT_EQ(stage->GetStageContext()->forcedSlowdown, c.raised) << c.bullets << " + " << c.gems;
    }

    // A manager that is gone counts nothing.
    bullets->count = 1000;
    bullets.reset();
    stage->GetStageContext()->forcedSlowdown = false;
    app.GetTaskManager()->Update(&t);
    EXPECT_FALSE(stage->GetStageContext()->forcedSlowdown);
}

}  // namespace

namespace {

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
    EXPECT_EQ(second.stops, std::vector<uint64_t>{40000000u});
    EXPECT_FALSE(held);
    EXPECT_EQ(second.GetUseCount(), 0);
    game::FadeOutMusic(&held);  // nothing held: nothing happens
    EXPECT_EQ(second.stops.size(), 1u);
}

}  // namespace
