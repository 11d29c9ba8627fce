#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/common/float_rect.h"
#include "game/common/node_list.h"
#include "game/common/vector2.h"
#include "game/game_base_task.h"

namespace qor::graphics {
class SpriteBatch;
class Texture2D;
}  // namespace qor::graphics

namespace game {

// One way the ship fires: where the shot starts, how it flies and what it
// does on a hit. Each counts against a slot, so a volley only replaces the
// shots of its own slot that have left.
struct PlayerShotPattern {
    static constexpr float kSpeed = 34.0f;

    int32_t slot = 0;
    int32_t spriteGroup = 0;  // 0..2: the sprite rectangle
    int32_t damage = 0;
    float radius = 0.0f;
    int32_t maxAlive = 6;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    int32_t angle = 0;  // 16-bit angle, 0 straight up; also the sprite's turn

    // The velocity follows the angle: 34 pixels a frame along it.
    static PlayerShotPattern Make(int32_t slot, int32_t group, int32_t damage, float radius, float offsetX,
                                  float offsetY, int32_t angle);
};

// The patterns of a shot type (0 S-SHOT, 1 W-SHOT), damage from the rows
// the caller reads; any other type has none and never fires.
std::vector<PlayerShotPattern> PlayerShotPatternsFor(int32_t playerType,
                                                     const std::function<int32_t(int32_t row)>& readParam);

// One element of the shot pool.
struct PlayerShot : NodeListHook {
    const PlayerShotPattern* pattern = nullptr;
    float x = 0.0f;
    float y = 0.0f;
};

// The ship's ordinary shots: a fixed pool, the patterns of its type, the
// fire timer and the per-slot limits. The ship drives it (Fire each frame,
// Draw from its own pass); the collision manager takes hit shots back.
class PlayerShotManagerTask : public GameBaseTask {
public:
    static constexpr int32_t kPoolSize = 256;
    static constexpr int32_t kVolleySound = 9;
    // Shots outside the playfield grown by 32 on every side are dropped.
    static constexpr FloatRect kKeepArea{-272.0f, 24.0f, 272.0f, 672.0f};

    PlayerShotManagerTask(AppGame* game, StageTask* stage, int32_t playerType);
    ~PlayerShotManagerTask() override;

    void Start() override;
    void HashState(StateHasher& h) const override;

    // Once a frame: the fire timer, maybe a volley, then every shot moves.
    // True while the timer still runs.
    bool Fire(bool rapidPressed, bool shotHeld, Vector2 ship, bool canFire);
    // One shot of each pattern whose slot has room; true when any spawned.
    bool SpawnShots();
    void DrawShots();
    void DrawSprites(qor::graphics::SpriteBatch& batch) const;

    // A shot that hit: back to the front of the free list, its slot freed.
    void Release(PlayerShot& shot);

    NodeList<PlayerShot>& GetActive() { return active_; }
    const NodeList<PlayerShot>& GetActive() const { return active_; }
    const NodeList<PlayerShot>& GetFreeList() const { return free_; }
    const std::vector<PlayerShotPattern>& GetPatterns() const { return patterns_; }
    const std::vector<int32_t>& GetSlotCounters() const { return slotCounters_; }
    int32_t GetFireTimer() const { return fireTimer_; }
    int32_t GetFrameCounter() const { return frameCounter_; }
    const PlayerShot& GetPoolShot(int32_t i) const { return pool_[static_cast<size_t>(i)]; }

    // The sheet rectangle of a sprite group (x, y, width, height); group 0
    // for any other.
    static void SpriteRect(int32_t group, float* x, float* y, float* w, float* h);

private:
    int32_t frameCounter_ = -1;
    int32_t fireTimer_ = 0;
    Vector2 ship_;
    bool canFire_ = false;
    std::vector<PlayerShotPattern> patterns_;
    std::vector<int32_t> slotCounters_;
    // Allocated once; the lists thread through it.
    std::vector<PlayerShot> pool_;
    NodeList<PlayerShot> free_;
    NodeList<PlayerShot> active_;
    std::shared_ptr<qor::graphics::Texture2D> texture_;
};

}  // namespace game
