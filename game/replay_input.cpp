/*
 * Looks up recorded input by stage and frame; the bounds check guards the array read.
 */
#include "game/replay_input.h"

#include "replay/replay_data.h"

namespace game {

bool ReplayHoldsFrame(const replay::ReplayData& replay, int32_t stage, int32_t frame) {
    const replay::ReplayData::StageSlot* slot = replay.GetSlot(stage);
    // The sign is tested before the cast, which would turn -1 into a huge frame number.
    return slot && frame >= 0 && static_cast<uint32_t>(frame) < slot->frameCount;
}

uint8_t ReplayByteAt(const replay::ReplayData& replay, int32_t stage, int32_t frame) {
    return ReplayHoldsFrame(replay, stage, frame) ? replay.GetSlot(stage)->input[frame] : 0;
}

}  // namespace game
