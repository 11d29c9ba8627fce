/*
 * Turns a folder into an archive image and back, and lists what an image holds. PackDirectory
 * walks the folder, sorts the names and feeds the files to an ArchiveWriter. ListArchive and
 * ExtractArchive both start from ReadEntries, which checks the bounds of each entry and returns
 * pointers into the caller's image instead of copies. Extraction runs in passes over the entries,
 * first names and contents, then the paths against each other, then the paths against the disk,
 * and writes only in the last one. Failures return false with a message in *error.
 */
#include "tools/content/pack_tool.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/archive_file_list.h"
#include "engine/content/archive_reader.h"
#include "engine/content/compressed_block.h"
#include "engine/system/util.h"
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
    // An error while advancing ends the loop with ec set, and the test after it then refuses to
    // pack a half-walked folder.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) names.push_back(fs::relative(it->path(), dir, ec).generic_string());
    }
    if (ec) {
        *error = "cannot walk " + dir + ": " + ec.message();
        return false;
    }
    // The order in which a directory iterator delivers files is unspecified; sorting makes the
    // entry order depend on the names alone.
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

// The data pointer refers into the archive image, so an entry is valid only while that vector
// lives and keeps its buffer.
struct StoredEntry {
    std::string name;
    const uint8_t* data;
    uint32_t size;
};

// An entry as messages name it: its index, and its name with stray bytes
// escaped (or the lack of one).
std::string Describe(size_t index, const std::string& name) {
    return "entry " + std::to_string(index) + (name.empty() ? " (no name)" : " \"" + qor::EscapeText(name) + "\"");
}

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
        // The order of the tests matters: once the offset is known to be within the file, the
        // subtraction cannot wrap. In a file of 100 bytes, an entry at 96 with size 8 is refused
        // because 8 > 4, while size 4 just fits.
        if (at < 0 || static_cast<uint64_t>(at) > archive.size() || size > archive.size() - at) {
            *error = Describe(size_t(i), list.GetName(i)) + " lies outside the file";
            return false;
        }
        entries->push_back({list.GetName(i), archive.data() + at, size});
    }
    return true;
}

bool IsPacked(const StoredEntry& e) {
    // The length comes first so that the header test does not read past the end of a very short
    // entry, which counts as plain.
    return e.size >= qor::kCompressedBlockHeaderSize && qor::IsCompressedBlock(e.data);
}

}  // namespace

bool ListArchive(const std::vector<uint8_t>& archive, std::vector<ListedEntry>* entries, std::string* error) {
    std::vector<StoredEntry> stored;
    if (!ReadEntries(archive, &stored, error)) return false;
    for (const auto& e : stored) {
        const bool packed = IsPacked(e);
        // The unpacked size is what the block header states; nothing is decompressed to confirm
        // it. Entries are appended, so what the caller's vector already held stays in front.
        entries->push_back({e.name, e.size, packed, packed ? qor::GetCompressedBlockSize(e.data) : e.size});
    }
    return true;
}

bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        // "tex/title.png" yields "tex" and then "title.png". A doubled or trailing separator, as
        // in "a//b" or "a/", yields an empty part and is refused.
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// The vectors stored, paths and contents run in parallel: index i means the same entry in each,
// through every pass. All unpacked contents are held in memory at once until they are written.
bool ExtractArchive(const std::vector<uint8_t>& archive, const std::string& dir, std::string* error) {
    std::vector<StoredEntry> stored;
    if (!ReadEntries(archive, &stored, error)) return false;
    // Everything is checked, and every entry unpacked, before anything is
    // written: a refused archive leaves no partial output.
    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> contents;
    for (size_t i = 0; i < stored.size(); ++i) {
        const StoredEntry& e = stored[i];
        if (!IsSafeEntryName(e.name)) {
            *error = "refusing " + Describe(i, e.name) + ": the name leads outside the folder";
            return false;
        }
        std::string relative = e.name;
        // With one separator form, "a\b" and "a/b" become the same path for the comparison further
        // down and for the file system.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        paths.push_back(relative);
        std::vector<uint8_t> bytes;
        if (IsPacked(e)) {
            const uint32_t unpacked = qor::GetCompressedBlockSize(e.data);
            // Tested before the buffer is allocated, so a damaged header cannot ask for more
            // memory than the stored bytes could inflate to. IsPacked has ensured that the size is
            // at least the header's, so the subtraction does not wrap.
            const bool fits = unpacked <= qor::MaxInflatedSize(e.size - qor::kCompressedBlockHeaderSize);
            if (fits) bytes.resize(unpacked);
            // The result must match the stated size exactly; a shorter one counts as damage too. A
            // stated size of 0 skips the call and gives an empty file.
            if (!fits || (unpacked && qor::DecompressBlock(bytes.data(), unpacked, e.data, e.size) != unpacked)) {
                *error = "damaged packed " + Describe(i, e.name);
                return false;
            }
        } else {
            bytes.assign(e.data, e.data + e.size);
        }
        contents.push_back(std::move(bytes));
    }
    // Two entries for one file, or a file where another entry needs a folder.
    std::vector<size_t> order(paths.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return paths[a] < paths[b]; });
    for (size_t k = 1; k < order.size(); ++k) {
        const std::string& a = paths[order[k - 1]];
        const std::string& b = paths[order[k]];
        if (a == b || (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '/')) {
            *error = "refusing " + Describe(order[k], stored[order[k]].name) + ": it clashes with " +
                     Describe(order[k - 1], stored[order[k - 1]].name);
            return false;
        }
    }
    // Nothing is written through a link, which could point anywhere, nor
    // over a folder or where a file stands in the way of a folder.
    std::error_code ec;
    for (size_t i = 0; i < paths.size(); ++i) {
        fs::path walk = dir;
        const fs::path relative(paths[i]);
        size_t part = 0;
        const size_t parts = size_t(std::distance(relative.begin(), relative.end()));
        for (const auto& name : relative) {
            walk /= name;
            // symlink_status looks at the link itself, where status would follow it to its target.
            // A path that does not exist yet passes both tests below.
            const fs::file_status st = fs::symlink_status(walk, ec);
            // For "tex/title.png", an existing "tex" must be a folder, while an existing
            // "title.png" must not be one. A regular file at the last part is accepted and gets
            // replaced.
            const bool last = ++part == parts;
            if (fs::is_symlink(st)) {
                *error = "refusing to write through a link: " + walk.string();
                return false;
            }
            if (fs::exists(st) && (last ? fs::is_directory(st) : !fs::is_directory(st))) {
                *error = "refusing " + Describe(i, stored[i].name) + ": " + walk.string() +
                         (last ? " is a folder" : " is not a folder");
                return false;
            }
        }
    }
    // Done outside the loop so that an archive without entries still produces the folder. The
    // error code is not examined; if a folder could not be made, the write into it fails and is
    // reported there.
    fs::create_directories(dir, ec);
    for (size_t i = 0; i < paths.size(); ++i) {
        const fs::path target = fs::path(dir) / paths[i];
        fs::create_directories(target.parent_path(), ec);
        if (!WriteFileBytes(target.string(), contents[i])) {
            *error = "cannot write " + target.string();
            return false;
        }
    }
    return true;
}

}  // namespace tools
