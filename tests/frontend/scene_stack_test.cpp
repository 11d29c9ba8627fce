/*
 * Checks the scene stack with probe scenes that log their calls, then the real scene manager and
 * the loading scene on top of it. Scenes change only through a stack's pushes and pops: the change
 * loop asks scenes to check, their actions alter the stack, and it repeats until nothing changes
 * or a limit is reached. The probes share one log, so the order of calls across scenes can be
 * compared as a single list. The later tests run that loop before each task update, the order in
 * which a frame goes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "app/scene_kit/scene_stack.h"
#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/task_state.h"
#include "scene/now_loading/now_loading_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/scene_manager_task.h"

namespace {

using scene::SceneStack;
using scene::SceneTask;

// A scene whose check runs a given action and which logs its calls.
class ProbeScene : public SceneTask {
public:
    ProbeScene(AppGame* game, std::string name, std::vector<std::string>* log, bool suspendBelow = true)
        : SceneTask("ProbeScene", game), name_(std::move(name)), log_(log) {
        SetSuspendBelow(suspendBelow);
    }
    // Logs before it runs the action, so whatever the action pushes or pops appears after its own
    // check in the log.
    void CheckSceneChange(SceneStack* stack) override {
        log_->push_back(name_ + ".check");
        if (onCheck) onCheck(stack);
    }
    void OnPush(SceneStack*) override { log_->push_back(name_ + ".push"); }
    void OnPop(SceneStack*) override { log_->push_back(name_ + ".pop"); }

    std::function<void(SceneStack*)> onCheck;
    // Stands for a game's outcome: the scene sets it before it pops itself, and the scene below
    // reads it.
    int result = 0;

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class SceneStackTest : public ::testing::Test {
protected:
    // The scene joins the task tree of the app, and `keep_` holds a reference as well, because the
    // tests and the stack work with plain pointers.
    ProbeScene* Make(const std::string& name, bool suspendBelow = true) {
        auto root = app_.GetTaskManager()->GetRootTask();
        auto s = root->AddChild(new ProbeScene(&app_, name, &log_, suspendBelow));
        keep_.push_back(s);
        return s.get();
    }
    // Active and Frozen each ask for three flags to agree, so they are not opposites: a scene with
    // only some of them switched satisfies neither.
    static bool Active(const SceneTask* s) { return s->IsUpdateEnabled() && s->IsDrawEnabled() && !s->IsSuspended(); }
    static bool Frozen(const SceneTask* s) { return !s->IsUpdateEnabled() && !s->IsDrawEnabled() && s->IsSuspended(); }

    AppGame app_;
    SceneStack stack_;
    std::vector<std::string> log_;
    std::vector<std::shared_ptr<SceneTask>> keep_;
};

TEST_F(SceneStackTest, ScenesStartHiddenAndGetDrawKeysByDepth) {
    ProbeScene* a = Make("a");
    ProbeScene* b = Make("b");
    EXPECT_FALSE(a->IsUpdateEnabled());
    EXPECT_FALSE(a->IsDrawEnabled());

    stack_.Push(a);
    // The key grows by 1000 with each scene: an empty stack stands at 1000, the first scene gets
    // 2000 and the second 3000.
    EXPECT_EQ(a->GetBaseDrawKey(), 2000);
    stack_.Push(b);
    EXPECT_EQ(b->GetBaseDrawKey(), 3000);
    EXPECT_TRUE(Frozen(a));
    EXPECT_TRUE(Active(b));

    stack_.Pop();
    EXPECT_TRUE(Active(a));
    EXPECT_EQ(stack_.Top(), a);
    stack_.Push(b);
    EXPECT_EQ(b->GetBaseDrawKey(), 3000) << "a scene pushed after a pop gets the popped scene's key";
    EXPECT_EQ(log_, (std::vector<std::string>{"a.push", "b.push", "b.pop", "b.push"}));
}

TEST_F(SceneStackTest, AnOverlayThatDoesNotSuspendLeavesTheScenesBelowRunning) {
    ProbeScene* game = Make("game");
    ProbeScene* loading = Make("loading", false);
    ProbeScene* pause = Make("pause");
    stack_.Push(game);
    stack_.Push(loading);
    EXPECT_TRUE(Active(game));
    EXPECT_TRUE(Active(loading));
    // With the overlay gone, the next scene is pushed straight onto the game and does suspend it.
    stack_.Pop();
    stack_.Push(pause);
    EXPECT_TRUE(Frozen(game));
    EXPECT_TRUE(Active(pause));
}

TEST_F(SceneStackTest, EmptyAndNullCasesChangeNothing) {
    stack_.Pop();
    EXPECT_EQ(stack_.Top(), nullptr);
    stack_.Push(nullptr);
    EXPECT_EQ(stack_.GetCount(), 0);
    ProbeScene* a = Make("a");
    stack_.Push(a);
    EXPECT_EQ(stack_.At(0), a);
    EXPECT_EQ(stack_.At(1), nullptr);
    EXPECT_EQ(stack_.At(-1), nullptr);
    stack_.Clear();
    EXPECT_EQ(stack_.GetCount(), 0);
    EXPECT_EQ(stack_.GetCurrentDrawKey(), 1000);
    // Clear drops the scenes without calling OnPop or changing their flags, so the log still holds
    // nothing but the push.
    EXPECT_TRUE(Active(a)) << "Clear tells no scene";
    EXPECT_EQ(log_, (std::vector<std::string>{"a.push"}));
}

TEST_F(SceneStackTest, AChainOfPopsAndPushesSettlesWithinOneLoop) {
    ProbeScene* flow = Make("flow");
    ProbeScene* game = Make("game");
    ProbeScene* menu = Make("menu");
    ProbeScene* brief = Make("brief");
    stack_.Push(flow);
    stack_.Push(game);
    game->onCheck = [&](SceneStack* s) {
        game->result = 2;
        s->Pop();
    };
    flow->onCheck = [&](SceneStack* s) {
        // The test for `menu` keeps this from firing again: without it, the action would push
        // another menu if the flow were asked once more.
        if (s->Top() == flow && game->result == 2 && !s->Contains(menu)) {
            // A scene pushed and popped at once is no longer contained.
            s->Push(brief);
            s->Pop();
            EXPECT_FALSE(s->Contains(brief));
            s->Push(menu);
        }
    };
    // Drops the pushes made while setting up, so that the list below starts with the loop's first
    // check.
    log_.clear();
    EXPECT_TRUE(scene::RunSceneChangeLoop(&stack_));
    EXPECT_EQ(stack_.Top(), menu);
    EXPECT_EQ(menu->GetBaseDrawKey(), 3000);
    // The game pops itself, which brings the flow on top to be asked in the same loop. There is no
    // brief.check, as that scene was gone before the loop could ask it. The menu's check changes
    // nothing, and that ends the loop.
    EXPECT_EQ(log_, (std::vector<std::string>{"game.check", "game.pop", "flow.check", "brief.push", "brief.pop",
                                              "menu.push", "menu.check"}));
}

TEST_F(SceneStackTest, AFlowThatNeverSettlesIsCutOffInsteadOfHangingTheFrame) {
    ProbeScene* a = Make("a");
    ProbeScene* b = Make("b");
    stack_.Push(a);
    // Each push is answered by a pop, so the stack never comes to rest. The loop has to give up by
    // its limit and report false.
    a->onCheck = [&](SceneStack* s) { s->Push(b); };
    b->onCheck = [&](SceneStack* s) { s->Pop(); };
    EXPECT_FALSE(scene::RunSceneChangeLoop(&stack_));
    EXPECT_LE(log_.size(), 4u * scene::kMaxSceneChangesPerStep);
}

TEST(TaskState, ARequestTakesEffectAtTheNextAdvanceAndFramesSaturate) {
    scene::TaskState s;
    EXPECT_EQ(s.frames, -1);
    s.Advance();
    EXPECT_EQ(s.current, 0);
    EXPECT_TRUE(s.IsFirstFrame());
    s.requested = 3;
    EXPECT_EQ(s.current, 0) << "no change before the next Advance";
    s.Advance();
    EXPECT_EQ(s.current, 3);
    EXPECT_EQ(s.frames, 0);
    s.Advance();
    EXPECT_EQ(s.frames, 1);
    // The first Advance reaches INT_MAX and the second must stay there; adding one more would
    // overflow a signed int.
    s.frames = INT_MAX - 1;
    s.Advance();
    s.Advance();
    EXPECT_EQ(s.frames, INT_MAX);
}

TEST(SceneManager, CreatesTheSeventeenScenesInOrderAndPushesTheSetUpSceneFirst) {
    AppGame app;
    scene::InstallScenes(&app);  // no stack before Initialize: nothing is pushed
    auto manager = scene::GetSceneManager(&app);
    ASSERT_TRUE(manager);
    const char* names[] = {"NowLoadingSceneTask", "SetupSceneTask",  "TestSceneTask",      "AdvertiseSceneTask",
                           "LogoSceneTask",       "TitleSceneTask",  "MainMenuSceneTask",  "RankingSceneTask",
                           "ModeSelectSceneTask", "PauseSceneTask",  "ContinueSceneTask",  "ReplayMenuSceneTask",
                           "GameSceneTask",       "EndingSceneTask", "NameEntrySceneTask", "ReplaySaveSceneTask",
                           "ReplayNameSceneTask"};
    auto children = manager->GetChildren();
    ASSERT_EQ(children.size(), 17u);
    // Position among the children, index in GetScene and name must all agree, because scenes are
    // looked up by these index constants.
    for (int i = 0; i < scene::kSceneCount; ++i) {
        EXPECT_STREQ(children[i]->GetName(), names[i]);
        EXPECT_EQ(manager->GetScene(i), children[i].get());
        EXPECT_FALSE(children[i]->IsUpdateEnabled());
    }
    EXPECT_EQ(manager->GetScene(17), nullptr);
    EXPECT_EQ(static_cast<SceneTask*>(manager->GetGameScene()), manager->GetScene(scene::kGameScene));

    // The set-up scene goes first (key 2000), loads, then hands over to the
    // advertise scene at the same key.
    SceneStack stack;
    stack.Push(manager->GetScene(scene::kSetupScene));
    EXPECT_EQ(manager->GetScene(scene::kSetupScene)->GetBaseDrawKey(), 2000);
    qor::GameTime time;
    // The bound of 200 only keeps a set-up that never finishes from hanging the test; the
    // assertion after the loop then fails.
    for (int frame = 0; frame < 200 && stack.Top() != manager->GetScene(scene::kAdvertiseScene); ++frame) {
        scene::RunSceneChangeLoop(&stack);
        app.GetTaskManager()->Update(&time);
    }
    ASSERT_EQ(stack.Top(), manager->GetScene(scene::kAdvertiseScene));
    // One scene at key 2000 shows that the set-up scene was popped before its successor was
    // pushed, not covered by it.
    EXPECT_EQ(stack.GetCount(), 1);
    EXPECT_EQ(stack.Top()->GetBaseDrawKey(), 2000);
}

TEST(NowLoading, StaysAtLeastSixtyFramesAndCyclesItsText) {
    AppGame app;
    scene::InstallScenes(&app);
    auto manager = scene::GetSceneManager(&app);
    SceneStack stack;
    auto* loading = manager->GetNowLoadingScene();
    stack.Push(loading);
    ASSERT_TRUE(loading->GetTask());
    qor::GameTime time;
    int frames = 0;
    std::vector<std::u16string> texts;
    while (stack.Contains(loading) && frames < 1000) {
        scene::RunSceneChangeLoop(&stack);
        // The scene is popped inside the loop above, so this leaves before another update is made
        // or counted. `frames` is thus the number of updates the scene got while on the stack.
        if (!stack.Contains(loading)) break;
        app.GetTaskManager()->Update(&time);
        // Samples fall on frames 0, 16, 32 and 48, which gives four texts within the 60 frames.
        // The first has no dots and the fourth, from frame 48, has all three.
        if (frames % 16 == 0) texts.push_back(loading->GetTask()->GetText());
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], u"NOW LOADING   ");
    EXPECT_EQ(texts[3], u"NOW LOADING...");
    EXPECT_FALSE(scene::IsLoading(loading));
}

}  // namespace
