#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace libarchive {

// File header at position 0 of every .pac archive.
struct PacHeader {
    char tag[4];      // "PACK"
    char version[4];  // "0100"
    uint32_t directoryPosition;
    uint32_t dataBase;  // entry offsets count from here; the directory ends here
};
static_assert(sizeof(PacHeader) == 16);

// One row of the directory's entry table.
struct PacEntry {
    uint32_t offset;  // from the data base
    uint32_t size;    // stored size
};
static_assert(sizeof(PacEntry) == 8);

// True when the 16 bytes start with "PACK" "0100".
bool IsPacHeader(const void* header);

// The parsed directory of one archive. Every chunk offset, the count, each
// name's terminator and the entry table are checked against the directory
// size; a directory that does not fit parses as an empty, invalid list.
class ArchiveFileList {
public:
    ArchiveFileList() = default;
    ArchiveFileList(const void* header, const void* directory, uint32_t directorySize);
    virtual ~ArchiveFileList() = default;

    bool Parse(const void* header, const void* directory, uint32_t directorySize);
    void Reset();

    bool IsValid() const { return valid_; }
    int32_t GetCount() const { return count_; }
    uint32_t GetDirectoryPosition() const { return directoryPosition_; }
    uint32_t GetDataBase() const { return dataBase_; }
    // Null when index is out of range.
    const char* GetName(int32_t index) const;
    // File position (data base + offset) and stored size; -1 and 0 when out of
    // range. 64-bit: data base + offset can pass 4 GiB in a damaged file.
    int64_t GetEntry(int32_t index, uint32_t* storedSize) const;

private:
    bool ParsePlain(const uint8_t* dir, uint32_t size);

    bool valid_ = false;
    int32_t count_ = 0;
    uint32_t directoryPosition_ = 0;
    uint32_t dataBase_ = 0;
    std::vector<std::string> names_;
    std::vector<PacEntry> entries_;
};

}  // namespace libarchive
