#pragma once
#include "game/common/hit_circle.h"
#include "game/game_base_task.h"

namespace game {

class EnemyTask;
class PlayerTask;

// Whether two circles touch or overlap, single precision, in this order:
// out at once when either signed offset exceeds the sum of the radii, else
// a test of the squared distance. The early-out is signed, so the order of
// the two circles is part of the result at the rim; each call site keeps
// its own order.
inline bool CirclesIntersect(const HitCircle& a, const HitCircle& b) {
    const float r = a.radius + b.radius;
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    if (r < dx || r < dy) return false;
    return r * r >= dx * dx + dy * dy;
}

// Makes every contact of the stage happen once a frame, in a fixed order:
// enemies against the ship's shots, body and ground circle; then bullets
// against the ship; then gems; then items. It has no state of its own and
// runs right after the ship, so everything has moved this frame.
class CollisionManagerTask : public GameBaseTask {
public:
    // Enemy hit shape kinds (in the circle's colour slot).
    enum ShapeKind : int32_t { kBody = 1, kGroundSensor = 2, kArmour = 3, kArmourGroundSensor = 4 };

    CollisionManagerTask(AppGame* game, StageTask* stage) : GameBaseTask("CollisionManagerTask", game, stage) {}

    void Update(qor::GameTime* time) override;

    void CollideEnemies();
    void CollideBullets();
    // Gems touching the ship's normal circle are collected; those inside
    // the attraction circle start homing.
    void CollideGems();
    // Each item touching the ship's normal circle is applied and removed;
    // none while the ship is dying or out.
    void CollideItems();

private:
    PlayerTask* Player() const;
};

}  // namespace game
