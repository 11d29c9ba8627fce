#pragma once
#include <cstdint>

#include "game/game_base_task.h"

namespace game {

class EnemySetManagerTask;

// Plays the stage's timeline: each frame it starts every enemy set whose
// start frame has come, in timeline order. Sets must be listed in order of
// start frame: one that is late when its turn comes blocks it and the rest.
class StagePlayerTask : public GameBaseTask {
public:
    StagePlayerTask(AppGame* game, StageTask* stage);

    void Update(qor::GameTime* time) override;
    void HashState(StateHasher& h) const override;

    // A new set for the marker at word `marker` of the timeline, under the
    // set manager (nothing without one).
    void StartEnemySet(EnemySetManagerTask* manager, int32_t marker);

    int32_t GetFrameCounter() const { return frameCounter_; }
    int32_t GetCursor() const { return cursor_; }
    // A timeline whose words run out, or whose sets hold an operation that
    // is not one, stops where that was found: no set after it starts.
    bool IsStopped() const { return stopped_; }

private:
    int32_t frameCounter_ = -1;
    int32_t cursor_ = 0;
    bool stopped_ = false;
};

}  // namespace game
