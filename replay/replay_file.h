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

// The ten slots the replay lists show and save into: slot 0 is
// "save/replay151/krv_0001.rep", relative to the working directory.
constexpr int kReplaySlotCount = 10;
std::string ReplaySlotPath(int slot);
// The slot's file through ReadReplayFile; a slot outside 0..9 reads as empty.
std::shared_ptr<ReplayData> ReadReplaySlot(int slot);

}  // namespace replay
