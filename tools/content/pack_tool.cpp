#include "tools/content/pack_tool.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/archive_file_list.h"
#include "engine/content/archive_reader.h"
#include "engine/content/compressed_block.h"
#include "tools/content/archive_writer.h"
#include "tools/file_bytes.h"

namespace fs = std::filesystem;

namespace tools {

bool PackDirectory(const std::string& dir, bool packed, std::vector<uint8_t>* archive, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        *error = "not a folder: " + dir;
        return false;
    }
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) names.push_back(fs::relative(it->path(), dir, ec).generic_string());
    }
    if (ec) {
        *error = "cannot walk " + dir + ": " + ec.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    ArchiveWriter writer;
    writer.SetPackedDirectory(packed);
    for (const auto& name : names) {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes((fs::path(dir) / name).string(), &bytes)) {
            *error = "cannot read " + name;
            return false;
        }
        writer.Add(name, std::move(bytes),
                   packed ? ArchiveWriter::Packing::kPackedIfSmaller : ArchiveWriter::Packing::kPlain);
    }
    *archive = writer.Build();
    return true;
}

namespace {

struct StoredEntry {
    std::string name;
    const uint8_t* data;
    uint32_t size;
};

bool ReadEntries(const std::vector<uint8_t>& archive, std::vector<StoredEntry>* entries, std::string* error) {
    qor::content::MemoryArchiveSource source(archive.data(), archive.size());
    libarchive::ArchiveFileList list;
    if (!qor::content::ReadArchiveDirectory(source, nullptr, list)) {
        *error = "not an archive, or its directory is damaged";
        return false;
    }
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        uint32_t size = 0;
        const int64_t at = list.GetEntry(i, &size);
        if (at < 0 || static_cast<uint64_t>(at) > archive.size() || size > archive.size() - at) {
            *error = std::string("entry lies outside the file: ") + list.GetName(i);
            return false;
        }
        entries->push_back({list.GetName(i), archive.data() + at, size});
    }
    return true;
}

bool IsPacked(const StoredEntry& e) {
    return e.size >= qor::kCompressedBlockHeaderSize && qor::IsCompressedBlock(e.data);
}

}  // namespace

bool ListArchive(const std::vector<uint8_t>& archive, std::vector<ListedEntry>* entries, std::string* error) {
    std::vector<StoredEntry> stored;
    if (!ReadEntries(archive, &stored, error)) return false;
    for (const auto& e : stored) {
        const bool packed = IsPacked(e);
        entries->push_back({e.name, e.size, packed, packed ? qor::GetCompressedBlockSize(e.data) : e.size});
    }
    return true;
}

bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool ExtractArchive(const std::vector<uint8_t>& archive, const std::string& dir, std::string* error) {
    std::vector<StoredEntry> stored;
    if (!ReadEntries(archive, &stored, error)) return false;
    for (const auto& e : stored) {
        if (!IsSafeEntryName(e.name)) {
            *error = "refusing entry name outside the folder: " + e.name;
            return false;
        }
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& e : stored) {
        std::string relative = e.name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const fs::path target = fs::path(dir) / relative;
        // Nothing is written through a link, which could point anywhere.
        fs::path walk = dir;
        for (const auto& part : fs::path(relative)) {
            walk /= part;
            if (fs::is_symlink(fs::symlink_status(walk, ec))) {
                *error = "refusing to write through a link: " + walk.string();
                return false;
            }
        }
        fs::create_directories(target.parent_path(), ec);
        std::vector<uint8_t> bytes;
        if (IsPacked(e)) {
            const uint32_t unpacked = qor::GetCompressedBlockSize(e.data);
            if (unpacked > qor::MaxInflatedSize(e.size - qor::kCompressedBlockHeaderSize)) {
                *error = "damaged packed entry: " + e.name;
                return false;
            }
            bytes.resize(unpacked);
            if (unpacked && qor::DecompressBlock(bytes.data(), unpacked, e.data, e.size) != unpacked) {
                *error = "damaged packed entry: " + e.name;
                return false;
            }
        } else {
            bytes.assign(e.data, e.data + e.size);
        }
        if (!WriteFileBytes(target.string(), bytes)) {
            *error = "cannot write " + target.string();
            return false;
        }
    }
    return true;
}

}  // namespace tools
