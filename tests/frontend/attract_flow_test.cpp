// The advertise hub: its table, and the attract loop and the way into a game
// through the real scenes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/param_table.h"
#include "engine/content/param_map.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "replay/replay_data.h"
#include "scene/advertise/advertise_scene_task.h"
#include "scene/main_menu/main_menu_scene_task.h"
#include "scene/mode_select/mode_select_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/ranking/ranking_scene_task.h"
#include "scene/screen_input.h"
#include "scene/title/title_scene_task.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/replay_fixture.h"
#include "tests/frontend/game_flow.h"

namespace {

using game::GameContext;
using scene::advertise::HubReading;
using scene::advertise::HubStep;
using scene::advertise::NextHubStep;
using scene::main_menu::MainMenuTask;

// ---------------------------------------------------------------- the table

TEST(HubTable, EachStateLeadsToItsSceneAndState) {
    using namespace scene;
    using namespace scene::advertise;
    // The reading is filled by position: the time-out flag first, then the main menu's result, the
    // game's result and the game's mode. {false, 0, 3, 1} is therefore a game in mode 1 that ended
    // with result 3, and {true} alone a plain time-out.
    struct Case {
        const char* what;
        int state;
        HubReading reading;
        int table;  // the table the hub holds
        // The scene id the hub must push, the state it must move to and the ranking table it must
        // hold afterwards.
        int push, next, tableAfter;
        bool demonstration, chosenStage;
    };
    const int kTitle = kTitleScene, kRanking = kRankingScene, kLogo = kLogoScene;
    // The ranking table changes in three ways here. Leaving an attract ranking (state 5) adds one,
    // by time-out or button; the end of a demonstration (state 7) without START sets it to 0; the
    // end of a game (state 10, result 0) sets it to the game's mode. Elsewhere it passes through,
    // so state 6 with table 1 still holds 1. Menu results 1 and 8 both lead to state 9, and the
    // flag for the chosen stage is what tells them apart.
    const Case cases[] = {
        {"loaded: the logo", 2, {}, 0, kLogo, 3, 0, false, false},
        {"logo: the title", 3, {}, 0, kTitle, 4, 0, false, false},
        {"title timed out: a demonstration", 4, {true}, 1, kGameScene, 7, 1, true, false},
        {"title left by a button: the main menu", 4, {false}, 0, kMainMenuScene, 8, 0, false, false},
        {"first ranking timed out: the second", 5, {true}, 0, kRanking, 5, 1, false, false},
        {"second ranking timed out: the logo", 5, {true}, 1, kLogo, 3, 2, false, false},
        {"a button on a ranking: the title, the table still moves on", 5, {false}, 0, kTitle, 4, 1, false, false},
        {"a game's ranking timed out: the logo", 6, {true}, 1, kLogo, 3, 1, false, false},
        {"a game's ranking left by a button: the title", 6, {false}, 1, kTitle, 4, 1, false, false},
        {"demonstration left with START: the title", 7, {false, 0, 1}, 1, kTitle, 4, 1, false, false},
        {"demonstration over: the NORMAL ranking", 7, {false, 0, 0}, 1, kRanking, 5, 0, false, false},
        {"GAME: mode select, its start stage left alone", 8, {false, 1}, 0, kModeSelectScene, 9, 0, false, false},
        {"a debug stage: mode select with that stage", 8, {false, 8}, 0, kModeSelectScene, 9, 0, false, true},
        {"back to the title", 8, {false, 0}, 0, kTitle, 4, 0, false, false},
        {"an unknown menu result: the title", 8, {false, 5}, 0, kTitle, 4, 0, false, false},
        {"mode select: the game", 9, {}, 0, kGameScene, 10, 0, false, false},
        {"game result 2: the main menu", 10, {false, 0, 2, 1}, 0, kMainMenuScene, 8, 0, false, false},
        {"game result 3: the title", 10, {false, 0, 3, 1}, 0, kTitle, 4, 0, false, false},
        {"a NORMAL game ended: its ranking", 10, {false, 0, 0, 0}, 1, kRanking, 6, 0, false, false},
        {"a RANKER game ended: its ranking", 10, {false, 0, 0, 1}, 0, kRanking, 6, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state, the reading and the table are all passed in, so the transitions can be
        // checked row by row without a scene or a stack.
        const HubStep step = NextHubStep(c.state, c.reading, c.table);
        EXPECT_EQ(step.push, c.push);
        EXPECT_EQ(step.next, c.next);
        EXPECT_EQ(step.rankingTable, c.tableAfter);
        EXPECT_EQ(step.startDemonstration, c.demonstration);
        EXPECT_EQ(step.passChosenStage, c.chosenStage);
        // Every state a step leads to waits for the scene it pushed.
        EXPECT_EQ(WaitedScene(step.next), step.push);
    }
}

// This is the clamp alone: -3 and 0 come out as 1, and 9 as 5. A parameter file with 0 or 9
// behaves differently, as AttractCount shows: such a value is not taken and three stages are
// played.
TEST(HubTable, DemonstrationCountStaysWithinTheFiveStages) {
    const int cases[][2] = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {5, 5}, {9, 5}};
    for (const auto& c : cases) EXPECT_EQ(scene::advertise::DemonstrationCount(c[0]), c[1]) << c[0];
}

// ---------------------------------------------------------------- the flow

// The hub at the bottom of the stack, with the stage files and the
// demonstration entries in the content, stepped frame by frame.
class Attract : public frontend_fixtures::GameFlow {
protected:
    // The fixture is constructed before SetUp is called, so both flags are already set when
    // GameFlow::SetUp runs.
    Attract() {
        withSaves_ = true;  // the screens build their fades only with a sound manager
        // With no base scene the hub is the lowest entry, which is why tests can read stack_.At(1)
        // as the scene it pushed and can empty the stack completely.
        withBase_ = false;
    }
    void SetUp() override {
        GameFlow::SetUp();
        // The lambda ignores the player number and reads held_ when it is called, so a test
        // changes the buttons just by writing the field before a Step.
        input_ = [this](int) { return held_; };
        AddAllStages();
    }
    // Binds the parameters with these rows over the defaults.
    void Params(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
        // The tests call this before PushHub, so the rows are bound before the hub makes its first
        // check.
        for (const auto& [key, value] : rows) params_.SetValue(key, value);
        app_.BindParams(&params_, nullptr, nullptr);
    }
    // krv_000K.rep: a NORMAL replay of stage K whose score names it.
    void AddDemonstration(int k) {
        using namespace fixtures;
        ReplayHeaderFields header;
        // The index goes up by two for each stage: stage 3 gets 6, and the recording of stage 4 in
        // the replay request test gets 8.
        header.progressIndex = 2 * k;
        // Stage 3 scores 1003. A test that finds this score in the game's replay knows which entry
        // was loaded, independently of the stage the game started at.
        header.score = 1000u + static_cast<uint64_t>(k);
        ReplayStageFields stage;
        stage.stage = k;
        stage.input = std::vector<uint8_t>(50, 0x80);
        const std::vector<uint8_t> file = Concat({ReplayChunk("REP ", ReplayHeaderBytes(header)),
                                                  ReplayChunk("REPS", ReplayStagePayload(stage)), ReplayEndChunk()});
        char name[32];
        // The number is padded to four digits, so k = 2 gives krv_0002.rep. Even the longest int
        // needs only 20 characters with the terminator.
        std::snprintf(name, sizeof name, "krv_%04d.rep", k);
        // Add the entries before PushHub: the loading scene comes first above the hub, and the
        // demonstrations are loaded there.
        content_->AddContent(nullptr, qor::content::ContentType::kBinData, name, fixtures::MakeBinData(file));
    }
    void PushHub() { stack_.Push(Hub()); }

    scene::advertise::AdvertiseSceneTask* Hub() { return manager_->GetAdvertiseScene(); }
    scene::ranking::RankingSceneTask* Ranking() { return manager_->GetRankingScene(); }
    GameContext* Context() { return Game()->GetGameContext(); }
    // Compares scene identity, so it is false while another scene, such as an overlay, lies above
    // the one asked for.
    bool Top(int id) { return stack_.Top() == manager_->GetScene(id); }
    bool DemonstrationStacked() {
        // Both halves are needed. An ordinary game is on the stack too, and the play kind alone
        // does not say that the game is stacked. Contains is used instead of Top because the game
        // scene pushes an overlay of its own.
        return stack_.Contains(Game()) && Context()->playKind == GameContext::kDemonstration;
    }
    // One press and release of a button of player 0.
    void Press(int button) {
        // The button number becomes a bit of the mask. The second Step, with nothing held, lets
        // the next call count as a new press, which the menu answers given one after another
        // depend on.
        held_ = 1u << button;
        Step();
        held_ = 0;
        Step();
    }
    // From the title or the rankings on: the next demonstration's stage, and
    // the score that names its entry (0 when it has none).
    std::pair<int, uint64_t> NextDemonstration() {
        // RunUntil gives a negative number when the limit passes first. ASSERT_GE cannot be used
        // in a function that returns a value, so after a failure the lines below still run and
        // return whatever the context holds.
        EXPECT_GE(RunUntil([&] { return DemonstrationStacked(); }, 8000), 0);
        // A game without a recording, or a recording without a header, gives score 0, which no
        // entry from AddDemonstration has.
        const auto* header = Context()->replayData ? Context()->replayData->GetHeader() : nullptr;
        return {Context()->currentStage, header ? header->score : 0};
    }
    // Leaves a demonstration with START: back to the title.
    void LeaveDemonstration() {
        Press(scene::kStartButton);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_GE(RunUntil([&] { return Top(scene::kTitleScene); }), 0);
    }

    // BindParams gets the address of this map, so it is a member that lasts as long as the test
    // and not a local of Params.
    game::ParamMap params_;
    uint32_t held_ = 0;
};

TEST_F(Attract, StartUpShowsTheLogoThenTheTitle) {
    PushHub();
    Step();
    EXPECT_TRUE(Top(scene::kNowLoadingScene)) << "loading the demonstrations first";
    ASSERT_GE(RunUntil([&] { return Top(scene::kLogoScene); }), 0);
    // Without its jingle the logo leaves after its fade-in.
    ASSERT_GE(RunUntil([&] { return Top(scene::kTitleScene); }, 200), 0);
    // Being on top shows only what was pushed; the state shows that the hub now waits for the
    // title's outcome, a time-out or a button.
    EXPECT_EQ(Hub()->GetState(), scene::advertise::kWaitTitle);
}

TEST_F(Attract, TimeOutsCycleThroughTheDemonstrationsEachFromItsStage) {
    for (int k = 1; k <= 3; ++k) AddDemonstration(k);
    PushHub();
    // The fourth round expects stage 1 again, which proves the wrap after three stages, the count
    // in force when no parameter sets it.
    for (int expected : {1, 2, 3, 1}) {
        SCOPED_TRACE(expected);
        const auto [stage, score] = NextDemonstration();
        EXPECT_EQ(stage, expected);
        EXPECT_EQ(score, 1000u + static_cast<uint64_t>(expected));
        EXPECT_EQ(Hub()->GetState(), scene::advertise::kWaitDemonstration);
        // Going back to the title with START lets the next time-out start the following
        // demonstration without passing through the rankings.
        LeaveDemonstration();
    }
}

TEST_F(Attract, TheCounterSurvivesAPopOfTheHub) {
    for (int k = 1; k <= 3; ++k) AddDemonstration(k);
    PushHub();
    EXPECT_EQ(NextDemonstration().first, 1);
    while (stack_.GetCount() > 0) stack_.Pop();
    // Popping puts the state back to 0, so the hub starts over with loading and logo. The
    // demonstration counter is kept, and the next one therefore starts at stage 2 and not at stage
    // 1.
    EXPECT_EQ(Hub()->GetState(), 0);
    PushHub();
    EXPECT_EQ(NextDemonstration().first, 2);
}

TEST_F(Attract, ADemonstrationThatRunsOutShowsBothRankingsThenTheLogo) {
    // Forty frames replace the 3600 a demonstration counts down by default, so its end comes soon.
    Params({{u"PARAM_DEMO_PLAY_FRAMES_STAGE1", u"40"}, {u"PARAM_STAGE_DEMO_FRAMES", u"10"}});
    AddDemonstration(1);
    PushHub();
    NextDemonstration();
    ASSERT_GE(RunUntil([&] { return Top(scene::kRankingScene); }), 0);
    // The result can still be read after the game has left the top of the stack. It is what sends
    // the hub to the rankings; a START result would lead to the title.
    EXPECT_EQ(Game()->GetResult(), scene::play::GameSceneTask::kNormalEnd);
    EXPECT_EQ(Ranking()->GetTask()->GetTable(), 0) << "NORMAL first";
    // Both tables use the same ranking scene, so Top cannot tell them apart and the task's table
    // has to. The task is checked for null first because the scene is pushed afresh for the second
    // table.
    ASSERT_GE(RunUntil([&] { return Ranking()->GetTask() && Ranking()->GetTask()->GetTable() == 1; }), 0);
    EXPECT_TRUE(Top(scene::kRankingScene)) << "then RANKER, on the first one's time-out";
    ASSERT_GE(RunUntil([&] { return Top(scene::kLogoScene); }), 0);
    // Each ranking left adds one: 0, then 1, then 2. The 2 stands for both shown, and the next
    // demonstration that runs out sets it back to 0.
    EXPECT_EQ(Hub()->GetRankingTable(), 2);
}

TEST_F(Attract, AButtonOnTheFirstRankingReturnsToTheTitleAndTheNextDemonstrationStartsAtNormalAgain) {
    Params({{u"PARAM_DEMO_PLAY_FRAMES_STAGE1", u"40"},
            {u"PARAM_DEMO_PLAY_FRAMES_STAGE2", u"40"},
            {u"PARAM_STAGE_DEMO_FRAMES", u"10"}});
    AddDemonstration(1);
    AddDemonstration(2);
    PushHub();
    NextDemonstration();
    ASSERT_GE(RunUntil([&] { return Top(scene::kRankingScene); }), 0);
    // Press holds the button for a single frame and does not repeat it, so the test first waits
    // until the ranking's task reports state 1.
    ASSERT_GE(RunUntil([&] { return Ranking()->GetTask()->GetTaskState().current == 1; }), 0);
    Press(scene::kShotButton);
    ASSERT_GE(RunUntil([&] { return Top(scene::kTitleScene); }), 0);
    EXPECT_EQ(Hub()->GetRankingTable(), 1) << "the table moved on all the same";
    EXPECT_EQ(NextDemonstration().first, 2);
    ASSERT_GE(RunUntil([&] { return Top(scene::kRankingScene); }), 0);
    // The 1 left behind by the button press does not carry over: the end of the second
    // demonstration sets the table to 0 before the ranking is pushed.
    EXPECT_EQ(Ranking()->GetTask()->GetTable(), 0);
}

// PARAM_DEMO_PLAY_STAGES and the stages its demonstrations start at.
struct CountCase {
    const char16_t* param;
    // The length also sets how many demonstrations the test runs: {1, 2, 1} means three, the last
    // one showing the wrap.
    std::vector<int> stages;
};

class AttractCount : public Attract, public ::testing::WithParamInterface<CountCase> {};

TEST_P(AttractCount, CountsOutsideOneToFiveAreNotTaken) {
    Params({{u"PARAM_DEMO_PLAY_STAGES", GetParam().param}});
    // All five entries exist, so a 9 cut down to 5 would play stage 4 in the fourth round and
    // fail. With only three entries that round would find no recording and end in a ranking.
    for (int k = 1; k <= 5; ++k) AddDemonstration(k);
    PushHub();
    std::vector<int> seen;
    for (size_t i = 0; i < GetParam().stages.size(); ++i) {
        seen.push_back(NextDemonstration().first);
        LeaveDemonstration();
    }
    EXPECT_EQ(seen, GetParam().stages);
}

// 0 and 9 fall back to three stages, while 2 wraps after the second, which shows that a value
// within the range is used. The name function is there because gtest accepts only letters, digits
// and underscores in test names.
INSTANTIATE_TEST_SUITE_P(Params, AttractCount,
                         ::testing::Values(CountCase{u"0", {1, 2, 3, 1}}, CountCase{u"9", {1, 2, 3, 1}},
                                           CountCase{u"2", {1, 2, 1}}),
                         [](const auto& test) { return "DemoPlayStages" + fixtures::SpeltCaseName(test.param.param); });

TEST_F(Attract, AMissingDemonstrationGoesOnToTheNormalRanking) {
    AddDemonstration(1);
    PushHub();
    NextDemonstration();
    LeaveDemonstration();
    // No krv_0002.rep: the second time-out shows the ranking, not a game.
    ASSERT_GE(RunUntil([&] { return Top(scene::kRankingScene) || stack_.Contains(Game()); }, 3000), 0);
    // The wait above also stops at a stacked game, so a game started without a recording fails
    // here at once and does not use up the 3000 frames.
    EXPECT_TRUE(Top(scene::kRankingScene));
    EXPECT_EQ(Hub()->GetState(), scene::advertise::kWaitAttractRanking);
    EXPECT_EQ(Ranking()->GetTask()->GetTable(), 0);
    // The counter moves on for a stage without an entry as well: one for stage 1, one for the
    // missing stage 2. Otherwise the hub would stay stuck on the gap.
    EXPECT_EQ(Hub()->GetDemonstrationCounter(), 2) << "the next time-out tries the third";
}

TEST_F(Attract, StartOnTheTitleBeginsANormalGameAtStageOneThroughTheMenuAndModeSelect) {
    PushHub();
    // The title must be on top and its task in state 1 before START is pressed, because the press
    // lasts one frame and is not repeated.
    ASSERT_GE(RunUntil([&] {
                  return Top(scene::kTitleScene) && manager_->GetTitleScene()->GetTask() &&
                         manager_->GetTitleScene()->GetTask()->GetTaskState().current == 1;
              }),
              0);
    Press(scene::kStartButton);
    // GAME on the main menu once it has faded in.
    auto* menu = manager_->GetMainMenuScene();
    ASSERT_GE(RunUntil(
                  [&] {
                      return Top(scene::kMainMenuScene) && menu->GetTask() &&
                             menu->GetTask()->GetTaskState().current == MainMenuTask::kShowing;
                  },
                  200),
              0);
    Press(12);
    // NORMAL, S-SHOT and bombs by hand (the second answer) once mode select asks.
    auto* select = manager_->GetModeSelectScene();
    // Turns the wait into a bool so that each step can stop the test with ASSERT_TRUE. The task is
    // tested for null first, as mode select may not have been pushed yet.
    const auto asking = [&](int question) {
        return RunUntil([&] { return select->GetTask() && select->GetTask()->GetQuestion() == question; }, 200) >= 0;
    };
    ASSERT_TRUE(asking(1));
    Press(12);
    ASSERT_TRUE(asking(2));
    Press(12);
    ASSERT_TRUE(asking(3));
    // Button 1 moves from the first answer to the second and button 12 takes it. The first two
    // questions are answered with 12 alone, which gives mode 0 and player type 0 below.
    Press(1);
    Press(12);
    ASSERT_GE(RunUntil([&] { return stack_.Contains(Game()); }, 200), 0);
    // This flag decides between the two ways out of the title: had it been set, the hub would have
    // started a demonstration instead of the main menu.
    EXPECT_FALSE(manager_->GetTitleScene()->IsTimedOut());
    EXPECT_EQ(Hub()->GetState(), scene::advertise::kWaitGame);
    EXPECT_EQ(Context()->playKind, GameContext::kNormalPlay);
    EXPECT_EQ(Context()->currentStage, 1);
    EXPECT_EQ(Context()->mode, 0);
    EXPECT_EQ(Context()->playerType, 0);
    EXPECT_FALSE(Context()->autoBomb);
    EXPECT_EQ(manager_->GetModeSelectScene()->GetStartStage(), 0) << "cleared when it popped";
}

TEST_F(Attract, AGameOverShowsTheRankingOfItsMode) {
    PushHub();
    // The arguments are the play kind, the mode, the player type and the start stage. Mode 1 is
    // what makes the hub choose table 1 at the end.
    ASSERT_TRUE(Hub()->RequestNewGame(GameContext::kNormalPlay, 1, 0, 2));
    ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
    ASSERT_GE(LoseTheGameAtTheContinue(), 0);
    // A game given up without a continue offers to save its replay first, and the ranking appears
    // only after that screen is left.
    ASSERT_GE(LeaveTheReplaySave(), 0);
    ASSERT_GE(RunUntil([&] { return Top(scene::kRankingScene); }, 200), 0);
    EXPECT_EQ(Hub()->GetState(), scene::advertise::kWaitGameRanking);
    EXPECT_EQ(Ranking()->GetTask()->GetTable(), 1) << "RANKER";
    // Unlike an attract ranking, one shown after a game is not followed by the other table.
    ASSERT_GE(RunUntil([&] { return Top(scene::kLogoScene); }, 1000), 0) << "its time-out leads to the logo";
}

TEST_F(Attract, AGameRequestIsTakenAtTheFirstCheckInPlaceOfTheLogo) {
    // The request is made before the hub is on the stack and has to survive the push.
    ASSERT_TRUE(Hub()->RequestNewGame(GameContext::kNormalPlay, 1, 1, 3));
    PushHub();
    Step();
    // Right above the hub, under the overlay the game scene pushes for its stage.
    EXPECT_EQ(stack_.At(1), Game()) << "pushed at the first check, with no logo or title before it";
    EXPECT_EQ(Hub()->GetState(), scene::advertise::kWaitGame);
    EXPECT_EQ(Context()->currentStage, 3);
    EXPECT_EQ(Context()->mode, 1);
    EXPECT_EQ(Context()->playerType, 1);
    // The hub already waits for a game here, so the request is turned down and the running game's
    // mode, player type and stage stay as they are.
    EXPECT_FALSE(Hub()->RequestNewGame(GameContext::kNormalPlay, 0, 0, 1)) << "too late for a second one";
}

TEST_F(Attract, AReplayRequestPlaysFromItsFirstRecordedStage) {
    using namespace fixtures;
    ReplayStageFields stage;
    stage.stage = 4;
    stage.input = {0x80, 0x80};
    ReplayHeaderFields header;
    header.progressIndex = 8;
    const auto bytes = Concat({ReplayChunk("REP ", ReplayHeaderBytes(header)),
                               ReplayChunk("REPS", ReplayStagePayload(stage)), ReplayEndChunk()});
    auto replay = std::make_shared<replay::ReplayData>(*MakeBinData(bytes));
    // A default-constructed replay has no header. Its refusal leaves no request behind, so the
    // valid one after it is still accepted.
    EXPECT_FALSE(Hub()->RequestReplay(GameContext::kReplayPlayback, std::make_shared<replay::ReplayData>()))
        << "a replay without a header cannot play";
    ASSERT_TRUE(Hub()->RequestReplay(GameContext::kReplayPlayback, replay));
    PushHub();
    Step();
    EXPECT_EQ(stack_.At(1), Game());
    EXPECT_EQ(Context()->playKind, GameContext::kReplayPlayback);
    // The request names no stage: the 4 comes from the only stage chunk in the recording.
    EXPECT_EQ(Context()->currentStage, 4);
}

}  // namespace
