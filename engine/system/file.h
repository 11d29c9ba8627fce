#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/read_file.h"

namespace qor::system {

// Read-only file handle of the engine.
class File {
public:
    File() = default;
    explicit File(const char* path) { Open(path); }
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const char* path);
    void Close();
    bool IsClosed() const { return !file_.IsOpen(); }
    // The whole size, -1 when closed. 64-bit so that no file of 2 GiB or more
    // reports a negative size; callers check it before allocating from it.
    int64_t GetSize() const { return file_.IsOpen() ? size_ : -1; }
    void Seek(int64_t offset);
    size_t Read(void* buffer, size_t count);
    const std::string& GetPath() const { return path_; }

private:
    platform::system::ReadFile file_;
    int64_t size_ = 0;
    std::string path_;
};

}  // namespace qor::system
