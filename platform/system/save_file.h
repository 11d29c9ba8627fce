#pragma once
#include <cstddef>
#include <string>

namespace platform::system {

// Writes the whole file to a temporary beside it, flushes it and renames it
// over the old one, so a crash or a full disk never leaves a half-written save.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

}  // namespace platform::system
