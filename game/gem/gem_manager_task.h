#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "game/common/float_rect.h"
#include "game/common/node_list.h"
#include "game/common/node_pool.h"
#include "game/common/vector2.h"
#include "game/draw_keys.h"
#include "game/game_base_task.h"
#include "game/gem/gem.h"
#include "game/stage_task.h"

namespace qor::graphics {
class SpriteBatch;
class Texture2D;
}  // namespace qor::graphics

namespace game {

class EnemyTask;

// Every gem of the stage: crystals a destroyed enemy scatters and the gold
// its bullets turn into after a sword kill, in a pool with one list per
// type. Gems fall, or home on the ship once the collision manager has
// attracted them, and leave at the gem area's edge.
class GemManagerTask : public GameBaseTask, public ActiveCountSource {
public:
    static constexpr int32_t kTypeCount = 11;
    static constexpr int32_t kFirstGoldType = 3;
    // Allocated whole at construction, at the size Pool::SizeFor gives.
    using Pool = NodePool<Gem, kTypeCount>;
    static constexpr int32_t kMaxPoolSize = Pool::kMaxSize;
    static constexpr int kDrawKey = draw_key::kGems;
    static constexpr int kHitShapeKey = draw_key::kHitShapes;

    GemManagerTask(AppGame* game, StageTask* stage, int32_t poolSize);
    ~GemManagerTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;
    void HashState(StateHasher& h) const override;

    // The frame's step of every gem, with where the ship is and whether it
    // is alive (dying or out lets every gem go).
    void Step(Vector2 player, bool playerAlive);
    // All gems in one sprite pass of the application's batch.
    void Draw();
    // The pass into any batch: a new pass after every batch-full.
    void DrawSprites(qor::graphics::SpriteBatch& batch) const;
    void DrawHitShapes();

    // One gem of `type` at a playfield position; false for a type outside
    // 0..10, a position outside the gem area or an exhausted pool.
    bool Spawn(int32_t type, Vector2 position);
    // Crystals around a destroyed enemy, their size by the ship's distance.
    // Two draws of the stage's generator per crystal, placed or not.
    void DropForEnemy(EnemyTask& enemy);
    // Takes a gem off its type's list back to the free list (collected);
    // nothing for a gem that is free already.
    void Release(Gem& gem) { pool_.Release(gem); }

    // The crystal size for a distance from the ship's centre to the
    // enemy's edge: 2 nearer than `near`, 1 nearer than `far`, else 0.
    static int32_t CrystalTypeFor(float distance, float near, float far);

    int32_t GetActiveCount() const override { return pool_.ActiveCount(); }
    int32_t GetPoolSize() const { return pool_.Size(); }
    int32_t GetSpawnSerial() const { return spawnSerial_; }
    const FloatRect& GetArea() const { return area_; }
    float GetInitialSpeed() const { return initialSpeed_; }
    float GetSpeedGrowth() const { return speedGrowth_; }
    // Lists and radii by type 0..10 (the caller keeps to that range).
    NodeList<Gem>& GetList(int32_t type) { return pool_.List(type); }
    const NodeList<Gem>& GetList(int32_t type) const { return pool_.List(type); }
    float GetRadius(int32_t type) const { return radii_[static_cast<size_t>(type)]; }
    const NodeList<Gem>& GetFreeList() const { return pool_.FreeList(); }
    const qor::graphics::Texture2D* GetTexture() const { return texture_.get(); }

    // Where a gem's frame sits on "crystal.png".
    struct Frame {
        float x, y, width, height;
    };
    static Frame FrameOf(const Gem& gem);

private:
    std::shared_ptr<qor::graphics::Texture2D> texture_;
    Pool pool_;
    FloatRect area_;
    int32_t spawnSerial_ = 0;
    float initialSpeed_ = 0.0f;
    float speedGrowth_ = 0.0f;
    std::array<float, kTypeCount> radii_{};
};

}  // namespace game
