#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "game/bullet/bullet_node.h"
#include "game/common/float_rect.h"
#include "game/common/node_list.h"
#include "game/common/node_pool.h"
#include "game/common/vector2.h"
#include "game/draw_keys.h"
#include "game/game_base_task.h"
#include "game/stage_task.h"

namespace qor::graphics {
class SpriteBatch;
class Texture2D;
}  // namespace qor::graphics

namespace game {

class EnemyManagerTask;

// Every enemy bullet of the stage, in a pool with one list per type. The
// generators spawn into it; each frame it moves the bullets after the
// enemies, applies what the owner's table entry says (gold, cancel, half
// speed) and hands back the nodes of bullets that are gone. The collision
// manager reads the lists and their radii directly.
class BulletManagerTask : public GameBaseTask, public ActiveCountSource {
public:
    static constexpr int32_t kTypeCount = 16;
    // A vanishing bullet's type: 17 for types 0..7, 18 for 8..15.
    static constexpr int32_t kVanishLow = 17;
    static constexpr int32_t kVanishHigh = 18;
    static constexpr int32_t kVanishFrames = 8;
    static constexpr int32_t kFirstHighType = 8;
    // Allocated whole at construction, at the size Pool::SizeFor gives.
    using Pool = NodePool<BulletNode, kTypeCount>;
    static constexpr int kDrawKey = draw_key::kBullets;
    static constexpr int kHitShapeKey = draw_key::kHitShapes;
    // Bullets stay in play within 32 of the playfield's sides and its top,
    // and down to 24 above its bottom.
    static constexpr FloatRect kKeepArea{-272.0f, 24.0f, 272.0f, 672.0f};

    BulletManagerTask(AppGame* game, StageTask* stage, int32_t poolSize);
    ~BulletManagerTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;
    void HashState(StateHasher& h) const override;

    // The bullets' key draws them, the hit shapes' key their circles.
    void OnDraw(int key);
    // All bullets in one sprite pass of the application's batch, in the
    // profile section "BulletManagerTask::Draw".
    void Draw();
    // The pass itself, into any batch: Begin, a sprite per bullet in list
    // order (a new pass after every batch-full), End.
    void DrawSprites(qor::graphics::SpriteBatch& batch) const;
    // The circles of the bullets that are not vanishing, while the stage's
    // display is on.
    void DrawHitShapes();

    // A bullet of `owner` (enemy table index) at a playfield position. False
    // for a type outside 0..15, a position outside the spawn area or an
    // exhausted pool; true without a bullet while the no-fire countdown runs.
    bool Spawn(const BulletSpawnDesc& desc, int32_t owner, Vector2 position);
    // The cancel countdown := max(its value, frames): every bullet on the
    // field starts to vanish for that many updates.
    void ExtendCancel(int32_t frames);

    int32_t GetActiveCount() const override { return pool_.ActiveCount(); }
    int32_t GetPeakCount() const { return pool_.PeakCount(); }
    int32_t GetCancelCountdown() const { return cancelCountdown_; }
    // Nothing raises it, so it stays 0; Spawn and Update still honour it.
    int32_t GetNoFireCountdown() const { return noFireCountdown_; }
    int32_t GetPoolSize() const { return pool_.Size(); }
    const FloatRect& GetSpawnArea() const { return spawnArea_; }
    // Lists and radii by type 0..15 (the caller keeps to that range).
    NodeList<BulletNode>& GetList(int32_t type) { return pool_.List(type); }
    const NodeList<BulletNode>& GetList(int32_t type) const { return pool_.List(type); }
    float GetRadius(int32_t type) const { return radii_[static_cast<size_t>(type)]; }
    const NodeList<BulletNode>& GetFreeList() const { return pool_.FreeList(); }
    // A bullet of `list` that hit the ship: back to the front of the free
    // list. Nothing for a bullet that is not on `list`.
    void Remove(NodeList<BulletNode>& list, BulletNode& b) {
        if (list.Contains(b)) Release(b);
    }
    const qor::graphics::Texture2D* GetTexture() const { return texture_.get(); }

    static bool IsVanishing(const BulletNode& b) { return b.type == kVanishLow || b.type == kVanishHigh; }
    // Starts the bullet's vanish: types below 8 fade as 17, the rest as 18.
    static void StartVanish(BulletNode& b) {
        b.age = 0;
        b.type = b.type < kFirstHighType ? kVanishLow : kVanishHigh;
    }

    // How a bullet is drawn: its rectangle of the sheet, the point of it
    // placed on the bullet, and its turn in radians.
    struct Sprite {
        float x, y, width, height;
        float originX, originY;
        float rotation;
    };
    static Sprite SpriteOf(const BulletNode& b);

private:
    void Release(BulletNode& b);

    std::shared_ptr<qor::graphics::Texture2D> texture_;
    Pool pool_;
    FloatRect spawnArea_;
    int32_t cancelCountdown_ = 0;
    int32_t noFireCountdown_ = 0;
    std::array<float, kTypeCount> radii_{};
};

}  // namespace game
