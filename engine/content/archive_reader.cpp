#include "engine/content/archive_reader.h"

#include <cstring>
#include <new>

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

std::shared_ptr<BinData> ReadArchiveEntry(IArchiveSource& source, nolt::IAllocator* allocator,
                                          const libarchive::ArchiveFileList& list, int32_t index) {
    uint32_t size = 0;
    const int64_t position = list.GetEntry(index, &size);
    if (position < 0 || position > source.GetSize() || size > source.GetSize() - position) return nullptr;
    auto bytes = MakeBuffer(size, allocator);
    if (!bytes || !source.ReadAt(position, bytes->GetData(), size)) return nullptr;
    if (bytes->IsCompressed()) bytes->Decompress();
    return bytes;
}

bool ReadArchive(IArchiveSource& source, nolt::IAllocator* allocator, const ArchiveEntrySink& sink,
                 const std::function<bool()>& stop) {
    libarchive::ArchiveFileList list;
    if (!ReadArchiveDirectory(source, allocator, list)) return false;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (stop && stop()) break;
        auto bytes = ReadArchiveEntry(source, allocator, list, i);
        if (bytes) sink(list.GetName(i), std::move(bytes));
    }
    return true;
}

}  // namespace qor::content
