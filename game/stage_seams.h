#pragma once
#include <cstdint>

#include "game/common/vector2.h"

namespace game {

class EnemyTask;

// The calls the enemies make into tasks that later work brings: one seam
// per kind of task. Each default does nothing (or answers a fixed value);
// the task that takes a seam over replaces it on the stage, and tests put
// their own in to see the calls.

// The player ship: where it is, and the score.
class PlayerSeam {
public:
    virtual ~PlayerSeam() = default;
    // The ship's playfield position; (0, 72), where it starts, until it flies.
    virtual Vector2 GetPosition() const;
    // False while the ship is dying or out: gems stop homing on it.
    virtual bool IsAlive() const;
    virtual void AddScore(int64_t amount);
};

// The seams a stage uses; each points at the no-op one until replaced. The
// seams are not owned: whoever puts one in keeps it alive for the stage.
struct StageSeams {
    StageSeams();
    PlayerSeam* player;
};

}  // namespace game
