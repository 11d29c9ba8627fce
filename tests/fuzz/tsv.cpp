// Tsv text: the table reader and the parameter map take any bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/content/param_map.h"
#include "engine/content/tsv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Append takes a 32-bit count, so a larger size is turned away before the cast below could cut
    // it short.
    if (size > 0xFFFF'0000u) return 0;
    auto bytes = std::make_shared<qor::BinData>();
    bytes->Append(data, static_cast<uint32_t>(size));
    qor::BasicParamMap<char16_t> map;
    map.LoadTsv(bytes);

    qor::TsvReader table;
    table.ReadAll(bytes->GetData(), bytes->GetSize());
    size_t cells = 0;
    // Columns 0 and 1 are asked of every row, however few cells it has.
    for (int32_t r = 0; r < table.GetRowCount(); ++r) cells += table.GetCell(r, 0).size() + table.GetCell(r, 1).size();
    return cells == 0xFFFF'FFFF ? 1 : 0;
}
