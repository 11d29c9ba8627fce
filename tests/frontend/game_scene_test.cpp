/*
 * Plays whole games through the game scene and checks its state numbers, frame counts and the
 * scene stack on the way. In the GameFlow tests the stage data is added first, StartGame pushes
 * the scene, and RunUntil steps frames until a condition holds. RunUntil returns the frames it
 * took or -1, so a comparison with 0 asks only whether something happened, while a larger number
 * also sets a least duration. The StageDemoTask tests need no scene: they make an AppGame of their
 * own and update the title card directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/graphics/texture2d.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "game/stage_data.h"
#include "game/stage_demo_task.h"
#include "game/stage_task.h"
#include "scene/now_loading/now_loading_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/scene_manager_task.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/stage_fixtures.h"
#include "tests/frontend/game_flow.h"

namespace {

using frontend_fixtures::GameFlow;
using scene::play::GameRootTask;
using scene::play::GameSceneTask;

TEST_F(GameFlow, NormalPlayShowsEachTitleCardRunsFiveStagesAndLeaves) {
    AddAllStages();
    StartGame(game::GameContext::kNormalPlay, 1);
    EXPECT_EQ(Game()->GetState(), 3);
    Step();
    EXPECT_EQ(Game()->GetState(), 5) << "the new root has not updated yet, so state 4 passes at once";

    for (int stage = 1; stage <= 5; ++stage) {
        SCOPED_TRACE(stage);
        // Each stage gets a root of its own, so the wait further down takes a change of root as
        // the end of this stage.
        auto root = Game()->GetGameRootTask();
        ASSERT_TRUE(root);
        auto card = root->GetStageDemoTask();
        ASSERT_TRUE(card);
        const int cardFrames = RunUntil([&] { return Stage() != nullptr; });
        ASSERT_GE(cardFrames, 180) << "the card stays at least PARAM_STAGE_DEMO_FRAMES";
        EXPECT_EQ(card->GetState(), 3) << "the card fades away once the stage exists";
        auto stage_task = Stage();
        EXPECT_EQ(stage_task->GetStageContext()->stage, stage);
        EXPECT_EQ(stage_task->GetStageContext()->frameCounter, 0) << "the stage ran in the frame it was made";
        EXPECT_TRUE(stage_task->GetStageData());

        Step();
        EXPECT_EQ(Game()->GetState(), 5) << "playing once the stage has started";
        // Ends the stage at once instead of waiting for its timeline. The upper limit of 423
        // leaves three frames for the steps between the states.
        stage_task->BeginStageEnd();
        const int endFrames = RunUntil([&] { return Game()->GetGameRootTask() != root; });
        // 360 frames of waiting, then a 60-frame fade.
        EXPECT_GE(endFrames, 360 + 60);
        EXPECT_LE(endFrames, 360 + 60 + 3);
        if (stage < 5) {
            EXPECT_EQ(Game()->GetGameContext()->currentStage, stage + 1);
        }
    }
    EXPECT_EQ(Game()->GetGameContext()->progressIndex, 12);
    EXPECT_TRUE(Game()->GetGameContext()->IsGameCleared());
    // The ending follows (without ending.pac it counts as played and fades
    // out), then the end stamp, the rankings and the replay save; then the
    // scene leaves.
    auto* ending = manager_->GetScene(scene::kEndingScene);
    ASSERT_GE(RunUntil([&] { return stack_.Contains(ending); }, 3), 0);
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(ending); }, 400), 60);
    EXPECT_EQ(Game()->GetGameContext()->endDate.year, 0) << "stamped only after the ending";
    // No input is fed here, so a bound of 20 also shows that neither the rankings nor the replay
    // save stops to wait for a player.
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 20), 0);
    EXPECT_EQ(stack_.Top(), base_.get());
    EXPECT_EQ(Game()->GetResult(), GameSceneTask::kNormalEnd);
    EXPECT_EQ(Game()->GetState(), 0);
    EXPECT_EQ(Game()->GetChildCount(), 0);
    EXPECT_NE(Game()->GetGameContext()->endDate.year, 0);
}

// All five stages are present, so leaving after stage 3 cannot come from a missing file. The stage
// number still moves on to 4, though that stage is not played.
TEST_F(GameFlow, TrainingPlaysOneStage) {
    AddAllStages();
    StartGame(game::GameContext::kTraining, 3);
    ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 180);
    Stage()->BeginStageEnd();
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }), 0);
    EXPECT_EQ(Game()->GetGameContext()->currentStage, 4);
}

TEST_F(GameFlow, AMissingStageFileEndsTheGameCleanly) {
    AddStage(1, 'a');
    AddStage(2, 'b');  // the wrong mode's file is no stand-in
    // Starting at stage 2 calls for stage02a.bstg; the files added share either its letter or its
    // number, but not both.
    StartGame(game::GameContext::kNormalPlay, 2);
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }), 0);
    EXPECT_EQ(stack_.Top(), base_.get());
}

// Differs from a missing file in that the lookup by name succeeds, so it is the empty object
// itself that has to end the game.
TEST_F(GameFlow, ARejectedStageFileEndsTheGameCleanly) {
    // The content reader files an empty object for a damaged file.
    content_->AddContent(nullptr, qor::content::ContentType::kStageData, "stage01a.bstg",
                         std::make_shared<game::StageData>());
    StartGame(game::GameContext::kNormalPlay, 1);
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }), 0);
}

// Bullets on screen as the bullet manager would count them.
struct BulletCount final : game::ActiveCountSource {
    int32_t GetActiveCount() const override { return count; }
    int32_t count = 0;
};

// Covers two causes of half speed: the bullet count, whose effect ends when the count drops, and
// the halfSpeed flag, which stays until someone clears it. frameCounter moves only when the stage
// runs, so its growth over a number of steps gives the rate.
TEST_F(GameFlow, SlowdownRunsTheStageOnAlternateFramesOnly) {
    AddAllStages();
    StartGame(game::GameContext::kNormalPlay, 1);
    ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
    auto stage = Stage();
    auto& sc = *stage->GetStageContext();
    // Shared, so the test can go on changing the count after handing the source to the stage.
    auto bullets = std::make_shared<BulletCount>();
    stage->SetBulletCountSource(bullets);

    bullets->count = 201;  // one over GPARAM_FORCE_DROP_POINT
    int mark = sc.frameCounter;
    // Ten steps give five stage frames, one in two.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(sc.frameCounter - mark, 5);

    // Exactly 200 is not over the limit, so it must not slow the stage.
    bullets->count = 200;
    for (int i = 0; i < 2; ++i) Step();  // the frame that was due runs, and nothing raises the flag again
    // Marked only after the two settling frames; counting from the change itself could include a
    // skipped one.
    mark = sc.frameCounter;
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(sc.frameCounter - mark, 6) << "the stage runs every frame once the condition ends";
    EXPECT_FALSE(stage->IsSuspended());

    // The count is still 200, so the flag alone halves the rate: 8 steps, 4 stage frames.
    sc.halfSpeed = true;  // debug W: not cleared by the root
    mark = sc.frameCounter;
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_EQ(sc.frameCounter - mark, 4);
    EXPECT_TRUE(sc.halfSpeed);
}

TEST_F(GameFlow, NowLoadingOverTheGameLeavesItRunningAndPauseFreezesIt) {
    AddAllStages();
    StartGame(game::GameContext::kNormalPlay, 1);
    Step();
    ASSERT_EQ(stack_.Top(), manager_->GetScene(scene::kNowLoadingScene));
    EXPECT_TRUE(Game()->IsUpdateEnabled());
    EXPECT_FALSE(Game()->IsSuspended());
    ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
    // No Step follows before the checks, so the push itself has to suspend the game and turn off
    // its drawing.
    stack_.Push(manager_->GetScene(scene::kPauseScene));
    EXPECT_TRUE(Game()->IsSuspended());
    EXPECT_TRUE(Game()->IsDrawEnabled() == false);
}

class GameOver : public GameFlow {
protected:
    // Set in the constructor because SetUp reads it to decide whether to make settings and
    // rankings; a test body would be too late.
    GameOver() { withSaves_ = true; }
};

TEST_F(GameOver, AScoreOutsideTheTableEndsTheGameAndLeavesTheRankingsAndTheNameAlone) {
    ASSERT_TRUE(app_.GetScoreData() && app_.GetSettings());
    // Five characters and the terminator at two bytes each make 12.
    std::memcpy(app_.GetSettings()->userName, u"PILOT", 12);
    // The bytes are copied out because the written image ends with the lambda. Comparing whole
    // images later catches a change in any entry, not just the top one.
    const std::vector<uint8_t> rankings = [&] {
        qor::BinData image = app_.GetScoreData()->Write();
        return std::vector<uint8_t>(image.GetData(), image.GetData() + image.GetSize());
    }();
    AddAllStages();
    StartGame(game::GameContext::kNormalPlay, 1);
    ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
    ASSERT_EQ(Game()->GetGameContext()->player->score, 0u) << "a score of 0 never ranks";

    ASSERT_GE(LoseTheGameAtTheContinue(), 0);
    bool asked = false;
    ASSERT_GE(RunUntil(
                  [&] {
                      // Remembered across frames, since a name entry that came and went would no
                      // longer be on the stack after the wait. It is updated before the return
                      // value, so the last call counts too.
                      asked = asked || stack_.Contains(manager_->GetScene(scene::kNameEntryScene));
                      return stack_.Contains(manager_->GetScene(scene::kReplaySaveScene));
                  },
                  20),
              0)
        << "the game goes on to the replay save";
    // This screen waits for a player, so the game can only finish once EXIT is chosen.
    ASSERT_GE(LeaveTheReplaySave(), 0);
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 20), 0) << "a game over must end the game";
    EXPECT_FALSE(asked) << "no name asked for";
    EXPECT_EQ(stack_.Top(), base_.get());
    EXPECT_NE(Game()->GetGameContext()->endDate.year, 0) << "the end of the game is stamped";

    qor::BinData after = app_.GetScoreData()->Write();
    EXPECT_EQ(std::vector<uint8_t>(after.GetData(), after.GetData() + after.GetSize()), rankings);
    EXPECT_EQ(std::u16string(app_.GetSettings()->userName), u"PILOT");
}

// Follows the counter through the card's states, set by hand here: 60 updates bring it to full,
// state 2 holds it there and state 3 counts it down.
TEST(StageDemoTask, FadesInOverSixtyFramesAndOutAgain) {
    AppGame app;
    auto root = app.GetTaskManager()->GetRootTask();
    auto card = root->AddChild(new game::StageDemoTask(&app, 1));
    EXPECT_EQ(card->GetState(), 1);
    qor::GameTime t;
    for (int i = 0; i < 60; ++i) card->Update(&t);
    EXPECT_EQ(card->GetAlpha(), 255);
    card->SetState(2);
    card->Update(&t);
    EXPECT_EQ(card->GetCounter(), 60);
    card->SetState(3);
    card->Update(&t);
    // One update takes the counter from 60 to 59, and 59 * 255 / 60 is 250 in whole numbers.
    EXPECT_EQ(card->GetAlpha(), 59 * 255 / 60);
    // 59 updates would reach zero; the 11 extra ones check that the counter stops there and does
    // not go negative.
    for (int i = 0; i < 70; ++i) card->Update(&t);
    EXPECT_EQ(card->GetCounter(), 0);
}

TEST(StageDemoTask, FindsAPictureThatArrivesAfterItStarted) {
    AppGame app;
    auto owned = std::make_unique<qor::content::ContentManager>(nullptr);
    ASSERT_TRUE(owned->Start());
    // Taken before the move: owned is empty afterwards, but the manager stays at the same address
    // under its new owner.
    qor::content::ContentManager& content = *owned;
    app.AdoptContentManager(std::move(owned));
    auto card = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageDemoTask(&app, 4));
    qor::GameTime t;
    card->Update(&t);
    EXPECT_FALSE(card->HasPicture()) << "the stage archive is only requested";
    // Files the picture by hand under the card's name for stage 4, in place of the loader. The
    // next update has to find it, so the card must look again after a failed first try.
    content.AddContent(nullptr, qor::content::ContentType::kTexture2D, "stagedemo04.png",
                       std::make_shared<qor::graphics::Texture2D>(nullptr, nullptr));
    card->Update(&t);
    EXPECT_TRUE(card->HasPicture());
    // Drops the tasks while the application and its content manager are still whole, as GameFlow's
    // TearDown does.
    app.GetTaskManager()->ResetRoot(&app);
}

}  // namespace
