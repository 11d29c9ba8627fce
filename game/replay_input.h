#pragma once
#include <cstdint>

namespace replay {
class ReplayData;
}

namespace game {

// The game byte a replayed stage reads on a frame: the recorded byte while
// the frame lies within the stage's recording, else 0 (no input), also for
// a stage that was not recorded or whose chunk was damaged.
uint8_t ReplayByteAt(const replay::ReplayData& replay, int32_t stage, int32_t frame);
// Whether the replay recorded that frame of that stage.
bool ReplayHoldsFrame(const replay::ReplayData& replay, int32_t stage, int32_t frame);

}  // namespace game
