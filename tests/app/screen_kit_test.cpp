// The kit the front end's screens are built from: the screen task's phases
// and the scene that runs one task while it is stacked.
#include <gtest/gtest.h>

#include <string>

#include "app/app_game.h"
#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"
#include "engine/game_time.h"

namespace {

using scene::ScreenTask;

constexpr int kFadeFrames = 3;

// A screen that logs what the machine asks of it: S for a shown update, <
// as it is shown, > as its fade-out begins (with the fade still stopped), .
// as the fade-out ends and * as it is shown again.
class ProbeScreen : public ScreenTask {
public:
    struct Setup {
        Opening opening = Opening::kFadeIn;
        bool fades = true;
        int shownUpdates = 2;
        Next leave = Next::kFadeOut;
    };
    ProbeScreen(AppGame* game, Setup setup) : ScreenTask("ProbeScreen", game, setup.opening), setup_(setup) {}

    void Start() override {
        if (!setup_.fades) return;
        if (setup_.opening == Opening::kFadeIn)
            AddFades(1, kFadeFrames, 0xFF000000u, false);
        else
            AddFadeOut(1, kFadeFrames, 0xFF000000u);
    }
    void Again() {
        shown_ = 0;
        ShowAgain();
    }
    using ScreenTask::RequestFadeOut;

    std::string log;

private:
    Next UpdateShowing() override {
        log += 'S';
        return ++shown_ >= setup_.shownUpdates ? setup_.leave : Next::kStay;
    }
    void OnShown() override { log += '<'; }
    void OnFadeOut() override {
        auto fade = GetFadeOut();
        log += fade && fade->IsRunning() ? "!" : ">";
    }
    void OnFadedOut() override { log += '.'; }
    void OnShowAgain() override { log += '*'; }

    Setup setup_;
    int shown_ = 0;
};

class ScreenKit : public ::testing::Test {
protected:
    ~ScreenKit() override { app_.GetTaskManager()->ResetRoot(&app_); }
    std::shared_ptr<ProbeScreen> Add(ProbeScreen::Setup setup) {
        return app_.GetTaskManager()->GetRootTask()->AddChild(new ProbeScreen(&app_, setup));
    }
    // The phase of every update until the screen is done (bounded).
    std::string Run(ProbeScreen& screen) {
        std::string phases;
        for (int i = 0; i < 50; ++i) {
            app_.GetTaskManager()->GetRootTask()->UpdateChildren(&time_);
            phases += static_cast<char>('0' + screen.GetTaskState().current);
            if (screen.IsDone()) break;
        }
        return phases;
    }

    AppGame app_;
    qor::GameTime time_;
};

TEST_F(ScreenKit, EachPhaseTakesEffectAtTheNextUpdate) {
    using Opening = ScreenTask::Opening;
    using Next = ScreenTask::Next;
    const struct {
        const char* what;
        ProbeScreen::Setup setup;
        const char* phases;  // 0 fading in, 1 shown, 2 fading out, 3 done
        const char* log;
    } cases[] = {
        // Each fade: its frames and the update that sees it end.
        {"fade in, two shown updates, fade out", {}, "00001122223", "<SS>."},
        {"missing fades count as finished", {.fades = false}, "01123", "<SS>."},
        {"shown from the first update", {.opening = Opening::kShown}, "1122223", "SS>."},
        {"done at once, no fade-out", {.opening = Opening::kShown, .leave = Next::kDone}, "113", "SS"},
        {"one shown update", {.shownUpdates = 1}, "0000122223", "<S>."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = Add(c.setup);
        EXPECT_EQ(Run(*screen), c.phases);
        EXPECT_EQ(screen->log, c.log);
    }
}

TEST_F(ScreenKit, ShownAgainItFadesInAndOutAgainFromTheStart) {
    auto screen = Add({});
    ASSERT_EQ(Run(*screen), "00001122223");
    screen->Again();
    EXPECT_TRUE(screen->IsDone()) << "until the next update";
    EXPECT_EQ(Run(*screen), "00001122223");
    EXPECT_EQ(screen->log, "<SS>.*<SS>.");
}

TEST_F(ScreenKit, AFadeOutAskedForFromOutsideLeavesAtTheNextUpdate) {
    auto screen = Add({.opening = ScreenTask::Opening::kShown, .shownUpdates = 100});
    app_.GetTaskManager()->GetRootTask()->UpdateChildren(&time_);
    EXPECT_FALSE(screen->IsLeaving());
    screen->RequestFadeOut();
    EXPECT_TRUE(screen->IsLeaving()) << "at once";
    EXPECT_EQ(screen->GetTaskState().current, ScreenTask::kShowing);
    EXPECT_EQ(Run(*screen), "22223");
    EXPECT_EQ(screen->log, "S>.");
    EXPECT_TRUE(scene::IsTaskFinished(screen));
    EXPECT_TRUE(scene::IsTaskFinished(std::shared_ptr<ProbeScreen>()));
}

// A scene over the probe screen that logs what it reads as the task goes.
class ProbeScene : public scene::TaskScene<ProbeScreen> {
public:
    explicit ProbeScene(AppGame* game) : TaskScene("ProbeScene", game) {}
    int pushes = 0;
    std::string popped;

private:
    ProbeScreen* CreateTask() override {
        ++pushes;
        return new ProbeScreen(GetAppGame(), {.opening = ProbeScreen::Opening::kShown, .shownUpdates = 1});
    }
    void OnPopping(ProbeScreen* task) override { popped = task ? task->log : "(gone)"; }
};

TEST_F(ScreenKit, ATaskSceneRunsANewTaskEachPushAndPopsItselfOnceItIsDone) {
    auto probe = app_.GetTaskManager()->GetRootTask()->AddChild(new ProbeScene(&app_));
    scene::SceneStack stack;
    for (int push = 1; push <= 2; ++push) {
        SCOPED_TRACE(push);
        stack.Push(probe.get());
        auto task = probe->GetTask();
        ASSERT_TRUE(task);
        EXPECT_EQ(probe->pushes, push);
        EXPECT_EQ(probe->GetChildren().size(), 1u);
        int updates = 0;
        while (stack.Contains(probe.get()) && updates < 50) {
            app_.GetTaskManager()->GetRootTask()->UpdateChildren(&time_);
            scene::RunSceneChangeLoop(&stack);
            ++updates;
        }
        EXPECT_EQ(updates, 6) << "the shown update, the fade and its end, done";
        EXPECT_EQ(probe->popped, "S>.") << "read before the task goes";
        EXPECT_TRUE(probe->GetChildren().empty());
        EXPECT_FALSE(probe->GetTask());
    }
}

}  // namespace
