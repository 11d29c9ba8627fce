// The main menu scene over the whole front end: its commands, what it hands
// to the flow below and what it runs itself.
#include <gtest/gtest.h>

#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/audio/cue.h"
#include "game/game_context.h"
#include "menu/menu_canvas.h"
#include "menu/menu_page.h"
#include "platform/app/framework.h"
#include "platform/input/key_codes.h"
#include "scene/ending/ending_scene_task.h"
#include "scene/main_menu/main_menu_manager.h"
#include "scene/main_menu/main_menu_pages.h"
#include "scene/main_menu/main_menu_scene_task.h"
#include "scene/main_menu/training_page.h"
#include "scene/mode_select/mode_select_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/ranking/ranking_scene_task.h"
#include "scene/scene_manager_task.h"
#include "tests/fixtures/sab_fixture.h"
#include "tests/frontend/main_menu_fixture.h"
#include "tools/content/archive_writer.h"

namespace {

namespace key = platform::input::key;
using main_menu_fixtures::MainMenuSceneTask;
using main_menu_fixtures::MainMenuTask;

class MainMenu : public main_menu_fixtures::MainMenuRun {};

// Each row is put to both sides: the manager, which either keeps the command or ignores it, and
// ResultOf, which turns it into what the scene hands on.
TEST(MainMenuCommands, EachCommandEitherLeavesTheMenuWithItsResultOrStaysInIt) {
    using scene::main_menu::MainMenuManager;
    struct Case {
        int command;
        bool kept;  // as the last command
        // The argument goes along with the result. For the debug stages it is the stage number: 30
        // gives 1 and 34 gives 5, while 35 is already the ending.
        int result, argument;
    } cases[] = {
        {12, true, MainMenuTask::kGame, 0},       {13, true, MainMenuTask::kTraining, 0},
        {14, true, MainMenuTask::kReplay, 0},     {23, true, MainMenuTask::kReplay, 9},
        {10, true, MainMenuTask::kRanking, 0},    {24, true, MainMenuTask::kQuit, 0},
        {30, true, MainMenuTask::kDebugStage, 1}, {34, true, MainMenuTask::kDebugStage, 5},
        {35, true, MainMenuTask::kEnding, 0},     {0, false, MainMenuTask::kNone, 0},
        {2, false, MainMenuTask::kNone, 0},       {11, false, MainMenuTask::kNone, 0},
        {25, false, MainMenuTask::kNone, 0},      {28, false, MainMenuTask::kNone, 0},
        {36, false, MainMenuTask::kNone, 0},
    };
    for (const Case& c : cases) {
        // A new manager for each row, so that no command is left over from the row before.
        MainMenuManager manager(nullptr);
        manager.OnCommand(c.command);
        EXPECT_EQ(manager.GetLastCommand(), c.kept ? c.command : 0) << c.command;
        // Starts at a value no row expects, which shows that ResultOf writes the argument even for
        // commands that give no result.
        int argument = -1;
        EXPECT_EQ(MainMenuTask::ResultOf(c.command, &argument), c.result) << c.command;
        EXPECT_EQ(argument, c.argument) << c.command;
        // Taking the command also clears it, so one choice cannot be acted on twice.
        EXPECT_EQ(manager.TakeLastCommand(), c.kept ? c.command : 0);
        EXPECT_EQ(manager.GetLastCommand(), 0);
    }
}

TEST_F(MainMenu, GameFadesOutWithTheMusicAndLeavesResultOneForTheFlow) {
    Start();
    ASSERT_TRUE(Task()->GetMusic());
    EXPECT_EQ(Title(), u"MAIN MENU");
    run_->Press(key::kZ);
    ASSERT_EQ(State(), MainMenuTask::kShowing);
    run_->Frame();
    ASSERT_EQ(State(), MainMenuTask::kFadingOut);
    // That update stopped the music with a fade of one second, which the
    // voice updates (twice a step) run through in 30 frames. The handle is
    // kept here past the task's own.
    const qor::audio::CueHandle music = Task()->GetMusic();
    ASSERT_TRUE(music);
    int frames = 0, stopping = 0;
    while (Stacked() && frames < 200) {
        run_->Frame();
        ++frames;
        stopping += music->IsStopping();
    }
    EXPECT_EQ(stopping, 30);
    EXPECT_TRUE(music->IsStopped());
    EXPECT_FALSE(Stacked());
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 62);
    EXPECT_EQ(Scene()->GetResult(), MainMenuSceneTask::kGame);
}

TEST_F(MainMenu, InputDuringTheFadeInChoosesNothing) {
    run_ = std::make_unique<fixtures::FrontEndRun>(fixtures::FrontEndRun::Options{});
    ASSERT_TRUE(run_->OpenMainMenu());
    for (int i = 0; i < 50; ++i) {
        run_->HoldKey(i % 2 ? key::kZ : key::kDown);
        run_->Frame();
    }
    ASSERT_TRUE(WaitForMenu());
    run_->Frames(5);
    EXPECT_EQ(State(), MainMenuTask::kShowing);
    EXPECT_EQ(Page()->GetCursor(), 0);
}

TEST_F(MainMenu, ReturnToTitleOrCancellingTheMainPageLeavesResultZero) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "RETURN TO TITLE");
        Start();
        if (cancel)
            run_->Press(key::kX);
        else
            Choose(5);
        EXPECT_TRUE(run_->RunUntil([this] { return !Stacked(); }, 100));
        EXPECT_EQ(Scene()->GetResult(), MainMenuSceneTask::kToTitle);
        // Dropped before the next Start, which would otherwise build the new run while the old one
        // still exists.
        run_.reset();
    }
}

TEST_F(MainMenu, RankingShowsBothTablesWithoutTimeOutThenTheMenuAgain) {
    Start();
    Choose(3);
    auto* ranking = run_->Scenes()->GetRankingScene();
    for (int table : {0, 1}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(run_->RunUntil([&] { return run_->Top() == ranking && ranking->GetTask(); }, 200));
        // Kept to recognise the end of this table: the scene's task then differs from it, whether
        // the second table's task has taken over or there is none.
        auto task = ranking->GetTask();
        EXPECT_EQ(task->GetTable(), table);
        // No time-out here: the table waits for a decide button.
        run_->Frames(scene::ranking::RankingTask::kCountdownFrames + 100);
        EXPECT_EQ(run_->Top(), ranking);
        // Still at its full value after more frames than it lasts, so the countdown never began.
        EXPECT_EQ(task->GetCountdown(), scene::ranking::RankingTask::kCountdownFrames);
        run_->Press(key::kZ);
        ASSERT_TRUE(run_->RunUntil([&] { return ranking->GetTask() != task; }, 200));
    }
    ASSERT_TRUE(WaitForMenu());
    EXPECT_FALSE(ranking->IsTimedOut());
    EXPECT_TRUE(Task()->GetMusic());
    // Back on the item that opened the rankings.
    EXPECT_EQ(Page()->GetCursor(), 3);
}

TEST_F(MainMenu, AfterAGameTheMenuComesBackOnTheSamePageAndItemUnlessTheGameWentToTheTitle) {
    for (int gameResult : {scene::play::GameSceneTask::kNormalEnd, scene::play::GameSceneTask::kToMainMenu,
                           scene::play::GameSceneTask::kToTitle}) {
        SCOPED_TRACE(gameResult);
        Start();
        Choose(1);  // TRAINING
        ASSERT_EQ(Title(), u"TRAINING MENU");
        Choose(7);  // START
        auto* game = run_->Scenes()->GetGameScene();
        ASSERT_TRUE(run_->RunUntil([&] { return run_->Stack()->Contains(game); }, 200));
        EXPECT_EQ(game->GetGameContext()->playKind, game::GameContext::kTraining);
        EXPECT_FALSE(Task()->GetMusic());
        // The game ends as its menus end it.
        run_->Frames(3);
        game->SetResult(gameResult);
        while (run_->Stack()->Contains(game)) run_->Stack()->Pop();
        if (gameResult == scene::play::GameSceneTask::kToTitle) {
            run_->Frame();
            EXPECT_FALSE(Stacked());
            EXPECT_EQ(Scene()->GetResult(), MainMenuSceneTask::kToTitle);
        } else {
            ASSERT_TRUE(WaitForMenu());
            EXPECT_TRUE(Task()->GetMusic());
            EXPECT_EQ(Title(), u"TRAINING MENU");
            EXPECT_EQ(Page()->GetCursor(), 7);
        }
        run_.reset();
    }
}

TEST_F(MainMenu, ExitGameAsksTheLoopToEnd) {
    Start();
    Choose(6);
    EXPECT_TRUE(run_->RunUntil([] { return platform::app::IsQuitRequested(); }, 100));
}

TEST_F(MainMenu, TheDebugPageOnlyInDebugModeWhereAStageLeadsToModeSelectAtThatStage) {
    Start();
    Choose(6);  // outside debug mode the seventh item is EXIT GAME
    EXPECT_TRUE(run_->RunUntil([] { return platform::app::IsQuitRequested(); }, 100));
    run_.reset();

    Start({.debugMode = true});
    Choose(6);
    ASSERT_EQ(Title(), u"DEBUG MENU");
    // The cursor index counts from 0 and stages from 1, so index 2 is stage 3.
    Choose(2);  // STAGE03
    EXPECT_TRUE(run_->RunUntil([this] { return !Stacked(); }, 100));
    EXPECT_EQ(Scene()->GetResult(), MainMenuSceneTask::kDebugStage);
    EXPECT_EQ(Scene()->GetChosenStage(), 3);
    // The flow goes on to mode select with that stage.
    auto* select = run_->Scenes()->GetModeSelectScene();
    // The scene can be on top before its task exists, and the start stage is read from the task,
    // so both are waited for.
    ASSERT_TRUE(run_->RunUntil([&] { return run_->Top() == select && select->GetTask(); }, 10));
    EXPECT_EQ(select->GetTask()->GetStartStage(), 3);
}

TEST_F(MainMenu, TheEndingRunsOverTheMenuAndReturnsToIt) {
    // content/ending.pac with a model whose motion plays once over 40 frames.
    constexpr uint32_t kLength = 40;
    tools::models::ModelDesc model = fixtures::models::FlatModel(1);
    model.motions.push_back(fixtures::models::OneTrackMotion(kLength, qor::sa::kPlayOnce, 1, qor::sa::kChannelVisible,
                                                             {{0, qor::sa::kInterpStep, 1, {}}}));
    tools::ArchiveWriter archive;
    archive.Add(scene::ending::EndingTask::kModel, fixtures::models::WriteModel(model));
    Start({.debugMode = true, .files = {{"content/ending.pac", archive.Build()}}});
    Choose(6);
    Choose(5);  // ENDING
    auto* ending = run_->Scenes()->GetEndingScene();
    ASSERT_TRUE(run_->RunUntil([&] { return run_->Top() == ending && ending->GetTask(); }, 300));
    EXPECT_EQ(Scene()->GetState(), MainMenuSceneTask::kWaitEnding);
    auto task = ending->GetTask();
    EXPECT_TRUE(task->HasModel()) << "the scene loaded ending.pac";
    // The motion plays to its end, then the picture fades.
    int playing = 0, fading = 0;
    for (int i = 0; i < 500 && run_->Stack()->Contains(ending); ++i) {
        playing += task->GetTaskState().current == scene::ending::EndingTask::kShowing;
        fading += task->GetTaskState().current == scene::ending::EndingTask::kFadingOut;
        run_->Frame();
    }
    EXPECT_FALSE(run_->Stack()->Contains(ending));
    EXPECT_EQ(playing, static_cast<int>(kLength) - 1);
    EXPECT_EQ(fading, scene::ending::EndingTask::kFadeFrames + 1);
    // The menu is on top again, on the page it was left on.
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(run_->Top(), Scene());
    EXPECT_EQ(Scene()->GetState(), MainMenuSceneTask::kMenuShown);
    EXPECT_EQ(Title(), u"DEBUG MENU");
}

}  // namespace
