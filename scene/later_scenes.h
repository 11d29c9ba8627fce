#pragma once
#include <string>

#include "app/scene_task.h"

// The scenes whose screens come with later work. Each exists, is created by
// the scene manager and can be pushed, but shows nothing: it pops itself at
// its first check (leaving its default result), so a flow that opens it goes
// on instead of waiting under a screen that never ends.
namespace scene {

class PendingSceneTask : public SceneTask {
public:
    PendingSceneTask(const char* name, AppGame* game, bool popsAtOnce)
        : SceneTask(name, game), popsAtOnce_(popsAtOnce) {}

    void CheckSceneChange(SceneStack* stack) override;

private:
    bool popsAtOnce_;
};

namespace main_menu {
// What the hub reads once the menu has popped: the result and, with a
// debug stage, the stage chosen. Until the menu exists every player picks
// GAME, so START on the title begins a game.
class MainMenuSceneTask : public PendingSceneTask {
public:
    enum Result : int { kToTitle = 0, kGame = 1, kDebugStage = 8 };

    explicit MainMenuSceneTask(AppGame* game) : PendingSceneTask("MainMenuSceneTask", game, true) {}
    void OnPush(SceneStack*) override {
        result_ = kGame;
        chosenStage_ = 0;
    }
    int GetResult() const { return result_; }
    // The start stage with kDebugStage (1 to 5), else 0.
    int GetChosenStage() const { return chosenStage_; }

private:
    int result_ = kToTitle;
    int chosenStage_ = 0;
};
}  // namespace main_menu

namespace mode_select {
// Starts a new recorded game in the game scene's context and pops; the hub
// then pushes the game scene. The hub sets the start stage before the push
// (0: the first stage). Until the screen exists every game is NORMAL with
// the S-SHOT and bombs by hand.
class ModeSelectSceneTask : public PendingSceneTask {
public:
    explicit ModeSelectSceneTask(AppGame* game) : PendingSceneTask("ModeSelectSceneTask", game, true) {}
    void CheckSceneChange(SceneStack* stack) override;
    void OnPop(SceneStack*) override { startStage_ = 0; }

    void SetStartStage(int stage) { startStage_ = stage; }
    int GetStartStage() const { return startStage_; }

private:
    int startStage_ = 0;
};
}  // namespace mode_select

namespace game {
class PauseSceneTask : public PendingSceneTask {
public:
    explicit PauseSceneTask(AppGame* game) : PendingSceneTask("PauseSceneTask", game, true) {}
};

class ReplayMenuSceneTask : public PendingSceneTask {
public:
    explicit ReplayMenuSceneTask(AppGame* game) : PendingSceneTask("ReplayMenuSceneTask", game, true) {}
};
}  // namespace game

namespace replay_save {
class ReplaySaveSceneTask : public PendingSceneTask {
public:
    explicit ReplaySaveSceneTask(AppGame* game) : PendingSceneTask("ReplaySaveSceneTask", game, true) {}
};
}  // namespace replay_save

}  // namespace scene
