#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/bin_data.h"

namespace rig {

// A buffer holding exactly these bytes, as the content manager hands entries out.
std::shared_ptr<qor::BinData> MakeBinData(const std::vector<uint8_t>& bytes);

}  // namespace rig
