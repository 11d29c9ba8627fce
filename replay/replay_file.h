#pragma once
#include <memory>
#include <string>

#include "replay/replay_data.h"

namespace replay {

// The one reader of replay files (the slot lists, the tools). Never null: a
// missing, unreadable or oversized file gives a replay without a header,
// which the lists show as an empty slot. A file above kMaxReplayFileSize is
// refused before anything is allocated for it.
std::shared_ptr<ReplayData> ReadReplayFile(const std::string& path);

}  // namespace replay
