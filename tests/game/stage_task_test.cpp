#include <gtest/gtest.h>

#include "app/app_game.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"

namespace {

TEST(StageTask, ReplayInputIsTheRecordedByteOfTheFrameAndZeroOutsideIt) {
    const uint8_t input[] = {0x81, 0x20, 0x44};
    struct Case {
        int32_t frame;
        uint8_t expected;
    } cases[] = {{-1, 0}, {0, 0x81}, {1, 0x20}, {2, 0x44}, {3, 0}, {1000, 0}};
    for (const Case& c : cases) EXPECT_EQ(game::ReplayByteAt(input, 3, c.frame), c.expected) << c.frame;
    EXPECT_EQ(game::ReplayByteAt(nullptr, 3, 0), 0);
    EXPECT_EQ(game::ReplayByteAt(input, 0, 0), 0);
}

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
    EXPECT_FALSE(stage->HasMusic()) << "no sound manager, no cue";
    app.GetTaskManager()->Update(&t);
    EXPECT_TRUE(stage->GetStageContext()->stageEnd);
}

}  // namespace
