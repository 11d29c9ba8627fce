#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::system {

// A read-only regular file. Any number of readers may hold it at once; a
// FIFO, a device or a folder is refused at once, as a missing file is.
class ReadFile {
public:
    ReadFile() = default;
    ~ReadFile() { Close(); }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Size in bytes; -1 when closed or unknown.
    int64_t Size() const;
    bool Seek(int64_t offset);
    // Bytes actually read: short at the end of the file, 0 on failure.
    size_t Read(void* buffer, size_t count);

private:
    int fd_ = -1;
};

// The folder that holds the running program, with a trailing '/'.
std::string ProgramFolder();
bool SetWorkingDirectory(const std::string& path);
std::string WorkingDirectory();
bool DirectoryExists(const std::string& path);
// Anything at all there, a link to nothing too.
bool PathExists(const std::string& path);
bool CreateDirectory(const std::string& path);

}  // namespace platform::system
