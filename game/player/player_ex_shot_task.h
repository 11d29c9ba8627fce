#pragma once
#include <cstdint>
#include <memory>

#include "game/common/hit_circle.h"
#include "game/common/vector2.h"
#include "game/draw_keys.h"
#include "game/game_base_task.h"

namespace qor::sa {
class SAModel;
class SAModelData;
}  // namespace qor::sa

namespace debug {
class HitShapeOverlay;
}

namespace game {

class EnemyTask;
class PlayerTask;

// The charged EX shot: launched 32 above the ship at the sword frame of the
// ship's EX sequence, it climbs a pixel faster every frame until it hits an
// enemy (the collision manager calls OnEnemyHit) or leaves the top. The
// ship drives it; it has no update of its own.
class PlayerExShotTask : public GameBaseTask {
public:
    static constexpr int32_t kCircleColour = 8;
    static constexpr int kSoundHit = 11;
    static constexpr float kTopY = 672.0f;

    PlayerExShotTask(AppGame* game, StageTask* stage, int32_t playerType);
    ~PlayerExShotTask() override;

    void Start() override;
    // The tree's own update stays the base's empty one.
    using GameBaseTask::Update;
    // The frame's step, called by the ship with its position after the
    // clamp.
    void Update(Vector2 ship);
    // The ship asks for a launch; taken by the next Update.
    void RequestFire() { fireRequest_ = 1; }
    // A hit stops the shot (sound 11); false for no enemy.
    bool OnEnemyHit(EnemyTask* enemy);
    // The circle, while the shot flies.
    void PushHitShape(debug::HitShapeOverlay& overlay) const;
    // Its model, in a sprite pass of its own, while it flies.
    void DrawModel();
    void HashState(StateHasher& h) const override;

    bool IsActive() const { return active_ != 0; }
    int32_t GetFrame() const { return frame_; }
    Vector2 GetPosition() const { return {x_, y_}; }
    const HitCircle& GetCircle() const { return circle_; }

private:
    int32_t playerType_ = 0;
    uint8_t fireRequest_ = 0;
    uint8_t active_ = 0;
    int32_t frame_ = 0;
    float x_ = 0.0f;
    float y_ = 0.0f;
    HitCircle circle_;
    std::unique_ptr<qor::sa::SAModel> model_;
};

// The one-shot launch flash of an EX shot ("eff000.sab" motion 0), over the
// ship; it leaves the tree once its motion has played once, or at once
// when the motion loops, is missing or has no frames.
class PlayerEffectTask : public AppGameTask {
public:
    static constexpr int kDrawKey = draw_key::kShip;

    PlayerEffectTask(AppGame* game, PlayerTask* player, std::shared_ptr<qor::sa::SAModelData> data);
    ~PlayerEffectTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;

private:
    PlayerTask* player_;
    std::shared_ptr<qor::sa::SAModelData> data_;
    std::unique_ptr<qor::sa::SAModel> model_;
    // Updates the flash has left: its motion's length, once.
    int32_t framesLeft_ = 0;
};

}  // namespace game
