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

namespace game {
class PauseSceneTask : public PendingSceneTask {
public:
    explicit PauseSceneTask(AppGame* game) : PendingSceneTask("PauseSceneTask", game, true) {}
};

// Result 1 continue, 2 give up. Until the screen exists every player
// gives up, so a game over ends the game.
class ContinueSceneTask : public PendingSceneTask {
public:
    enum Result : int { kContinue = 1, kGiveUp = 2 };
    explicit ContinueSceneTask(AppGame* game) : PendingSceneTask("ContinueSceneTask", game, true) {}
    int GetResult() const { return result_; }

private:
    int result_ = kGiveUp;
};

class ReplayMenuSceneTask : public PendingSceneTask {
public:
    explicit ReplayMenuSceneTask(AppGame* game) : PendingSceneTask("ReplayMenuSceneTask", game, true) {}
};
}  // namespace game

namespace ending {
class EndingSceneTask : public PendingSceneTask {
public:
    explicit EndingSceneTask(AppGame* game) : PendingSceneTask("EndingSceneTask", game, true) {}
};
}  // namespace ending

namespace name_entry {
class NameEntrySceneTask : public PendingSceneTask {
public:
    explicit NameEntrySceneTask(AppGame* game) : PendingSceneTask("NameEntrySceneTask", game, true) {}
    // Until the screen exists nobody types a name: the game goes past the
    // entry, and the rankings and the settings' name stay as they are.
    bool TakesNames() const { return false; }
    const std::u16string& GetEnteredName() const { return name_; }

private:
    std::u16string name_;
};
}  // namespace name_entry

namespace replay_save {
class ReplaySaveSceneTask : public PendingSceneTask {
public:
    explicit ReplaySaveSceneTask(AppGame* game) : PendingSceneTask("ReplaySaveSceneTask", game, true) {}
};

class ReplayNameSceneTask : public PendingSceneTask {
public:
    explicit ReplayNameSceneTask(AppGame* game) : PendingSceneTask("ReplayNameSceneTask", game, true) {}
};
}  // namespace replay_save

}  // namespace scene
