/*
 * Pads replay chunks bytewise and screens headers before a game starts.
 */
#include "replay/replay_format.h"

#include <cstring>

#include "engine/content/bin_data.h"

namespace replay {

void PadChunk(qor::BinData* out) {
    const uint8_t zero = 0;
    out->Append(&zero, 1);
}

bool IsPlayableHeader(const ReplayHeader& h) {
    // The tag has no terminating zero, hence a sized compare.
    return std::memcmp(h.tag, kHeaderTag, sizeof h.tag) == 0 && (h.mode == 0 || h.mode == 1) &&
           (h.playerType == 0 || h.playerType == 1);
}

}  // namespace replay
