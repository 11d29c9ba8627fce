/*
 * Supplies an enemy's node angles to the model evaluation and the colour for its second draw pass,
 * where nodes of blend 0 are redrawn with their own colour and blend replaced.
 */
#include "game/enemy/enemy_sa_callbacks.h"

#include "engine/models/sa_model.h"
#include "game/enemy/enemy_task.h"

namespace game {

void EnemySACallback::OnNode(qor::sa::SAModelInstance*, int32_t node, qor::sa::SANodeState* state) {
    qor::sa::SetNodeAngle(Pairs(), node, *state);
}

bool EnemySADrawCallback::Filter(qor::sa::SANodeState* state) {
    return state && state->node && state->node->blend == 0;
}

void EnemySADrawCallback::DrawSprite(qor::sa::ISASpriteSink* batch, qor::graphics::Texture2D* texture,
                                     qor::sa::SAVector2 position, const qor::sa::SARect& source, uint32_t,
                                     float rotation, qor::sa::SAVector2 origin, qor::sa::SAVector2 scale, int32_t,
                                     int32_t filter) {
    SADrawCallback::DrawSprite(batch, texture, position, source, colour_, rotation, origin, scale, kFlatColourBlend,
                               filter);
}

bool EnemyFlashColour(uint32_t flags, int32_t frame, uint32_t* colour) {
    if ((flags & EnemyTask::kFlagHit) && (flags & EnemyTask::kFlagFlash)) {
        *colour = 0x80FFFFFFu;
        return true;
    }
    // A hit enemy without the flash bit also lands here. Bit 2 of the frame picks the half: frames
    // 0 to 3 give alpha 0, 4 to 7 alpha 0x40, and both return true.
    if (flags & EnemyTask::kFlagLowHitPoints) {
        *colour = (frame & 4) ? 0x40FF0000u : 0x00FF0000u;
        return true;
    }
    return false;
}

}  // namespace game
