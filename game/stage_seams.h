#pragma once
#include <cstdint>
#include <memory>

#include "game/common/vector2.h"

namespace game {

class EnemyTask;
class EnemyBulletGenerator;

// The calls the enemies make into tasks that later work brings: one seam
// per kind of task. Each default does nothing (or answers a fixed value);
// the task that takes a seam over replaces it on the stage, and tests put
// their own in to see the calls.

// Bullets: the generators that fire an enemy's patterns, and the bullet
// manager's cancel countdown.
class BulletSeam {
public:
    virtual ~BulletSeam() = default;
    // A generator of pattern `pattern` (C1 row) for `enemy`, firing from model
    // node `node` with its angle taken from `baseAngle`; null when none starts.
    virtual std::unique_ptr<EnemyBulletGenerator> StartGenerator(EnemyTask& enemy, int32_t pattern, int32_t node,
                                                                 int32_t baseAngle);
    // The cancel countdown := max(its value, frames): every bullet vanishes
    // for that long.
    virtual void RaiseCancelCountdown(int32_t frames);
};

// The player ship: where it is, and the score.
class PlayerSeam {
public:
    virtual ~PlayerSeam() = default;
    // The ship's playfield position; (0, 72), where it starts, until it flies.
    virtual Vector2 GetPosition() const;
    virtual void AddScore(int64_t amount);
};

// Gems: the crystals a destroyed enemy scatters.
class GemSeam {
public:
    virtual ~GemSeam() = default;
    virtual void DropForEnemy(EnemyTask& enemy);
};

// Items an enemy's script drops.
class ItemSeam {
public:
    virtual ~ItemSeam() = default;
    virtual void SpawnItem(Vector2 position, int32_t kind);
};

// The seams a stage uses; each points at the no-op one until replaced. The
// seams are not owned: whoever puts one in keeps it alive for the stage.
struct StageSeams {
    StageSeams();
    BulletSeam* bullet;
    PlayerSeam* player;
    GemSeam* gem;
    ItemSeam* item;
};

}  // namespace game
