#include "engine/content/content_reader.h"

#include "engine/content/param_map.h"

namespace qor::content {

std::shared_ptr<void> ContentReaderBinData::Read(const char*, std::shared_ptr<BinData> bytes) { return bytes; }

std::shared_ptr<void> ContentReaderParamMap::Read(const char*, std::shared_ptr<BinData> bytes) {
    auto map = std::make_shared<BasicParamMap<char16_t>>();
    map->LoadTsv(bytes);
    return map;
}

}  // namespace qor::content
