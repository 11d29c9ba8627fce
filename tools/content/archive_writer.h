#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Builds .pac archives: a 16-byte header, the directory (LIST, NAME and
// INFO chunks, plain or as one packed block) and the entries, each plain or
// packed. Entry names may carry folder prefixes ("tex/title.png").
class ArchiveWriter {
public:
    enum class Packing {
        kPlain,
        kPacked,          // always a packed block
        kPackedIfSmaller  // packed only when that saves bytes
    };

    void Add(const std::string& name, std::vector<uint8_t> bytes, Packing packing = Packing::kPlain);
    void Add(const std::string& name, const std::string& text, Packing packing = Packing::kPlain);
    void SetPackedDirectory(bool packed) { packedDirectory_ = packed; }
    size_t GetCount() const { return entries_.size(); }

    std::vector<uint8_t> Build() const;
    bool WriteFile(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> stored;
    };
    std::vector<Entry> entries_;
    bool packedDirectory_ = false;
};

// The plain directory for these names and (offset, stored size) rows.
std::vector<uint8_t> BuildPlainDirectory(const std::vector<std::string>& names,
                                         const std::vector<std::pair<uint32_t, uint32_t>>& rows);

}  // namespace tools
