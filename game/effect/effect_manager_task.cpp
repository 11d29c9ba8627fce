/*
 * Loads the effect models into a fixed table once, then turns each request into a child task that
 * plays one of them. Requests come through a static method that takes the manager as an argument,
 * so a caller without one needs no test of its own.
 */
#include "game/effect/effect_manager_task.h"

#include <cstdio>

#include "app/app_game.h"
#include "engine/content/content_manager.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model_data.h"
#include "game/effect/sa_task.h"

namespace game {

EffectManagerTask::EffectManagerTask(AppGame* game, StageTask* stage)
    : GameBaseTask("EffectManagerTask", game, stage), slots_(kSlotCount) {}

EffectManagerTask::~EffectManagerTask() = default;

void EffectManagerTask::Start() {
    AppGame* app = GetAppGame();
    qor::content::ContentManager* content = app ? app->GetContentManager() : nullptr;
    // Without these every slot stays null and every later request is dropped.
    if (!content || !app->GetTexAccessor()) return;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "eff%03d.sab", static_cast<int>(i));
        slots_[i] = content->Get<qor::sa::SAModelData>(name);
    }
}

// Returns a reference, so the null result needs a static to refer to. The table gets its full size
// in the constructor and is not resized here.
const std::shared_ptr<qor::sa::SAModelData>& EffectManagerTask::GetSlot(int32_t index) const {
    static const std::shared_ptr<qor::sa::SAModelData> kNone;
    return index >= 0 && index < kSlotCount ? slots_[index] : kNone;
}

void EffectManagerTask::CreateEffect(Vector2 scale, int32_t index, EffectManagerTask* manager, int32_t drawKey,
                                     int32_t repeats, Vector2 position, float /*angle*/) {
    if (!manager) return;
    const std::shared_ptr<qor::sa::SAModelData>& data = manager->GetSlot(index);
    if (!data) return;
    // The model's origin lands on the screen point (x + 240, 640 - y).
    qor::sa::SATransform transform;
    // The transform's y is the screen y negated: playfield (0, 320) becomes (240, -320), the
    // screen point (240, 320).
    transform.x = position.x + 240.0f;
    transform.y = position.y - 640.0f;
    transform.scaleX = scale.x;
    transform.scaleY = scale.y;
    manager->MakeEffectTask(new SATask(manager->GetAppGame(), data, drawKey, repeats, transform));
}

std::shared_ptr<SATask> EffectManagerTask::MakeEffectTask(SATask* task) { return AddChild(task); }

}  // namespace game
