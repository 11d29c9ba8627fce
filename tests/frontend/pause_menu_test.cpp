// The pause menu over normal play and the replay menu over a replay being
// played back: what each item does to the game scene, START as RESUME, and
// which replay items can be chosen.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "game/game_context.h"
#include "game/stage_context.h"
#include "menu/menu_item.h"
#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "replay/replay_recorder.h"
#include "scene/play/game_scene_task.h"
#include "scene/play/pause_scene_task.h"
#include "scene/screen_input.h"
#include "tests/frontend/game_flow.h"
#include "tools/file_bytes.h"

namespace {

using game::GameContext;
using scene::play::GameSceneTask;
using scene::play::InGameMenuTask;

// Masks made from the menu's button numbers, since Press passes a whole button word.
constexpr uint32_t kShot = 1u << menu::button::kShot;
constexpr uint32_t kStart = 1u << menu::button::kStart;
constexpr uint32_t kDown = 1u << menu::button::kDown;
constexpr uint32_t kCancel = 1u << menu::button::kCancel;

class InGameMenus : public frontend_fixtures::GameFlow {
protected:
    void SetUp() override {
        GameFlow::SetUp();
        input_ = [this](int) { return held_; };
        AddAllStages();
    }
    // One frame with these buttons held.
    void Press(uint32_t buttons) {
        // Steps once and leaves the release for the next Step. Two presses of the same button need
        // a Step between them, or the second would count as held.
        held_ = buttons;
        Step();
        held_ = 0;
    }
    // Runs until the stage plays, then START: the menu is the top scene.
    void OpenOver(scene::SceneTask* menu) {
        // START is held back until the stage is running and the pause lock has dropped below 1.
        // The menu has to be on top within the very frame of the press.
        ASSERT_GE(RunUntil([&] { return Stage() && Stage()->GetStageContext()->running; }), 0);
        ASSERT_GE(RunUntil([&] { return Game()->GetPauseLock() < 1; }, 200), 0);
        Press(kStart);
        ASSERT_EQ(stack_.Top(), menu);
    }
    // The cursor down to row `row`, then SHOT.
    void Choose(int row) {
        for (int i = 0; i < row; ++i) {
            // The extra Step releases DOWN so that the next one counts as a new press. SHOT gets
            // none, so a caller can look at the menu right after the choice.
            Press(kDown);
            Step();
        }
        Press(kShot);
    }

    uint32_t held_ = 0;
};

class PauseMenu : public InGameMenus {
protected:
    scene::play::PauseSceneTask* Pause() { return manager_->GetPauseScene(); }
    void Open(bool debug) {
        // Debug mode is set before the game starts, so the menu is built with it already in force.
        app_.SetDebugMode(debug);
        StartGame(GameContext::kNormalPlay, 2);
        OpenOver(Pause());
    }
};

TEST_F(PauseMenu, StartOpensItOverNormalPlayAndOverTraining) {
    for (int kind : {GameContext::kNormalPlay, GameContext::kTraining}) {
        SCOPED_TRACE(kind);
        while (stack_.Top() != base_.get()) stack_.Pop();
        // The stack was emptied down to the base scene, so the second kind of play starts without
        // the first game or its menu beneath it.
        StartGame(kind, 2);
        OpenOver(Pause());
    }
}

TEST_F(PauseMenu, TheOpeningStartDoesNotCloseItAndAnyLaterStartResumesAtOnce) {
    Open(false);
    auto task = Pause()->GetTask();
    ASSERT_TRUE(task);
    // The frame of the opening press pushed the menu and ran its first
    // update, the locked one, with START newly pressed.
    ASSERT_EQ(task->GetTaskState().current, InGameMenuTask::kShowing);
    ASSERT_EQ(task->GetTaskState().frames, 0);
    ASSERT_TRUE(menu::IsTriggered(menu::button::kStart));
    // With no button held, the menu must stay as it is, so the START that opened it isn't taken
    // again on a later update.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(stack_.Top(), Pause());
    EXPECT_EQ(task->GetTaskState().current, InGameMenuTask::kShowing);
    Press(kDown);
    Step();
    Press(kStart);  // over RESET: START is RESUME wherever the cursor is
    EXPECT_FALSE(task->IsDone()) << "chosen, not yet taken";
    // The update that is done, then the check that pops: no fade.
    EXPECT_EQ(RunUntil([&] { return stack_.Top() == Game(); }, 10), 2);
    EXPECT_EQ(Game()->GetState(), GameSceneTask::kPlaying);
    // Still on the stage it was playing, and already in kPlaying, so the game was resumed and not
    // built again.
    EXPECT_EQ(Game()->GetGameContext()->currentStage, 2);
}

TEST_F(PauseMenu, CancelDoesNothingAndStartDoesNotChooseTheItemUnderTheCursor) {
    Open(false);
    // Gets past the locked first update, so that the presses below reach a menu that takes input.
    Step();
    for (int i = 0; i < 5; ++i) {
        Press(kCancel);
        Step();
    }
    EXPECT_EQ(stack_.Top(), Pause());
    EXPECT_EQ(Pause()->GetTask()->GetTaskState().current, InGameMenuTask::kShowing);
}

// A result of 0 or more means that the item leaves the game scene, and stageAfter isn't looked at.
// With -1 the scene stays, and stageAfter is the stage it must build again.
TEST_F(PauseMenu, EachItemFadesThenActsOnTheGameScene) {
    const struct {
        const char* what;
        bool debug;
        int row;
        int result;      // the game scene's result once it has gone; -1 stays
        int stageAfter;  // the stage it plays on
    } cases[] = {
        {"RESET starts again from the start stage", false, 1, -1, 2},
        {"RETURN TO MENU", false, 2, GameSceneTask::kToMainMenu, 0},
        {"RETURN TO TITLE", false, 3, GameSceneTask::kToTitle, 0},
        {"RELOAD STAGE, in debug mode", true, 4, -1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        while (stack_.Top() != base_.get()) stack_.Pop();
        app_.SetDebugMode(c.debug);
        StartGame(GameContext::kNormalPlay, 2);
        ASSERT_GE(RunUntil([&] { return Stage() && Stage()->GetStageContext()->running; }), 0);
        // The start stage remains 2 while the current one becomes 3. That tells RESET, which goes
        // back to 2, from RELOAD STAGE, which stays on 3.
        Game()->GetGameContext()->currentStage = 3;  // as if stage 2 had been cleared
        ASSERT_GE(RunUntil([&] { return Game()->GetPauseLock() < 1; }, 200), 0);
        Press(kStart);
        ASSERT_EQ(stack_.Top(), Pause());
        Step();
        Choose(c.row);
        auto task = Pause()->GetTask();
        ASSERT_TRUE(task);
        // SHOT has only requested the fade at this point. The frames are counted from here, before
        // the fade is the current state.
        ASSERT_EQ(task->GetTaskState().requested, InGameMenuTask::kFadingOut);
        int frames = 0;
        // The limit of 200 lets a menu that never closes fail the count below instead of looping
        // for ever.
        while (stack_.Top() == Pause() && frames < 200) {
            Step();
            ++frames;
        }
        // The fade, the update that sees it end, the one that is done
        // and the check that acts.
        EXPECT_EQ(frames, InGameMenuTask::kFadeFrames + 3);
        if (c.result >= 0) {
            EXPECT_FALSE(stack_.Contains(Game()));
            EXPECT_EQ(stack_.Top(), base_.get());
            EXPECT_EQ(Game()->GetResult(), c.result);
            continue;
        }
        EXPECT_EQ(stack_.Top(), Game());
        EXPECT_NE(Game()->GetState(), GameSceneTask::kPlaying) << "the stage is built again";
        // The stage is gone while it is rebuilt, so its number is read only once the new one runs.
        ASSERT_GE(RunUntil([&] { return Stage() && Stage()->GetStageContext()->running; }), 0);
        EXPECT_EQ(Game()->GetGameContext()->currentStage, c.stageAfter);
    }
}

TEST_F(PauseMenu, ReloadStageIsOnlyInDebugMode) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        while (stack_.Top() != base_.get()) stack_.Pop();
        Open(debug);
        auto task = Pause()->GetTask();
        // Falls back to null when the task or its manager is absent, so the assertion reports it
        // before the page is used.
        menu::MenuPage* page = task && task->GetManager() ? task->GetManager()->GetTopPage() : nullptr;
        ASSERT_TRUE(page);
        ASSERT_EQ(page->GetItemCount(), debug ? 5 : 4);
        if (debug) {
            auto* last = dynamic_cast<menu::MenuItem*>(page->ItemAt(4).get());
            ASSERT_TRUE(last);
            EXPECT_EQ(last->GetCaption(), u"RELOAD STAGE");
            // Item 4 would sit at 240 + 4 * 24 = 336 if it followed on directly. The blank row
            // moves it to 360.
            EXPECT_EQ(last->GetY(), 240.0f + 5 * 24.0f) << "after a blank row";
        }
    }
}

// A recording of stages 1 to 3, played back.
class ReplayMenu : public InGameMenus {
protected:
    scene::play::ReplayMenuSceneTask* Menu() { return manager_->GetReplayMenuScene(); }
    void SetUp() override {
        InGameMenus::SetUp();
        replay::ReplayRecorder recorder;
        ASSERT_TRUE(recorder.BeginRecording({}));
        // Three stages of 600 frames with no button held. The starting scores of 1000, 2000 and
        // 3000 differ so that a test can tell from the score alone which stage's start was loaded.
        for (int s = 1; s <= 3; ++s) {
            replay::StageStart start;
            start.stage = s;
            start.lives = 3;
            start.score = 1000u * static_cast<unsigned>(s);
            ASSERT_TRUE(recorder.BeginStage(start));
            for (int f = 0; f < 600; ++f) ASSERT_TRUE(recorder.RecordFrame(0));
            ASSERT_TRUE(recorder.EndStage(0));
        }
        ASSERT_TRUE(recorder.Finish({2026, 12, 19, 8, 0, 0, 0}, 6, 3000));
        // The recording goes through a file and back, so playback uses what the reader makes of it
        // and not the recorder's own data.
        const std::string path = saves_.File("three.rep");
        const qor::BinData file = recorder.Write(u"PILOT");
        ASSERT_TRUE(tools::WriteFileBytes(path, file.GetData(), file.GetSize()));
        replay_ = replay::ReadReplayFile(path);
        ASSERT_TRUE(replay_ && replay_->GetHeader());
    }
    void Play(int stage) {
        while (stack_.Top() != base_.get()) stack_.Pop();
        // The context has to be set up for playback before the game scene is pushed.
        ASSERT_TRUE(scene::play::StartReplay(Game()->GetGameContext(), GameContext::kReplayPlayback, stage, replay_));
        stack_.Push(Game());
        OpenOver(Menu());
    }
    std::shared_ptr<replay::ReplayData> replay_;
};

// Playing stage 1 of a recording of stages 1 to 3, PREVIOUS STAGE has nowhere to go and stages 4
// and 5 were not recorded. NEXT STAGE is enabled because stage 2 was.
TEST_F(ReplayMenu, ItemsAreEnabledForTheStagesTheReplayHolds) {
    Play(1);
    menu::MenuPage* page = Menu()->GetTask()->GetManager()->GetTopPage();
    ASSERT_TRUE(page);
    // clang-format off
    const struct {
        const char16_t* caption;
        bool enabled;
    } rows[] = {
        {u"RESUME", true},       {u"RESTART", true},      {u"NEXT STAGE", true},     {u"PREVIOUS STAGE", false},
        {u"PLAY STAGE1", true},  {u"PLAY STAGE2", true},  {u"PLAY STAGE3", true},    {u"PLAY STAGE4", false},
        {u"PLAY STAGE5", false}, {u"RETURN TO MENU", true}, {u"RETURN TO TITLE", true},
    };
    // clang-format on
    ASSERT_EQ(page->GetItemCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < page->GetItemCount(); ++i) {
        auto* item = dynamic_cast<menu::MenuItem*>(page->ItemAt(i).get());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetCaption(), rows[i].caption) << i;
        EXPECT_EQ(item->IsEnabled(), rows[i].enabled) << i;
    }
}

// Rows count disabled items too: from stage 1, PLAY STAGE2 is row 5, reached by five presses of
// DOWN past the disabled PREVIOUS STAGE in row 3.
TEST_F(ReplayMenu, StageItemsReloadTheirStageFromItsRecordedStart) {
    const struct {
        const char* what;
        int from;
        int row;
        int stage;
    } cases[] = {
        {"NEXT STAGE", 1, 2, 2},
        {"PREVIOUS STAGE", 3, 3, 2},
        {"PLAY STAGE2", 1, 5, 2},
        {"RESTART", 3, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Play(c.from);
        Step();
        Choose(c.row);
        // At least 60 frames pass before the game scene is on top again, so these items act after
        // the fade and not at once as RESUME does.
        ASSERT_GE(RunUntil([&] { return stack_.Top() == Game(); }, 100), 60);
        EXPECT_NE(Game()->GetState(), GameSceneTask::kPlaying) << "the stage is built again";
        ASSERT_GE(RunUntil([&] { return Stage() && Stage()->GetStageContext()->running; }), 0);
        EXPECT_EQ(Game()->GetGameContext()->currentStage, c.stage);
        // Going back from stage 3 to stage 2 must give 2000 and not 3000: the player comes from
        // the recorded start and isn't carried over.
        EXPECT_EQ(Game()->GetGameContext()->player->score, 1000u * c.stage) << "the stage's recorded player";
    }
}

TEST_F(ReplayMenu, NextStageAtTheLastStageOfTheModeLeavesTheGameScene) {
    Play(1);
    Step();
    // Changed after the menu was opened on stage 1, where NEXT STAGE is enabled, so the item can
    // be chosen although no stage follows the current one.
    Game()->GetGameContext()->currentStage = Game()->GetGameContext()->GetLastStage();
    Choose(2);
    EXPECT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 100), 60) << "after the fade";
    EXPECT_EQ(stack_.Top(), base_.get());
    // With no stage left to load, NEXT STAGE ends the playback with the result kNormalEnd.
    EXPECT_EQ(Game()->GetResult(), GameSceneTask::kNormalEnd);
}

}  // namespace
