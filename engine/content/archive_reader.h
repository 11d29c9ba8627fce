#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/archive_file_list.h"
#include "engine/content/bin_data.h"
#include "engine/memory/allocator.h"

namespace qor::system {
class File;
}

namespace qor::content {

// Where an archive's bytes come from: a file for the loader, memory for the
// tools and the fuzz targets.
class IArchiveSource {
public:
    virtual ~IArchiveSource() = default;
    virtual int64_t GetSize() const = 0;
    // Exactly count bytes at position, or false.
    virtual bool ReadAt(int64_t position, void* buffer, uint32_t count) = 0;
};

class FileArchiveSource : public IArchiveSource {
public:
    explicit FileArchiveSource(qor::system::File& file) : file_(file) {}
    int64_t GetSize() const override;
    bool ReadAt(int64_t position, void* buffer, uint32_t count) override;

private:
    qor::system::File& file_;
};

class MemoryArchiveSource : public IArchiveSource {
public:
    MemoryArchiveSource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    int64_t GetSize() const override { return static_cast<int64_t>(size_); }
    bool ReadAt(int64_t position, void* buffer, uint32_t count) override;

private:
    const uint8_t* data_;
    size_t size_;
};

// Header and directory of an archive, checked against the source: the tag
// before anything is allocated, the directory inside the file.
bool ReadArchiveDirectory(IArchiveSource& source, nolt::IAllocator* allocator, libarchive::ArchiveFileList& list);

// One entry's stored bytes, or null when the entry does not lie wholly
// inside the source.
std::shared_ptr<BinData> ReadArchiveEntry(IArchiveSource& source, nolt::IAllocator* allocator,
                                          const libarchive::ArchiveFileList& list, int32_t index);

// Reads the directory, then every whole entry in order, unpacking packed
// ones (an entry whose unpacking fails is handed on packed). One read
// buffer serves every entry, so packed bytes are not allocated per entry.
// Entries that stick out of the source are skipped. False when the archive
// has no usable directory. `stop`, when given, is asked before each entry
// and ends the read early.
using ArchiveEntrySink = std::function<void(const std::string& name, std::shared_ptr<BinData> bytes)>;
bool ReadArchive(IArchiveSource& source, nolt::IAllocator* allocator, const ArchiveEntrySink& sink,
                 const std::function<bool()>& stop = nullptr);

}  // namespace qor::content
