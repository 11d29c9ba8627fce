// The screens of the attract loop: the push-start prompt, the title, the
// logo with its jingle, the rankings and their rows, and the test scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_kit/push_start_task.h"
#include "app/sound_manager.h"
#include "engine/audio/static_buffer.h"
#include "scene/advertise/advertise_scene_task.h"
#include "scene/logo/logo_scene_task.h"
#include "scene/ranking/ranking_row.h"
#include "scene/ranking/ranking_scene_task.h"
#include "scene/screen_input.h"
#include "scene/test/test_scene_task.h"
#include "scene/title/title_scene_task.h"
#include "tests/fixtures/sound_fixtures.h"
#include "tests/frontend/game_flow.h"

namespace {

// ---------------------------------------------------------------- prompt

TEST(PushStartTask, LightsThirtyUpdatesAfterItIsShownThenThirtyOfEverySixty) {
    AppGame app;
    auto prompt = app.GetTaskManager()->GetRootTask()->AddChild(new PushStartTask(&app, 1));
    qor::GameTime t;
    // Had these hidden updates counted, the prompt would be 40 into its cycle of 60 when shown,
    // and the pattern below would start lit.
    for (int i = 0; i < 100; ++i) prompt->Update(&t);
    EXPECT_FALSE(prompt->IsLit()) << "a hidden prompt neither lights nor counts";
    prompt->SetVisible(true);
    std::string pattern;
    for (int update = 1; update <= 150; ++update) {
        prompt->Update(&t);
        pattern += prompt->IsLit() ? '#' : '.';
    }
    // Updates 1..30 dark, 31..60 lit, 61..90 dark, ...
    const std::string expected = std::string(30, '.') + std::string(30, '#') + std::string(30, '.') +
                                 std::string(30, '#') + std::string(30, '.');
    EXPECT_EQ(pattern, expected);
    prompt->SetVisible(false);
    EXPECT_FALSE(prompt->IsLit());
    app.GetTaskManager()->ResetRoot(&app);
}

// ---------------------------------------------------------------- screens

// A screen scene pushed over a bottom scene, with the sound manager that
// makes the screens build their fades, and player 0's buttons held as set.
class Screen : public frontend_fixtures::GameFlow {
protected:
    // gtest constructs the fixture before it calls SetUp, so the flag is in place when the base
    // class's SetUp runs.
    Screen() { withSaves_ = true; }
    void SetUp() override {
        GameFlow::SetUp();
        // The lambda reads held_ anew at each call, so a test changes the buttons by writing the
        // member before a Step. It ignores the player index.
        input_ = [this](int) { return held_; };
    }
    template <class Task>
    int StateOf(const std::shared_ptr<Task>& task) {
        // A missing task gives -1, which equals none of the states the tests wait for. `current`
        // lags behind `requested`: a change asked for in one update shows here one Step later.
        return task ? task->GetTaskState().current : -1;
    }
    // Steps until `done`; the frames it took, -1 past the bound.
    int Frames(const std::function<bool()>& done, int bound = 5000) { return RunUntil(done, bound); }
    // Steps while the task's requested state is `state`; how many.
    template <class Task>
    int UpdatesWhileRequested(const std::shared_ptr<Task>& task, int state, int bound = 5000) {
        // Counts up to and including the step in which the task asks for another state. A task
        // that stays put gives `bound`, not -1.
        int n = 0;
        while (n < bound && task->GetTaskState().requested == state) {
            Step();
            ++n;
        }
        return n;
    }
    // Steps with the button held on one step, then released.
    void Press(int button) {
        held_ = 1u << button;
        Step();
        held_ = 0;
    }

    uint32_t held_ = 0;
};

TEST_F(Screen, TitleTimesOutExactly900UpdatesAfterItsFadeIn) {
    auto* title = manager_->GetTitleScene();
    stack_.Push(title);
    auto task = title->GetTask();
    auto prompt = task->GetPushStart();
    ASSERT_TRUE(prompt);
    EXPECT_GE(Frames([&] { return StateOf(task) == 1; }), 60) << "the fade-in";
    EXPECT_TRUE(prompt->IsVisible()) << "shown as the fade-in ends";
    // Waiting for `current` to become 1 has already used up the first update of that state. The
    // helper counts 899 more, the last of which requests state 2: 1 + 899 = 900.
    EXPECT_EQ(1 + UpdatesWhileRequested(task, 1), 900) << "the one that has run and the rest";
    Step();
    EXPECT_EQ(StateOf(task), 2);
    EXPECT_FALSE(prompt->IsVisible()) << "hidden as the fade-out starts";
    ASSERT_GE(Frames([&] { return !stack_.Contains(title); }), 60);
    // The scene object outlives its stay on the stack, so how it ended can still be asked
    // afterwards.
    EXPECT_TRUE(title->IsTimedOut());
}

TEST_F(Screen, TitleButtonsAgainstTheCountdown) {
    struct Case {
        const char* what;
        int pressUpdate;  // the update of state 1 (1..900) that sees the press; 0: during the fade-in
        int button;
        int shownUpdates;
        // The time-out wins over a press in the same update: START in update 900 still ends as
        // timed out, SHOT in update 899 does not.
        bool timedOut;
    } cases[] = {
        {"START on the first shown update", 1, scene::kStartButton, 1, false},
        {"SHOT one update before the end", 899, scene::kShotButton, 899, false},
        {"START in the update the countdown reaches 0", 900, scene::kStartButton, 900, true},
        {"START during the fade-in does nothing", 0, scene::kStartButton, 900, true},
    };
    auto* title = manager_->GetTitleScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stack_.Push(title);
        auto task = title->GetTask();
        int shown = 0;
        // Two fades of 60 or so updates and the 900 between them come to a little over 1020, so
        // the bound of 3000 is reached only when the title is stuck.
        for (int n = 0; n < 3000 && stack_.Contains(title); ++n) {
            // The next update runs state 1 when it is the state requested.
            const bool inShown = task->GetTaskState().requested == 1;
            // shown + 1 is the number of the update about to run: for pressUpdate 899 the button
            // goes down while shown is 898. For 0 it goes down on the second step, well inside the
            // fade-in.
            const bool press = c.pressUpdate == 0 ? n == 1 : inShown && shown + 1 == c.pressUpdate;
            held_ = press ? 1u << c.button : 0;
            Step();
            // inShown was taken before the step because the step may itself request state 2;
            // asking afterwards would lose the update that leaves the screen.
            if (inShown) ++shown;
        }
        held_ = 0;
        EXPECT_FALSE(stack_.Contains(title));
        EXPECT_EQ(shown, c.shownUpdates);
        EXPECT_EQ(title->IsTimedOut(), c.timedOut);
    }
}

// The logo with a jingle of two seconds on the manual audio clock.
class Logo : public Screen {
protected:
    void Jingle() {
        auto wave = fixtures::MakeWave16(2, 44100, fixtures::Pattern16(2 * 44100, 2));
        auto buffer = std::make_shared<qor::audio::StaticBuffer>(false, qor::audio::kCategoryMusic, wave);
        // A failed ASSERT leaves only this helper, and the calling test runs on without the
        // jingle.
        ASSERT_TRUE(app_.GetSoundManager()->RegisterByName("tolv.ogg", buffer));
    }
    // Frames until the logo fades out, the audio clock running with the game
    // when `audio` is set; -1 when it stays.
    int FramesToFadeOut(bool audio, int bound) {
        auto* logo = manager_->GetLogoScene();
        stack_.Push(logo);
        auto task = logo->GetTask();
        // The state is looked at before stepping, so the result is the number of steps run since
        // the push, fade-in included.
        for (int n = 0; n < bound; ++n) {
            if (StateOf(task) >= 2) return n;
            // 44100 / 60 = 735, so 120 calls play through the 88200 frames of the jingle. Mixing
            // comes first so that the update sees the clock already moved on.
            if (audio) device_.Mix(735);  // one frame of sound
            Step();
        }
        return -1;
    }

    fixtures::ManualSoundDevice device_;
};

TEST_F(Logo, WithoutItsJingleItLeavesRightAfterItsFadeIn) {
    auto* logo = manager_->GetLogoScene();
    stack_.Push(logo);
    auto task = logo->GetTask();
    EXPECT_FALSE(task->HasJingle());
    // This waits on `requested`, not `current`, so state 1 has not run yet and the count below
    // needs no added 1.
    ASSERT_GE(Frames([&] { return task->GetTaskState().requested == 1; }), 60);
    EXPECT_EQ(UpdatesWhileRequested(task, 1), 1) << "a missing jingle counts as ended";
    ASSERT_GE(Frames([&] { return !stack_.Contains(logo); }), 60);
}

TEST_F(Logo, TheJinglesEndOnTheAudioClockLeavesIt) {
    Jingle();
    const int frames = FramesToFadeOut(true, 500);
    EXPECT_TRUE(manager_->GetLogoScene()->GetTask()->HasJingle());
    // Two seconds of sound are 120 frames; the cue sees its end at the next update.
    EXPECT_GE(frames, 120);
    // The count includes the fade-in, so the jingle has to start with the screen: started after a
    // fade-in of 60 frames, it could not end before frame 180.
    EXPECT_LE(frames, 124);
}

TEST_F(Logo, WhileTheJinglePlaysOnlyShotOrStartLeave) {
    Jingle();
    EXPECT_EQ(FramesToFadeOut(false, 600), -1) << "no audio clock, no end";
    for (int button : {scene::kShotButton, scene::kStartButton}) {
        SCOPED_TRACE(button);
        auto* logo = manager_->GetLogoScene();
        // The first button finds the logo still stacked from the wait above. That press closes it,
        // so the second button needs a new push and has to sit through the fade-in again.
        if (!stack_.Contains(logo)) {
            stack_.Push(logo);
            ASSERT_GE(Frames([&] { return StateOf(logo->GetTask()) == 1; }), 0);
        }
        auto task = logo->GetTask();
        Press(button);
        // The step inside Press only requests the fade-out; this one makes state 2 current.
        Step();
        EXPECT_EQ(StateOf(task), 2);
        ASSERT_GE(Frames([&] { return !stack_.Contains(logo); }), 60);
    }
}

// ---------------------------------------------------------------- rankings

TEST_F(Screen, RankingTimesOutAfter600FramesWithTheCountdownOn) {
    auto* ranking = manager_->GetRankingScene();
    // Table 1 differs from the reset value 0, which lets the checks below tell the option the task
    // took from the one the scene has gone back to.
    ranking->SetTable(1);
    stack_.Push(ranking);
    EXPECT_EQ(ranking->GetTable(), 0) << "each push takes the options and resets them";
    EXPECT_TRUE(ranking->IsCountdownEnabled());
    auto task = ranking->GetTask();
    EXPECT_EQ(task->GetTable(), 1);
    ASSERT_GE(Frames([&] { return StateOf(task) == 1; }), 60);
    EXPECT_TRUE(task->GetPushStart()->IsVisible());
    // The wait has used the first update here too, so 599 more are counted.
    EXPECT_EQ(1 + UpdatesWhileRequested(task, 1), 600);
    ASSERT_GE(Frames([&] { return !stack_.Contains(ranking); }), 60);
    EXPECT_TRUE(ranking->IsTimedOut());
}

TEST_F(Screen, RankingWithoutCountdownWaitsForADecidePressAndIgnoresOneDuringTheFadeIn) {
    auto* ranking = manager_->GetRankingScene();
    ranking->SetCountdownEnabled(false);
    stack_.Push(ranking);
    auto task = ranking->GetTask();
    // With this step the press falls on the second update of the fade-in, and it is released long
    // before state 1, so it cannot carry over.
    Step();
    Press(scene::kShotButton);
    ASSERT_EQ(StateOf(task), 0) << "still fading in";
    ASSERT_GE(Frames([&] { return StateOf(task) == 1; }), 0);
    // 2000 steps are more than three times the 600 that end the screen with its countdown on.
    EXPECT_EQ(Frames([&] { return StateOf(task) != 1; }, 2000), -1) << "no time-out";
    Press(scene::kStartButton);
    Step();
    EXPECT_EQ(StateOf(task), 2);
    ASSERT_GE(Frames([&] { return !stack_.Contains(ranking); }), 60);
    EXPECT_FALSE(ranking->IsTimedOut());
}

TEST_F(Screen, RankingRowsStandAt112Plus96PerRow) {
    auto* ranking = manager_->GetRankingScene();
    stack_.Push(ranking);
    // The rows stand at y 112, 208, 304, 400 and 496. They are read straight after the push,
    // before any Step.
    const auto rows = ranking->GetTask()->LayoutRows();
    ASSERT_EQ(rows.size(), 5u);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows[row].panel.x, 51.0f);
        EXPECT_EQ(rows[row].panel.y, 112.0f + 96.0f * static_cast<float>(row));
        EXPECT_EQ(rows[row].color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(rows[0].name.text, u"TOLV") << "the default table's first row";
    EXPECT_EQ(rows[0].score.text, u"50000");
}

TEST(RankingRow, LaysOutEveryPartAndBoundsItsIndices) {
    using scene::ranking::LayoutRankingRow;
    struct Case {
        const char* what;
        int rank, progress, playerType;
        int64_t score;
        float alpha;
        // An index outside its labels leaves out just that part, and the rest of the row is still
        // laid out. Ranks run from 0 to 4, progress from 0 to 12 and player types from 0 to 1; the
        // score has no such bound, and -7 prints as it is.
        const char16_t* rankText;  // null: not drawn
        const char16_t* score16;
        const char16_t* progressText;
        const char16_t* shotText;
        // Alpha is held to 0..1 and its product with 255 is cut, not rounded: 0.5 gives 127.5 and
        // so 0x7F, while 2.0 gives 0xFF. NaN has to come out as 0, since converting it to an
        // integer is undefined in C++.
        uint32_t alphaByte;
    } cases[] = {
        {"an empty row", 0, 0, 0, 0, 1.0f, u"1st", u"0", u"None", u"S-Shot", 0xFF},
        {"a score above 2^32 prints whole", 4, 12, 1, 123456789012345ll, 1.0f, u"5th", u"123456789012345", u"All Clear",
         u"W-Shot", 0xFF},
        {"the largest score", 1, 5, 0, std::numeric_limits<int64_t>::max(), 1.0f, u"2nd", u"9223372036854775807",
         u"Stage2", u"S-Shot", 0xFF},
        {"indices past the labels", 5, 13, 2, -7, 0.5f, nullptr, u"-7", nullptr, nullptr, 0x7F},
        {"indices below them", -1, -1, -1, 1, 2.0f, nullptr, u"1", nullptr, nullptr, 0xFF},
        {"a negative alpha", 2, 1, 0, 5, -1.0f, u"3rd", u"5", u"How To Play", u"S-Shot", 0x00},
        {"no alpha at all", 3, 2, 1, 5, std::nanf(""), u"4th", u"5", u"Stage1", u"W-Shot", 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto row = LayoutRankingRow(c.rank, u"ACE", c.score, c.progress, c.playerType, c.alpha, 10, 20);
        EXPECT_EQ(row.color, (c.alphaByte << 24) | 0xFFFFFFu);
        EXPECT_EQ(row.panel.x, 10.0f + 51.0f);
        EXPECT_EQ(row.panel.y, 20.0f);
        // ASSERT rather than EXPECT, because the text comparison that follows must not run against
        // a null label.
        ASSERT_EQ(row.rank.has_value(), c.rankText != nullptr);
        if (row.rank) {
            EXPECT_EQ(row.rank->text, c.rankText);
            EXPECT_TRUE(row.rank->large);
            // Positions include the origin 10, 20 passed above: the rank stands 80 to the right
            // and 12 down, the score 320 to the right and 68 down.
            EXPECT_EQ(row.rank->at.x, 90.0f);
            EXPECT_EQ(row.rank->at.y, 32.0f);
        }
        EXPECT_EQ(row.name.text, u"ACE");
        EXPECT_EQ(row.name.at.x, 170.0f);
        EXPECT_EQ(row.score.text, c.score16);
        EXPECT_EQ(row.score.at.x, 330.0f);
        EXPECT_EQ(row.score.at.y, 88.0f);
        EXPECT_EQ(row.score.flags, qor::graphics::kTextRight | qor::graphics::kTextBottom);
        ASSERT_EQ(row.progress.has_value(), c.progressText != nullptr);
        if (row.progress) {
            EXPECT_EQ(row.progress->text, c.progressText);
        }
        ASSERT_EQ(row.shot.has_value(), c.shotText != nullptr);
        if (row.shot) {
            EXPECT_EQ(row.shot->text, c.shotText);
            EXPECT_EQ(row.shot->at.x, 106.0f);
        }
    }
}

// ---------------------------------------------------------------- test scene

TEST_F(Screen, TestSceneHandsOverToTheAdvertiseSceneOnlyWhenItIsNotStackedYet) {
    auto* test = manager_->GetScene(scene::kTestScene);
    auto* advertise = manager_->GetAdvertiseScene();
    for (bool below : {true, false}) {
        SCOPED_TRACE(below);
        while (stack_.Top() != base_.get()) stack_.Pop();
        if (below) stack_.Push(advertise);
        stack_.Push(test);
        auto* scene = static_cast<scene::test::TestSceneTask*>(test);
        // test.pac is not built: the screen shows all the same.
        ASSERT_GE(Frames([&] { return StateOf(scene->GetTask()) == 1; }), 60);
        Press(scene::kShotButton);
        ASSERT_GE(Frames([&] { return !stack_.Contains(test); }), 60);
        // The advertise scene once, over the bottom scene (it has gone on to
        // push its own first scene).
        EXPECT_EQ(stack_.At(1), advertise);
        // When the advertise scene was already below, a second push of it would show up here; when
        // it was not, a missing push would fail the check on place 1.
        EXPECT_NE(stack_.At(2), advertise);
    }
}

}  // namespace
