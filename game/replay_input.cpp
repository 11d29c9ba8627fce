/*
 * Reads one byte of a stage's recording, checking the slot and the frame's range before indexing
 * the input.
 */
#include "game/replay_input.h"

#include "replay/replay_data.h"

namespace game {

uint8_t ReplayByteAt(const replay::ReplayData& replay, int32_t stage, int32_t frame) {
    const replay::ReplayData::StageSlot* slot = replay.GetSlot(stage);
    if (!slot || frame < 0 || static_cast<uint32_t>(frame) >= slot->frameCount) return 0;
    return slot->input[frame];
}

}  // namespace game
