#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools::run {

// Writes 8-bit RGB rows, top row first, as a PNG file (temporary file and
// rename, so a failed write leaves no half file).
bool WritePngRgb(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height);

}  // namespace tools::run
