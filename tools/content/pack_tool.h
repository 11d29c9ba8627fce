#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// An archive of every regular file below `dir`, named by its path relative
// to it with '/' between folders, in sorted order. `packed` packs the
// directory and each entry that gets smaller.
bool PackDirectory(const std::string& dir, bool packed, std::vector<uint8_t>* archive, std::string* error);

struct ListedEntry {
    std::string name;
    uint32_t storedSize = 0;
    bool packed = false;
    uint32_t unpackedSize = 0;  // the stored size when not packed
};

// The entries of an archive file image; false when it has no valid
// directory. Entries that do not lie inside the file are an error.
bool ListArchive(const std::vector<uint8_t>& archive, std::vector<ListedEntry>* entries, std::string* error);

// A name that stays inside the folder it is extracted to: relative, no
// empty, "." or ".." part ('/' and '\' both separate parts).
bool IsSafeEntryName(const std::string& name);

// Writes every entry, unpacked to its exact size, below `dir`. Refuses the
// whole archive, writing nothing, when a name would escape `dir`, two names
// clash (one file twice, or a file where a folder must go), a packed entry
// is damaged, or a write would go through a symbolic link. Messages name an
// entry by its index and its name with stray bytes escaped.
bool ExtractArchive(const std::vector<uint8_t>& archive, const std::string& dir, std::string* error);

}  // namespace tools
