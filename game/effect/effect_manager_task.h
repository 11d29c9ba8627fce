#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/common/vector2.h"
#include "game/draw_keys.h"
#include "game/game_base_task.h"

namespace qor::sa {
class SAModelData;
}

namespace game {

class SATask;

// The stage's library of effect models ("eff000.sab" .. "eff127.sab" of the
// loaded content) and the parent of every effect playing.
class EffectManagerTask : public GameBaseTask {
public:
    static constexpr int32_t kSlotCount = 128;
    // Draw keys of the two kinds of request: an enemy's PlayEffect, and the
    // timeline's effect operation at the centre of the playfield.
    static constexpr int32_t kEnemyEffectKey = draw_key::kEnemyEffects;
    static constexpr int32_t kTimelineEffectKey = draw_key::kTimelineEffects;

    EffectManagerTask(AppGame* game, StageTask* stage);
    ~EffectManagerTask() override;

    void Start() override;

    // Plays motion 0 of effect `index` `repeats` times with its origin at a
    // playfield position, drawn at `drawKey`. Nothing for a null manager, an
    // index outside 0..127 or an empty slot. Every caller passes angle 0,
    // and the effect is drawn unrotated whatever it is.
    static void CreateEffect(Vector2 scale, int32_t index, EffectManagerTask* manager, int32_t drawKey, int32_t repeats,
                             Vector2 position, float angle);
    // Owns the new task and adds it as a child, which runs its Start.
    std::shared_ptr<SATask> MakeEffectTask(SATask* task);

    // The model data of a slot; null when empty or out of range.
    const std::shared_ptr<qor::sa::SAModelData>& GetSlot(int32_t index) const;

private:
    std::vector<std::shared_ptr<qor::sa::SAModelData>> slots_;
};

}  // namespace game
