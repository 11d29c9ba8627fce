// An archive file image: header, directory (plain or packed) and every
// entry must be read without leaving the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/content/archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so any over-read is caught.
    auto copy = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(copy.get(), data, size);
    qor::content::MemoryArchiveSource source(copy.get(), size);
    size_t total = 0;
    qor::content::ReadArchive(source, nullptr, [&](const std::string& name, std::shared_ptr<qor::BinData> bytes) {
        total += name.size() + bytes->GetSize();
    });
    // The directory alone, as a caller might hand it over.
    if (size >= 16) {
        libarchive::ArchiveFileList list(copy.get(), copy.get() + 16, static_cast<uint32_t>(size - 16));
        for (int32_t i = 0; i <= list.GetCount(); ++i) {
            uint32_t stored = 0;
            list.GetEntry(i, &stored);
            if (const char* n = list.GetName(i)) total += std::strlen(n) + stored;
        }
    }
    // The same bytes as a directory behind a valid header, so that random
    // input reaches the chunk checks too.
    if (size < 0xFFFF'0000u) {
        std::vector<uint8_t> framed(16 + size);
        std::memcpy(framed.data(), "PACK0100", 8);
        const uint32_t base = static_cast<uint32_t>(16 + size);
        framed[8] = 16;
        std::memcpy(framed.data() + 12, &base, 4);
        if (size) std::memcpy(framed.data() + 16, data, size);
        libarchive::ArchiveFileList list(framed.data(), framed.data() + 16, static_cast<uint32_t>(size));
        total += static_cast<size_t>(list.GetCount());
    }
    return total == 0xFFFF'FFFF ? 1 : 0;
}
