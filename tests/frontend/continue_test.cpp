// The continue screen over a game whose player is out: its countdown, what
// SHOT, START and the debug Insert key do, and GAME OVER.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/input/direct_input_manager.h"
#include "engine/input/input_manager.h"
#include "game/game_context.h"
#include "game/player_context.h"
#include "game/stage_context.h"
#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"
#include "scene/play/continue_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/screen_input.h"
#include "tests/frontend/game_flow.h"
#include "tests/frontend/sound_log.h"

namespace {

using frontend_fixtures::CountingEffect;
using game::GameContext;
using scene::play::ContinueSceneTask;
using scene::play::ContinueTask;

// Gets a running game to the continue screen without playing it, then drives that screen one
// update at a time. Two registered effects count how often the tick and the accept sound are
// played.
class ContinueScreen : public frontend_fixtures::GameFlow {
protected:
    // SetUp registers its effects with the app's sound manager, which is there only with this flag
    // on.
    ContinueScreen() { withSaves_ = true; }
    void SetUp() override {
        GameFlow::SetUp();
        input_ = [this](int) { return held_; };
        tick_ = CountingEffect::Register(app_.GetSoundManager(), 0);
        accept_ = CountingEffect::Register(app_.GetSoundManager(), 1);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // both effects without a null check.
        ASSERT_TRUE(tick_ && accept_);
        AddAllStages();
    }

    // A new game of the kind, its player out of lives once the stage runs:
    // returns once the continue screen has made its first update, which
    // sees `firstHeld`.
    void OutOfLives(int kind, int credits = -1, uint32_t firstHeld = 0) {
        while (stack_.Top() != base_.get()) stack_.Pop();
        // The loop above goes back to the base scene first, which lets a test call this once per
        // case without leaving the previous game on the stack.
        StartGame(kind, 1);
        // The default of -1 keeps the credits the new game starts with; 0 is a real value and
        // means none.
        if (credits >= 0) Context()->credits = credits;
        ASSERT_GE(RunUntil([&] { return Stage() && Stage()->GetStageContext()->running; }), 0);
        // Sets the state directly in place of losing every life. The stage has to be running by
        // then, hence the wait.
        Stage()->GetStageContext()->stageState = game::StageContext::kPlayerOut;
        // Within this one Step the stage sees the state, the continue screen is pushed and the
        // screen makes its first update, so tests start counting at update 2.
        Update(firstHeld);
        ASSERT_EQ(stack_.Top(), Scene());
        ASSERT_TRUE(Task());
    }
    // One more update of the screen with these buttons held.
    void Update(uint32_t buttons = 0) {
        held_ = buttons;
        Step();
        // Cleared after every update, so a later Step from RunUntil or a plain Update sees no
        // buttons.
        held_ = 0;
    }

    ContinueSceneTask* Scene() { return manager_->GetContinueScene(); }
    std::shared_ptr<ContinueTask> Task() { return Scene()->GetTask(); }
    GameContext* Context() { return Game()->GetGameContext(); }

    uint32_t held_ = 0;
    std::shared_ptr<CountingEffect> tick_, accept_;
};

TEST_F(ContinueScreen, CountsDownFromNineAndTicksAtEveryNumber) {
    OutOfLives(GameContext::kNormalPlay);
    auto task = Task();
    ASSERT_EQ(task->GetCountdown(), 1199) << "the first update has run";
    // Index 0 holds update 1, so the number shown by update n is at shown[n - 1].
    std::vector<int> shown = {task->GetShownNumber()};
    std::vector<int> tickUpdates;
    int ticks = tick_->plays;
    // The tick for the 9 was played inside OutOfLives, before the loop could notice a change, so
    // it is entered by hand.
    if (ticks > 0) tickUpdates.push_back(1);
    for (int update = 2; update <= 1200; ++update) {
        ASSERT_EQ(task->GetTaskState().requested, ContinueTask::kCountdown) << "before update " << update;
        Update();
        shown.push_back(task->GetShownNumber());
        // Compares the count with that of the update before, which records when a tick was played
        // and not just how many there were.
        if (tick_->plays != ticks) tickUpdates.push_back(update);
        ticks = tick_->plays;
    }
    // Updates (counted from 1) and the number each shows.
    // clang-format off
    const struct {
        // After update n the countdown is 1200 - n, and the number is that divided by 120, rounded
        // down: update 120 leaves 1080 and shows 9, update 121 leaves 1079 and shows 8. The 0
        // lasts only 119 updates because update 1200 asks for GAME OVER.
        int first, last, number;
    } spans[] = {
        {1, 120, 9},    {121, 240, 8},  {241, 360, 7},   {361, 480, 6},    {481, 600, 5},
        {601, 720, 4},  {721, 840, 3},  {841, 960, 2},   {961, 1080, 1},   {1081, 1199, 0},
    };
    // clang-format on
    for (const auto& span : spans)
        for (int update = span.first; update <= span.last; ++update)
            ASSERT_EQ(shown[update - 1], span.number) << "update " << update;
    EXPECT_EQ(task->GetTaskState().requested, ContinueTask::kGameOver) << "1200 updates after the start";
    const std::vector<int> expectedTicks = {1, 121, 241, 361, 481, 601, 721, 841, 961, 1081, 1200};
    EXPECT_EQ(tickUpdates, expectedTicks) << "every new number, the first and GAME OVER's";
    EXPECT_EQ(accept_->plays, 0);
}

// The question is spelt right in every number it shows.
TEST_F(ContinueScreen, AsksToContinueWithTheNumberShown) {
    OutOfLives(GameContext::kNormalPlay);
    auto task = Task();
    EXPECT_EQ(task->GetQuestionText(), "CONTINUE? 9");
    while (task->GetShownNumber() > 0) Update(1u << scene::kShotButton);
    // The loop ends even if SHOT does nothing, since the countdown also drops by itself.
    EXPECT_EQ(task->GetQuestionText(), "CONTINUE? 0");
}

TEST_F(ContinueScreen, ShotSkipsTheRestOfTheNumberShown) {
    const struct {
        const char* what;
        int pressAt;         // the update that sees SHOT
        // SHOT moves the countdown to the end of the number shown: 9 * 120 = 1080 from the first
        // update, 5 * 120 = 600 from update 500. On the 0 there is no next number, so GAME OVER is
        // requested and the countdown reads 1200 again.
        int countdownAfter;  // after that update
        bool gameOver;
    } cases[] = {
        {"on the first update, still showing 9", 1, 1080, false},
        {"in the middle of 5", 500, 600, false},
        {"on the last 0: game over at once", 1150, 1200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t shot = 1u << scene::kShotButton;
        // OutOfLives makes update 1 itself, so a press in that update has to be handed to it.
        OutOfLives(GameContext::kNormalPlay, -1, c.pressAt == 1 ? shot : 0);
        auto task = Task();
        if (c.pressAt > 1) {
            while (task->GetCountdown() > 1200 - (c.pressAt - 1)) Update();
            // For pressAt 500 the loop above stops at a countdown of 701, after 499 updates, which
            // makes this the 500th.
            Update(shot);
        }
        EXPECT_EQ(task->GetCountdown(), c.countdownAfter);
        EXPECT_EQ(task->GetTaskState().requested == ContinueTask::kGameOver, c.gameOver);
        // After GAME OVER there is no next number to check.
        if (c.gameOver) continue;
        const int number = task->GetShownNumber();
        const int ticks = tick_->plays;
        Update();
        EXPECT_EQ(task->GetShownNumber(), number - 1) << "the next number at the next update";
        EXPECT_EQ(tick_->plays, ticks + 1);
    }
}

TEST_F(ContinueScreen, StartContinuesOnlyAfterTheLockAndWithACredit) {
    const struct {
        const char* what;
        int credits;
        // The lock covers updates 1 to 10, so the rows at 10 and 11 test both sides of its edge.
        int pressAt;
        bool continues;
    } cases[] = {
        {"in the last locked update", 3, 10, false},
        {"right after the lock", 3, 11, true},
        {"with the last credit", 1, 200, true},
        {"without a credit", 0, 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OutOfLives(GameContext::kNormalPlay, c.credits);
        auto task = Task();
        // Starts at 2 because update 1 has already run. For pressAt 11 it makes updates 2 to 10
        // and START falls in the 11th.
        for (int update = 2; update < c.pressAt; ++update) Update();
        Update(1u << scene::kStartButton);
        if (!c.continues) {
            EXPECT_EQ(task->GetResult(), ContinueTask::kNone);
            EXPECT_EQ(task->GetCountdown(), 1200 - c.pressAt) << "START is ignored and the countdown goes on";
            EXPECT_EQ(Context()->credits, c.credits);
            // An accepted continue pops the screen one update later, so the screen must still be
            // on top after this extra one.
            Update();
            EXPECT_EQ(stack_.Top(), Scene());
            continue;
        }
        EXPECT_EQ(task->GetResult(), ContinueTask::kContinue);
        // With START in update 11 the countdown stays at the 1190 left by update 10; an ignored
        // START in the same update would leave 1189.
        EXPECT_EQ(task->GetCountdown(), 1200 - (c.pressAt - 1)) << "no count in the accepting update";
        EXPECT_EQ(accept_->plays, 1);
        EXPECT_EQ(Context()->credits, c.credits - 1);
        EXPECT_EQ(Context()->player->continueCount, 1);
        EXPECT_FALSE(scene::play::IsReplaySavable(Context())) << "a continued game is not saved";
        // Kept so that the stage that was out can be compared with itself once the screen is gone.
        auto stage = Stage();
        const int frame = stage->GetStageContext()->frameCounter;
        Update();
        EXPECT_EQ(stack_.Top(), Game()) << "popped with the result";
        EXPECT_EQ(Scene()->GetResult(), ContinueSceneTask::kContinue);
        EXPECT_EQ(stage->GetStageContext()->stageState, game::StageContext::kPlaying) << "the stage takes the continue";
        Update();
        EXPECT_GT(stage->GetStageContext()->frameCounter, frame) << "and plays on";
        // The effect is shared by all cases, and the next accepted one again expects exactly one
        // play.
        accept_->plays = 0;
    }
}

TEST_F(ContinueScreen, TrainingShowsGameOverAtOnceAndGivesUpAfterTheFadeAndTheHold) {
    OutOfLives(GameContext::kTraining);
    auto task = Task();
    EXPECT_EQ(task->GetTaskState().current, ContinueTask::kGameOver) << "from the first update";
    // The update made inside OutOfLives counts as the first of the fade.
    int updates = 1;
    // The limit of 1000 ends the loop if the screen never gives up; the count below then fails.
    while (task->GetResult() == ContinueTask::kNone && updates < 1000) {
        Update(1u << scene::kStartButton);  // nothing to continue with
        ++updates;
    }
    EXPECT_EQ(updates, ContinueTask::kGameOverFadeFrames + ContinueTask::kGameOverHoldFrames);
    EXPECT_EQ(task->GetResult(), ContinueTask::kGiveUp);
    EXPECT_EQ(tick_->plays, 0) << "no countdown, no ticks";
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 10), 0) << "the training game ends";
}

TEST_F(ContinueScreen, InsertAddsACreditInDebugModeOnly) {
    // This test polls the real input managers itself, so the fixture's own button source is
    // switched off.
    input_ = nullptr;
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        app_.SetDebugMode(debug);
        OutOfLives(GameContext::kNormalPlay, 2);
        // Insert held over three frames from the fifth update on: one press.
        auto script = std::make_shared<platform::input::ScriptedInput>();
        script->HoldKey(4, 6, platform::input::key::kInsert);
        ASSERT_TRUE(
            qor::input::DirectInputManager::Create(nullptr, platform::input::CreateScriptedInputBackend(script)));
        // No buttons are assigned for the four players, so the Insert key reaches the screen only
        // as a raw key.
        const qor::input::KeyConfig none[4] = {};
        // Taken after the screen's first tick, so only later ticks count. Updates 2 to 10 all show
        // 9, so the countdown adds none and any tick comes from the credit.
        const int ticks = tick_->plays;
        for (int update = 2; update <= 10; ++update) {
            // The order matters: the keyboard is polled first, the input manager then works out
            // the new presses, and the screen reads them in Step.
            qor::input::DirectInputManager::GetInstance()->PollKeyboard();
            qor::input::InputManager::GetInstance()->StepInput(none);
            Step();
        }
        // Taken down in each round so that the next one can create the manager anew with its own
        // script.
        qor::input::DirectInputManager::Destroy();
        EXPECT_EQ(Context()->credits, debug ? 3 : 2);
        EXPECT_EQ(tick_->plays - ticks, debug ? 1 : 0) << "a tick with the credit";
    }
}

}  // namespace
