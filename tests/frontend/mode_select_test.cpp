// Mode select between the main menu and a game: its questions, the model
// that shows them, and the game it starts.
#include <gtest/gtest.h>

#include "engine/models/sa_model.h"
#include "game/game_context.h"
#include "scene/mode_select/mode_select_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "tests/fixtures/sab_fixture.h"
#include "tests/frontend/main_menu_fixture.h"

namespace {

namespace key = platform::input::key;
using scene::mode_select::ModeSelectTask;

// A model with the screen's 25 motions (the highlights and confirmations
// of the first two questions play 6 frames, then their loops take over)
// and "auto_parent" with a child under it.
std::vector<uint8_t> ModeSelectModel(int motions = ModeSelectTask::kMotionCount) {
    // Node 1 is "auto_parent" and node 2 its child. The parent index is changed by hand, so
    // LinkTree has to run before the model is written.
    auto m = fixtures::models::FlatModel(2);
    m.nodes[1].name = "auto_parent";
    m.nodes[2].name = "bomb_question";
    m.nodes[2].parent = 1;
    tools::models::LinkTree(m);
    for (int i = 0; i < motions; ++i) {
        // Motion 0 loops. Up to kLastHandOver + 1 the odd motions play once and the even ones
        // loop, so motion 1 plays 6 frames and motion 2 is the 30-frame loop that follows it. Past
        // that point all of them play once.
        const bool once = i != 0 && (i > ModeSelectTask::kLastHandOver + 1 || i % 2 == 1);
        m.motions.push_back(fixtures::models::OneTrackMotion(
            once ? 6 : 30, once ? qor::sa::kPlayOnce : qor::sa::kPlayLoop, 0, qor::sa::kChannelX,
            {tools::models::FloatKey(0, qor::sa::kInterpStep, float(i))}));
    }
    return fixtures::models::WriteModel(m);
}

// The checks rest on one numbering: 1 + 8 * question + 4 * answer, plus 2 once confirmed, plus 1
// for the loop that takes over. The second shot confirmed is 1 + 8 + 4 + 2 = 15.
class ModeSelect : public main_menu_fixtures::MainMenuRun {
protected:
    // GAME on the main menu (or a debug stage), then mode select asking.
    void Open(fixtures::FrontEndRun::Options options = {}, int debugStage = 0) {
        // The full model is added only when a test brings no common files, so a test can supply a
        // short model or leave it out.
        if (options.common.empty()) options.common.push_back({"mode_select2.sab", ModeSelectModel()});
        options.debugMode = debugStage > 0;
        Start(std::move(options));
        if (debugStage > 0) {
            // Row 6 leads to the stage list, whose rows count from 0: debug stage 4 is row 3.
            Choose(6);
            Choose(debugStage - 1);
        } else {
            Choose(0);
        }
        ASSERT_TRUE(
            run_->RunUntil([this] { return Task() && Task()->GetQuestion() != ModeSelectTask::kNoQuestion; }, 300));
    }
    std::shared_ptr<ModeSelectTask> Task() { return run_->Scenes()->GetModeSelectScene()->GetTask(); }
    int Question() { return Task() ? Task()->GetQuestion() : -1; }
    int Phase() { return Task() ? Task()->GetTaskState().current : -1; }
    // The active motions among first .. first + 7.
    std::vector<int> Active(int first) {
        // Eight motions make up one question, so first is 1, 9 or 17. An index the model has no
        // motion for is passed over.
        std::vector<int> out;
        for (int i = first; i < first + 8; ++i) {
            auto* motion = Task()->GetModel()->GetMotion(i);
            if (motion && motion->GetState()->active) out.push_back(i);
        }
        return out;
    }
    bool AutoParentShown() {
        // Nodes 1 and 2 are "auto_parent" and its child. Both must be visible, so hiding that
        // doesn't reach the child would show up here.
        auto* instance = Task()->GetModel()->GetInstance();
        return instance->GetNodeState(1)->visible && instance->GetNodeState(2)->visible;
    }
    scene::play::GameSceneTask* Game() { return run_->Scenes()->GetGameScene(); }
    const game::GameContext* Started() {
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(run_->RunUntil([&] { return run_->Stack()->Contains(Game()); }, 300));
        return Game()->GetGameContext();
    }
};

TEST_F(ModeSelect, EachQuestionWrapsOnTriggersWithOneHighlightAtATime) {
    Open();
    ASSERT_EQ(Question(), ModeSelectTask::kMode);
    run_->Frame();
    EXPECT_EQ(Task()->GetModeCursor(), 0);
    EXPECT_EQ(Active(1), std::vector<int>{1});
    Tap(key::kUp);  // NORMAL wraps to RANKER
    EXPECT_EQ(Task()->GetModeCursor(), 1);
    EXPECT_EQ(Active(1), std::vector<int>{5});
    // A held direction moves once.
    run_->HoldKey(key::kDown, 40);
    // 40 frames are far more than the 6 of the highlight, so by the end motion 1 has finished and
    // its loop, motion 2, is the active one.
    run_->Frames(40);
    EXPECT_EQ(Task()->GetModeCursor(), 0);
    EXPECT_EQ(Active(1), std::vector<int>{2}) << "the highlight played and handed over to its loop";
    Tap(key::kZ);
    EXPECT_EQ(Question(), ModeSelectTask::kShot);
    // The confirmation of NORMAL replaces its highlight at once. Ten frames later it has run out,
    // and both the confirmation and the first shot's highlight have passed to their loops, 4 and
    // 10.
    EXPECT_EQ(Active(1), std::vector<int>{3});
    run_->Frames(10);
    EXPECT_EQ(Active(1), std::vector<int>{4});
    EXPECT_EQ(Active(9), std::vector<int>{10});
    Tap(key::kDown);
    EXPECT_EQ(Active(9), std::vector<int>{13});
    Tap(key::kReturn);  // START decides as well
    EXPECT_EQ(Question(), ModeSelectTask::kBomb);
    EXPECT_EQ(Active(9), std::vector<int>{15});
    EXPECT_EQ(Active(17), std::vector<int>{17});
    Tap(key::kDown);
    Tap(key::kZ);
    EXPECT_EQ(Active(17), std::vector<int>{23});
    // Motion 0 belongs to no question and still runs after the last answer.
    EXPECT_TRUE(Task()->GetModel()->GetMotion(0)->GetState()->active);
    const game::GameContext* g = Started();
    // The answers were NORMAL, the second shot and the second bomb answer, which become mode 0,
    // playerType 1 and autoBomb off.
    EXPECT_EQ(g->playKind, game::GameContext::kNormalPlay);
    EXPECT_EQ(g->mode, 0);
    EXPECT_EQ(g->playerType, 1);
    EXPECT_FALSE(g->autoBomb);
    EXPECT_EQ(g->currentStage, 1);
}

TEST_F(ModeSelect, ADecideDuringTheFadeInIsIgnored) {
    Start({.common = {{"mode_select2.sab", ModeSelectModel()}}});
    Choose(0);
    // Waits for the task alone, not for a question as Open does, so that the loop below starts
    // while the screen is still fading in.
    ASSERT_TRUE(run_->RunUntil([this] { return Task() != nullptr; }, 300));
    while (Phase() == ModeSelectTask::kFadingIn) {
        run_->HoldKey(key::kZ);
        run_->Frame();
    }
    run_->Frames(2);
    EXPECT_EQ(Question(), ModeSelectTask::kMode);
    // Motion 1 is the highlight. Motion 3 here would mean that the held key had confirmed NORMAL.
    EXPECT_EQ(Active(1), std::vector<int>{1});
}

TEST_F(ModeSelect, WithoutAutomaticBombingInAModeItsQuestionIsSkippedAndHidden) {
    Open({.params = {{"PARAM_RANKER_AUTO_BOMB", "0.5"}}});
    run_->Frame();
    EXPECT_TRUE(AutoParentShown());
    Tap(key::kDown);  // RANKER
    EXPECT_FALSE(AutoParentShown());
    Tap(key::kUp);
    EXPECT_TRUE(AutoParentShown());
    Tap(key::kDown);
    Tap(key::kZ);
    // The second decide answers the shot question and goes straight to the fade-out, where NORMAL
    // would need a third.
    Tap(key::kZ);
    EXPECT_EQ(Phase(), ModeSelectTask::kFadingOut);
    // The skipped question counts as answer 1, the same as choosing its second row, so the game
    // starts with autoBomb off.
    EXPECT_EQ(scene::mode_select::GetBombChoice(*Task()), 1);
    const game::GameContext* g = Started();
    EXPECT_EQ(g->mode, 1);
    EXPECT_FALSE(g->autoBomb);
}

TEST_F(ModeSelect, TheFirstBombAnswerTurnsAutomaticBombingOn) {
    Open();
    // Three decides take the first answer of the mode, shot and bomb questions in turn.
    for (int i = 0; i < 3; ++i) Tap(key::kZ);
    EXPECT_TRUE(scene::mode_select::IsAutoBombChosen(*Task()));
    EXPECT_TRUE(Started()->autoBomb);
}

TEST_F(ModeSelect, ADebugStageStartsThereAndGameStartsAtStageOne) {
    Open({}, 4);
    EXPECT_EQ(Task()->GetStartStage(), 4);
    for (int i = 0; i < 3; ++i) Tap(key::kZ);
    EXPECT_EQ(Started()->currentStage, 4);
}

TEST_F(ModeSelect, WithoutItsModelOrWithTooFewMotionsTheQuestionsStillEnd) {
    // -1 stores the model under another name, so the screen finds none. 0 is a model without
    // motions, and 9 holds motions 0 to 8, enough for the mode question but not for the other two.
    for (int motions : {-1, 0, 9}) {
        SCOPED_TRACE(motions);
        fixtures::FrontEndRun::Options options;
        options.common.push_back(
            {motions < 0 ? "other.sab" : "mode_select2.sab", ModeSelectModel(std::max(motions, 0))});
        Open(options);
        for (int i = 0; i < 3; ++i) Tap(key::kZ);
        EXPECT_EQ(Started()->mode, 0);
        // Ends this run before the next pass of the loop starts another with different files.
        run_.reset();
    }
}

}  // namespace
