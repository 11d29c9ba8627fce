#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whole files, for the tools and the tests.
namespace tools {

// False when the file cannot be opened or read to its end (a folder, too).
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes);
bool ReadFileText(const std::string& path, std::string* text);

// Writes a temporary file beside `path` and renames it over `path`, so a
// failed write leaves the old file (or none), never half a file. The
// temporary is created afresh, so no link standing in its place is followed.
bool WriteFileBytes(const std::string& path, const void* data, size_t size);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tools
