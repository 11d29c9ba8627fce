#include "engine/content/content_reader.h"

#include "engine/content/param_map.h"
#include "engine/content/tsv_reader.h"

namespace qor::content {

std::shared_ptr<void> ContentReaderBinData::Read(const char*, std::shared_ptr<BinData> bytes) { return bytes; }

std::shared_ptr<void> ContentReaderParamMap::Read(const char*, std::shared_ptr<BinData> bytes) {
    auto map = std::make_shared<BasicParamMap<char16_t>>();
    map->LoadTsv(bytes);
    if (bytes && bytes->GetCurrentPointer()) {
        // Checked as the map reads it: without the zero pad of whole words
        // (an odd count is damage whatever follows).
        const uint8_t* text = bytes->GetCurrentPointer();
        uint32_t size = bytes->GetRemaining();
        while (size % 2 == 0 && size >= 2 && text[size - 1] == 0 && text[size - 2] == 0) size -= 2;
        if (std::string why = TsvReader::FindDamage(text, size); !why.empty()) Refuse(std::move(why));
    }
    return map;
}

}  // namespace qor::content
