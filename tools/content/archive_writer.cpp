/*
 * Lays out an archive in memory: a 16-byte header, a directory, then the entries' stored bytes.
 * Add settles the stored form of an entry at once, and Build later works out the offsets, writes
 * them into the directory and copies the bytes to match. Offsets count from the start of the data,
 * so the directory can be packed without changing them. A size or offset beyond 32 bits throws
 * std::length_error.
 */
#include "tools/content/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/content/packed_block_writer.h"
#include "tools/file_bytes.h"

namespace tools {

namespace {

// Low byte first: 0x01020304 is stored as 04 03 02 01. The four bytes must already exist, as
// nothing here grows the vector.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
    out[at + 2] = static_cast<uint8_t>(v >> 16);
    out[at + 3] = static_cast<uint8_t>(v >> 24);
}

void PutTag(std::vector<uint8_t>& out, size_t at, const char* tag) { std::memcpy(out.data() + at, tag, 4); }

// Rounds the size up to a multiple of 4 with zeros: 13 becomes 16, and 16 stays.
void PadTo4(std::vector<uint8_t>& out) { out.resize((out.size() + 3) & ~size_t{3}, 0); }

uint32_t Narrow(size_t v) {
    if (v > 0xFFFF'FFFFu) throw std::length_error("archive larger than 4 GiB");
    return static_cast<uint32_t>(v);
}

}  // namespace

// Names and rows are matched by position; a row is an entry's offset and stored size.
std::vector<uint8_t> BuildPlainDirectory(const std::vector<std::string>& names,
                                         const std::vector<std::pair<uint32_t, uint32_t>>& rows) {
    std::vector<uint8_t> dir(16, 0);
    // NAME chunk and its strings.
    const size_t name = dir.size();
    dir.resize(name + 16, 0);
    for (const auto& n : names) {
        dir.insert(dir.end(), n.begin(), n.end());
        dir.push_back(0);
    }
    // Padded before the length is taken, so the length covers the padding. Names "a" and "bc" take
    // 5 bytes, padded to 8: the chunk is 24 long and INFO starts at 40.
    PadTo4(dir);
    PutTag(dir, name, "NAME");
    PutU32(dir, name + 4, Narrow(dir.size() - name));
    PutU32(dir, name + 8, Narrow(names.size()));
    PutU32(dir, name + 12, 16);
    // INFO chunk and its table.
    const size_t info = dir.size();
    dir.resize(info + 16 + rows.size() * 8, 0);
    PutTag(dir, info, "INFO");
    PutU32(dir, info + 4, Narrow(dir.size() - info));
    PutU32(dir, info + 8, Narrow(rows.size()));
    PutU32(dir, info + 12, 16);
    for (size_t i = 0; i < rows.size(); ++i) {
        PutU32(dir, info + 16 + i * 8, rows[i].first);
        PutU32(dir, info + 20 + i * 8, rows[i].second);
    }
    PutTag(dir, 0, "LIST");
    PutU32(dir, 4, Narrow(dir.size()));
    PutU32(dir, 8, Narrow(name));
    PutU32(dir, 12, Narrow(info));
    return dir;
}

void ArchiveWriter::Add(const std::string& name, std::vector<uint8_t> bytes, Packing packing) {
    Entry e{name, std::move(bytes)};
    if (packing != Packing::kPlain) {
        std::vector<uint8_t> packed = PackBlock(e.stored);
        // kPacked keeps the packed form even when it is larger; otherwise it must be strictly
        // smaller to replace the plain bytes.
        if (packing == Packing::kPacked || packed.size() < e.stored.size()) e.stored = std::move(packed);
    }
    entries_.push_back(std::move(e));
}

void ArchiveWriter::Add(const std::string& name, const std::string& text, Packing packing) {
    Add(name, std::vector<uint8_t>(text.begin(), text.end()), packing);
}

std::vector<uint8_t> ArchiveWriter::Build() const {
    std::vector<std::string> names;
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    size_t offset = 0;
    for (const auto& e : entries_) {
        names.push_back(e.name);
        rows.emplace_back(Narrow(offset), Narrow(e.stored.size()));
        // Entries start on multiples of 4, but the row holds the unpadded size: sizes 5 and 8 give
        // offsets 0 and 8.
        offset = (offset + e.stored.size() + 3) & ~size_t{3};
    }
    std::vector<uint8_t> dir = BuildPlainDirectory(names, rows);
    if (packedDirectory_) dir = PackBlock(dir);

    std::vector<uint8_t> out(16 + dir.size(), 0);
    PutTag(out, 0, "PACK");
    PutTag(out, 4, "0100");
    std::copy(dir.begin(), dir.end(), out.begin() + 16);
    PadTo4(out);
    PutU32(out, 8, 16);
    // Taken after padding, so this is exactly where the data starts.
    PutU32(out, 12, Narrow(out.size()));
    const size_t base = out.size();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const auto& stored = entries_[i].stored;
        // Growing to the row's offset plus the size also fills the gap after the previous entry
        // with zeros.
        out.resize(base + rows[i].first + stored.size(), 0);
        std::copy(stored.begin(), stored.end(), out.begin() + static_cast<std::ptrdiff_t>(base + rows[i].first));
    }
    PadTo4(out);
    // Called only for its throw: every offset may fit in 32 bits while the total does not.
    Narrow(out.size());
    return out;
}

bool ArchiveWriter::WriteFile(const std::string& path) const { return WriteFileBytes(path, Build()); }

}  // namespace tools
