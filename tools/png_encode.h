#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// 8-bit RGBA rows, top row first, into PNG bytes.
bool EncodePng(uint32_t width, uint32_t height, const uint8_t* rgba, std::vector<uint8_t>* out);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes);

// A plain white square ("white_texture.png" of the content set).
std::vector<uint8_t> WhiteTexturePng(uint32_t size = 8);

}  // namespace tools
