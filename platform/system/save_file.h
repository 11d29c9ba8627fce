#pragma once
#include <cstddef>
#include <string>

namespace platform::system {

// Writes the whole file to a temporary beside it, flushes it and renames it
// over the old one, so a crash or a full disk never leaves a half-written save.
// A link to a file is written through: its target gets the new bytes and the
// link stays as the player made it.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

// Where a save at `path` lands: the file a link points to, or the path itself
// (a missing file, or a link to nothing, which the save replaces).
std::string SaveTarget(const std::string& path);

// Keeps whatever stands at `path` under path + ".damaged" (then ".damaged2",
// ".damaged3", ...), never over an earlier copy, so that a save about to
// replace a file the game could not read loses nothing. The name it is kept
// under; empty when nothing stands there or no copy could be made.
std::string KeepDamagedCopy(const std::string& path);

// Holds the folder of a save for one game at a time while it reads, merges
// and writes the file, so two games saving together take turns. Waits at
// most `waitMs`; past that it goes on without (IsHeld false).
class SaveLock {
public:
    explicit SaveLock(const std::string& path, int waitMs = 5000);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform::system
