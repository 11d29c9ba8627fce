#include "engine/content/archive_reader.h"

#include <cstring>
#include <new>

#include "engine/content/compressed_block.h"
#include "engine/system/file.h"

namespace qor::content {

int64_t FileArchiveSource::GetSize() const { return file_.GetSize(); }

bool FileArchiveSource::ReadAt(int64_t position, void* buffer, uint32_t count) {
    if (position < 0 || position > GetSize() || count > GetSize() - position) return false;
    if (count == 0) return true;
    file_.Seek(position);
    return file_.Read(buffer, count) == count;
}

bool MemoryArchiveSource::ReadAt(int64_t position, void* buffer, uint32_t count) {
    if (position < 0 || static_cast<uint64_t>(position) > size_ || count > size_ - static_cast<uint64_t>(position))
        return false;
    if (count) std::memcpy(buffer, data_ + position, count);
    return true;
}

namespace {

std::shared_ptr<BinData> MakeBuffer(uint32_t size, nolt::IAllocator* allocator) {
    try {
        return std::make_shared<BinData>(size, allocator);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

bool ReadArchiveDirectory(IArchiveSource& source, nolt::IAllocator* allocator, libarchive::ArchiveFileList& list) {
    list.Reset();
    libarchive::PacHeader header;
    if (!source.ReadAt(0, &header, sizeof header) || !libarchive::IsPacHeader(&header)) return false;
    const uint32_t position = header.directoryPosition;
    const uint32_t base = header.dataBase;
    if (base < position || base > source.GetSize()) return false;
    const uint32_t size = base - position;
    auto directory = MakeBuffer(size, allocator);
    if (!directory || !source.ReadAt(position, directory->GetData(), size)) return false;
    return list.Parse(&header, directory->GetData(), size);
}

namespace {

// Stored bytes of an entry go into `scratch`, which the whole-archive read
// keeps from entry to entry. A packed entry is inflated from there straight
// into its own buffer, so the packed bytes are never allocated per entry;
// a plain one (or one whose unpacking fails) takes the scratch words over
// as they are, without a copy.
std::shared_ptr<BinData> ReadEntry(IArchiveSource& source, nolt::IAllocator* allocator,
                                   const libarchive::ArchiveFileList& list, int32_t index, BinData::Words& scratch) {
    uint32_t size = 0;
    const int64_t position = list.GetEntry(index, &size);
    if (position < 0 || position > source.GetSize() || size > source.GetSize() - position) return nullptr;
    try {
        // Emptied first, so growing it copies nothing over; the new words
        // are left unset (the read fills them) but for the last one, whose
        // pad bytes must read as zero.
        scratch.clear();
        scratch.resize((static_cast<size_t>(size) + 3) / 4);
        if (!scratch.empty()) scratch.back() = 0;
        if (!source.ReadAt(position, scratch.data(), size)) return nullptr;
        const auto* bytes = reinterpret_cast<const uint8_t*>(scratch.data());
        if (size >= 8 && IsCompressedBlock(bytes)) {
            auto unpacked = std::make_shared<BinData>(0, allocator);
            if (unpacked->AssignUnpacked(bytes, size)) return unpacked;
        }
        auto entry = std::make_shared<BinData>(std::move(scratch), size);
        scratch.clear();
        return entry;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<BinData> ReadArchiveEntry(IArchiveSource& source, nolt::IAllocator* allocator,
                                          const libarchive::ArchiveFileList& list, int32_t index) {
    BinData::Words scratch{PoolAllocator<uint32_t>(allocator)};
    return ReadEntry(source, allocator, list, index, scratch);
}

bool ReadArchive(IArchiveSource& source, nolt::IAllocator* allocator, const ArchiveEntrySink& sink,
                 const std::function<bool()>& stop) {
    libarchive::ArchiveFileList list;
    if (!ReadArchiveDirectory(source, allocator, list)) return false;
    BinData::Words scratch{PoolAllocator<uint32_t>(allocator)};
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (stop && stop()) break;
        auto bytes = ReadEntry(source, allocator, list, i, scratch);
        if (bytes) sink(list.GetName(i), std::move(bytes));
    }
    return true;
}

}  // namespace qor::content
