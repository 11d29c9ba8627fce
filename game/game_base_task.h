#pragma once
#include "app/app_game_task.h"
#include "game/state_hash.h"

namespace game {

class StageTask;
class StateHasher;

// Base of every task below the stage task: reaches its siblings and the
// contexts through the stage task that owns it.
class GameBaseTask : public AppGameTask {
public:
    GameBaseTask(const char* name, AppGame* game, StageTask* stage) : AppGameTask(name, game), stage_(stage) {}

    StageTask* GetStageTask() const { return stage_; }
    // Reads of the stage's mode table (0 without a table or a stage).
    int32_t GetGameParam(int32_t row) const;
    float GetGameParamReal(int32_t row) const;
    // Adds what replays must reproduce of this task to the stage's per-frame
    // hash; a task without such state adds nothing.
    virtual void HashState(StateHasher&) const {}

private:
    StageTask* stage_;
};

// Raises the forced slowdown while bullets and gems crowd the screen.
class ForceDropManagerTask : public GameBaseTask {
public:
    ForceDropManagerTask(AppGame* game, StageTask* stage) : GameBaseTask("ForceDropManagerTask", game, stage) {}
    void Update(qor::GameTime*) override;
};

}  // namespace game
