// Demonstrations in the game scene: the caption, the demo task that ends
// them, and what happens across a cleared stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/param_table.h"
#include "app/scene_kit/push_start_task.h"
#include "engine/content/param_map.h"
#include "game/demo_title_task.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "replay/replay_data.h"
#include "scene/play/game_scene_task.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/replay_fixture.h"
#include "tests/frontend/game_flow.h"

namespace {

using game::GameContext;
using scene::play::DemoTask;

// Starts demonstrations straight from the game scene, without the hub, on top of the fixture's
// base scene.
class Demonstration : public frontend_fixtures::GameFlow {
protected:
    void SetUp() override {
        GameFlow::SetUp();
        AddAllStages();
    }
    void Params(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
        // Calls add to the same map, so setting a key again, as the countdown loop at the end
        // does, is meant to replace its earlier value.
        for (const auto& [key, value] : rows) params_.SetValue(key, value);
        app_.BindParams(&params_, nullptr, nullptr);
    }
    // Looks at direct children only, not at their children. Objects derived from T count as well,
    // because the match is a dynamic_cast.
    template <class T>
    int CountChildren(const qor::GameTask& parent) {
        int n = 0;
        for (const auto& child : parent.GetChildren())
            if (dynamic_cast<const T*>(child.get())) ++n;
        return n;
    }

    // Bound to the app by address, so it has to outlive Params.
    game::ParamMap params_;
};

TEST_F(Demonstration, OnlyADemonstrationHasTheCaptionAsTheStagesLastChild) {
    const int kinds[] = {GameContext::kNormalPlay, GameContext::kDemonstration, GameContext::kTraining,
                         GameContext::kReplayPlayback};
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        StartGame(kind, 1);
        ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
        const auto& children = Stage()->GetChildren();
        ASSERT_FALSE(children.empty());
        const bool last = dynamic_cast<const game::DemoTitleTask*>(children.back().get()) != nullptr;
        EXPECT_EQ(last, kind == GameContext::kDemonstration);
        // The last child alone would not reveal a second caption earlier in the list; the count
        // does, and it also rules out a caption anywhere among the children of the other kinds.
        EXPECT_EQ(CountChildren<game::DemoTitleTask>(*Stage()), kind == GameContext::kDemonstration ? 1 : 0);
        while (stack_.Top() != base_.get()) stack_.Pop();
    }
}

TEST_F(Demonstration, TheCaptionsPromptNeverShows) {
    StartGame(GameContext::kDemonstration, 1);
    ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
    std::shared_ptr<game::DemoTitleTask> caption;
    for (const auto& child : Stage()->GetChildren())
        if (auto c = std::dynamic_pointer_cast<game::DemoTitleTask>(child)) caption = c;
    ASSERT_TRUE(caption);
    ASSERT_EQ(caption->GetChildren().size(), 1u);
    auto prompt = std::dynamic_pointer_cast<PushStartTask>(caption->GetChildren().front());
    ASSERT_TRUE(prompt);
    bool lit = false;
    for (int i = 0; i < 300; ++i) {
        Step();
        // Checked after every frame and remembered, since a prompt that blinks could be dark again
        // by the end of the 300 frames.
        lit = lit || prompt->IsLit();
    }
    EXPECT_FALSE(lit) << "nothing makes it visible";
}

TEST_F(Demonstration, AClearedStageHasOneDemoTaskWithItsOwnCountdown) {
    // Stage 1's countdown would run out while stage 2 plays.
    Params({{u"PARAM_DEMO_PLAY_FRAMES_STAGE1", u"700"},
            {u"PARAM_DEMO_PLAY_FRAMES_STAGE2", u"5000"},
            {u"PARAM_STAGE_END_WAIT_FRAMES", u"10"}});
    StartGame(GameContext::kDemonstration, 1);
    ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
    // Ends stage 1 directly, long before its countdown of 700 frames is used up.
    Stage()->BeginStageEnd();
    // Stage() can be null between two stages, so it is tested before its context is read.
    ASSERT_GE(RunUntil([&] { return Stage() && Stage()->GetStageContext()->stage == 2; }), 0);
    EXPECT_EQ(CountChildren<DemoTask>(*Game()), 1);
    auto demo = Game()->GetDemoTask();
    ASSERT_TRUE(demo);
    // Stage 2 starts at 5000, which leaves room for the frames already played, while a task
    // carried over from stage 1 could show 700 at most.
    EXPECT_GT(demo->GetCountdown(), 4000) << "stage 2's, not what was left of stage 1's";
    // 800 frames are more than the whole countdown of stage 1, so a leftover task would have acted
    // by now.
    for (int i = 0; i < 800; ++i) Step();
    EXPECT_EQ(demo->GetTaskState().current, DemoTask::kShowing) << "nothing fades stage 2 out";
    EXPECT_TRUE(stack_.Contains(Game()));
}

// A demonstration whose recording is shorter than its countdown ends with
// its recording, as if its countdown had run out (not left with START).
TEST_F(Demonstration, ADemonstrationEndsWithItsRecordedInput) {
    using namespace fixtures;
    auto replay = std::make_shared<replay::ReplayData>(*MakeBinData(
        Concat({ReplayChunk("REP ", ReplayHeaderBytes({})),
                ReplayChunk("REPS", ReplayStagePayload({.stage = 1, .input = std::vector<uint8_t>(30, 0)})),
                ReplayEndChunk()})));
    // Set up by hand because the recording has to be handed over before the scene is pushed.
    ASSERT_TRUE(scene::play::StartReplay(Game()->GetGameContext(), GameContext::kDemonstration, 1, replay));
    stack_.Push(Game());
    // The counter is below 0 until the stage plays its first frame.
    ASSERT_GE(RunUntil([&] { return Stage() && Stage()->GetStageContext()->frameCounter >= 0; }), 0);
    // The test keeps its own reference, since the game scene has left the stack by the time the
    // frame counter is read.
    auto stage = Stage();
    // The limit of 300 frames is far below the countdown, so only the end of the recording can
    // meet it.
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 300), 0) << "not the 3600 frames of its countdown";
    // Thirty recorded inputs cover frames 0 to 29.
    EXPECT_EQ(stage->GetStageContext()->frameCounter, 29);
    EXPECT_EQ(Game()->GetResult(), scene::play::GameSceneTask::kNormalEnd);
}

// A countdown of 0 or below is no value the game plays with: the file's is
// not taken, and the demonstration runs the built-in one.
TEST_F(Demonstration, ACountdownOfZeroOrLessIsNotTaken) {
    for (const char16_t* frames : {u"0", u"-30"}) {
        SCOPED_TRACE(std::string(frames, frames + 2));
        Params({{u"PARAM_DEMO_PLAY_FRAMES_STAGE1", frames}});
        StartGame(GameContext::kDemonstration, 1);
        ASSERT_TRUE(Game()->GetDemoTask());
        // Read with no Step after StartGame, so the full built-in value is still there.
        EXPECT_EQ(Game()->GetDemoTask()->GetCountdown(), 3600);
        while (stack_.Top() != base_.get()) stack_.Pop();
    }
}

}  // namespace
