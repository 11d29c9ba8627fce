/*
 * Reads the directory of a pack archive into a list of names and a table of entries. Parse checks
 * the header, unpacks the directory if it is compressed, and hands plain bytes to ParsePlain,
 * which checks offsets before following them. Either the whole directory is accepted or the list
 * is left empty. The getters then answer by index.
 */
#include "engine/content/archive_file_list.h"

#include <cstring>
#include <new>

#include "engine/content/compressed_block.h"

namespace libarchive {

namespace {

// Built byte by byte, so neither alignment nor host byte order matters: 10 02 00 00 reads as
// 0x210.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint32_t kChunkSize = 16;

// A chunk of 16 bytes with the given tag at `offset`, wholly inside the directory.
bool HasChunk(const uint8_t* dir, uint32_t size, uint64_t offset, const char* tag) {
    // The sum is 64-bit, so a large offset from the data cannot wrap and pass.
    return offset + kChunkSize <= size && std::memcmp(dir + offset, tag, 4) == 0;
}

}  // namespace

bool IsPacHeader(const void* header) { return header && std::memcmp(header, "PACK0100", 8) == 0; }

ArchiveFileList::ArchiveFileList(const void* header, const void* directory, uint32_t directorySize) {
    Parse(header, directory, directorySize);
}

void ArchiveFileList::Reset() {
    valid_ = false;
    count_ = 0;
    directoryPosition_ = 0;
    dataBase_ = 0;
    names_.clear();
    entries_.clear();
}

bool ArchiveFileList::Parse(const void* header, const void* directory, uint32_t directorySize) {
    Reset();
    if (!IsPacHeader(header) || !directory) return false;
    const auto* h = static_cast<const uint8_t*>(header);
    const auto* dir = static_cast<const uint8_t*>(directory);

    bool ok = false;
    if (directorySize >= qor::kCompressedBlockHeaderSize && qor::IsCompressedBlock(dir)) {
        const uint32_t unpacked = qor::GetCompressedBlockSize(dir);
        // Refuses a claimed size above what MaxInflatedSize allows for the packed bytes, before
        // memory is taken for it.
        if (unpacked == 0 || unpacked > qor::MaxInflatedSize(directorySize - qor::kCompressedBlockHeaderSize))
            return false;
        std::vector<uint32_t> words;
        try {
            // Rounded up to whole words: 10 bytes take 3.
            words.assign((static_cast<size_t>(unpacked) + 3) / 4, 0u);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // A stream that stops short of its recorded size is damaged.
        if (qor::DecompressBlock(words.data(), unpacked, dir, directorySize) != unpacked) return false;
        ok = ParsePlain(reinterpret_cast<const uint8_t*>(words.data()), unpacked);
    } else {
        ok = ParsePlain(dir, directorySize);
    }
    if (!ok) {
        // ParsePlain may have stored names before it failed.
        Reset();
        return false;
    }
    // The header must be 16 bytes long for these two reads.
    directoryPosition_ = ReadU32(h + 8);
    dataBase_ = ReadU32(h + 12);
    return true;
}

bool ArchiveFileList::ParsePlain(const uint8_t* dir, uint32_t size) {
    if (!HasChunk(dir, size, 0, "LIST")) return false;
    const uint64_t name = ReadU32(dir + 8);
    const uint64_t info = ReadU32(dir + 12);
    if (!HasChunk(dir, size, name, "NAME") || !HasChunk(dir, size, info, "INFO")) return false;

    const int32_t count = static_cast<int32_t>(ReadU32(dir + info + 8));
    if (count < 0) return false;
    // Counted from the start of the INFO chunk. The sum is tested against size first, so the
    // subtraction below cannot go under zero.
    const uint64_t table = info + ReadU32(dir + info + 12);
    // Eight bytes a row, all inside the directory; this also bounds the count
    // before anything is allocated for it.
    if (table > size || static_cast<uint64_t>(count) * sizeof(PacEntry) > size - table) return false;
    uint64_t at = name + ReadU32(dir + name + 12);
    // Equal to size is accepted: a directory with no entries needs no names.
    if (at > size) return false;

    names_.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The search stops at the directory's end, so a name without a terminator fails the parse.
        const void* nul = std::memchr(dir + at, 0, size - at);
        if (!nul) return false;
        const auto* end = static_cast<const uint8_t*>(nul);
        names_.emplace_back(reinterpret_cast<const char*>(dir + at), static_cast<size_t>(end - (dir + at)));
        at = static_cast<uint64_t>(end - dir) + 1;
    }
    entries_.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* row = dir + table + static_cast<uint64_t>(i) * sizeof(PacEntry);
        entries_[i] = {ReadU32(row), ReadU32(row + 4)};
    }
    valid_ = true;
    count_ = count;
    return true;
}

// The pointer lasts until the list is parsed again or destroyed.
const char* ArchiveFileList::GetName(int32_t index) const {
    if (index < 0 || index >= count_) return nullptr;
    return names_[index].c_str();
}

int64_t ArchiveFileList::GetEntry(int32_t index, uint32_t* storedSize) const {
    if (index < 0 || index >= count_) {
        if (storedSize) *storedSize = 0;
        return -1;
    }
    if (storedSize) *storedSize = entries_[index].size;
    // Added in 64 bits, since base and offset together may pass 4 GiB.
    return static_cast<int64_t>(dataBase_) + entries_[index].offset;
}

}  // namespace libarchive
