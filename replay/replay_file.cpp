/*
 * Loads replay files into ReplayData objects. ReadReplayFile checks the size, reads the whole file
 * and parses only its header; the stages wait for a call to LoadStages. Each failure returns an
 * object without a header.
 */
#include "replay/replay_file.h"

#include <cstdio>

#include "engine/system/file.h"

namespace replay {

std::shared_ptr<ReplayData> ReadReplayFile(const std::string& path) {
    auto replay = std::make_shared<ReplayData>();
    qor::system::File file;
    if (!file.Open(path.c_str())) return replay;
    const int64_t size = file.GetSize();
    if (size <= 0 || size > kMaxReplayFileSize) return replay;
    qor::BinData bytes(static_cast<uint32_t>(size), nullptr);
    // A file that shrank while it was read is not trusted either.
    if (file.Read(bytes.GetData(), static_cast<size_t>(size)) != static_cast<size_t>(size)) return replay;
    replay->ReadHeader(bytes);
    return replay;
}

std::string ReplaySlotPath(int slot) {
    char name[48];
    // Slots count from 0 but file names from 1: slot 9 is krv_0010.rep.
    std::snprintf(name, sizeof name, "save/replay151/krv_%04d.rep", slot + 1);
    return name;
}

std::shared_ptr<ReplayData> ReadReplaySlot(int slot) {
    if (slot < 0 || slot >= kReplaySlotCount) return std::make_shared<ReplayData>();
    return ReadReplayFile(ReplaySlotPath(slot));
}

}  // namespace replay
