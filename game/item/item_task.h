#pragma once
#include <cstdint>
#include <memory>

#include "game/common/float_rect.h"
#include "game/common/hit_circle.h"
#include "game/common/vector2.h"
#include "game/draw_keys.h"
#include "game/game_base_task.h"

namespace qor::graphics {
class Texture2D;
}

namespace game {

// What an item gives on pickup; the player's ApplyItem takes the same numbers.
enum ItemKind : int32_t { kItemPowerUp = 0, kItemBomb = 1, kItemLifeUp = 2 };

// A pick-up an enemy dropped, a child of the stage's item manager. The
// collision manager hands its kind to the player when its circle touches
// the ship, and removes it.
class ItemTask : public GameBaseTask {
public:
    static constexpr int32_t kDrawKey = draw_key::kItems;
    static constexpr int32_t kHitShapeKey = draw_key::kHitShapes;
    static constexpr int32_t kShapeColour = 12;

    ItemTask(const char* name, AppGame* game, StageTask* stage, int32_t kind, Vector2 position);
    ~ItemTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;
    void HashState(StateHasher& h) const override;

    virtual void Move() {}
    virtual void DrawSprite() {}
    virtual void Load() {}
    virtual void DrawHitShape();

    int32_t GetKind() const { return kind_; }
    int32_t GetAge() const { return age_; }
    Vector2 GetPosition() const { return position_; }
    Vector2 GetVelocity() const { return velocity_; }
    const HitCircle& GetShape() const { return shape_; }
    const std::shared_ptr<qor::graphics::Texture2D>& GetTexture() const { return texture_; }

protected:
    int32_t kind_;
    int32_t age_ = -1;
    Vector2 position_;
    Vector2 velocity_;
    HitCircle shape_;
    std::shared_ptr<qor::graphics::Texture2D> texture_;
};

// The bomb item: drifts at a fixed speed and turns away from the edges of
// the playfield while the stage plays; once the stage end has begun it flies
// off and leaves.
class BombItemTask : public ItemTask {
public:
    static constexpr float kRadius = 32.0f;
    static constexpr float kSpeed = 2.0f;
    // Half-open: x = 240 is outside, x = -240 inside.
    static constexpr FloatRect kBounceArea{-240.0f, 56.0f, 240.0f, 640.0f};
    static constexpr FloatRect kKeepArea{-272.0f, 24.0f, 272.0f, 672.0f};
    // Headings keep this far from both ends of a zone's range.
    static constexpr int32_t kRangeMargin = 2730;

    // The range [start, end) of 16-bit headings an item at `position` may take:
    // away from the edges it is near.
    struct HeadingRange {
        int32_t start;
        int32_t end;
    };
    static HeadingRange RangeAt(Vector2 position);
    // The heading for the angle draw `u` in [0, 1].
    static int32_t HeadingAngle(HeadingRange range, float u);
    // `speed` along a 16-bit heading (0 up, 16384 right), wrapped to a turn.
    static Vector2 HeadingVelocity(int32_t angle, float speed);

    BombItemTask(AppGame* game, StageTask* stage, Vector2 position);

    void Load() override;
    void Move() override;
    void DrawSprite() override;
    // A new velocity from two of the stage's draws.
    void PickHeading();

private:
    uint32_t Draw32();
    bool StageEndBegun() const;
};

// Life-up and power-up items stand still where they were dropped; they take
// no draws, so a stage's random sequence is the same with or without them.
// They share the bomb item's radius so the ship can reach them.
class StillItemTask : public ItemTask {
public:
    StillItemTask(const char* name, AppGame* game, StageTask* stage, int32_t kind, Vector2 position,
                  const char* textureName, float frameX);
    void Load() override;
    void DrawSprite() override;

private:
    const char* textureName_;
    float frameX_;
};

class LifeUpItemTask : public StillItemTask {
public:
    LifeUpItemTask(AppGame* game, StageTask* stage, Vector2 position);
};

class PowerUpItemTask : public StillItemTask {
public:
    PowerUpItemTask(AppGame* game, StageTask* stage, Vector2 position);
};

// Holds the stage's items as its children; nothing of its own to update or draw.
class ItemManagerTask : public GameBaseTask {
public:
    ItemManagerTask(AppGame* game, StageTask* stage) : GameBaseTask("ItemManagerTask", game, stage) {}
    // An item of `kind` at `position`, started at once; empty for an unknown kind.
    std::shared_ptr<ItemTask> SpawnItem(Vector2 position, int32_t kind);
    void HashState(StateHasher& h) const override;
};

}  // namespace game
