#include "tools/file_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/system/read_file.h"

namespace tools {
namespace {

template <class Container>
bool ReadWhole(const std::string& path, Container* out) {
    // The game's own reader: a FIFO or a folder is refused, never waited on.
    platform::system::ReadFile file;
    if (!file.Open(path.c_str())) return false;
    out->clear();
    char buffer[65536];
    size_t n;
    while ((n = file.Read(buffer, sizeof buffer)) > 0) out->insert(out->end(), buffer, buffer + n);
    // A read that failed part way ends short of the size.
    return static_cast<int64_t>(out->size()) >= file.Size();
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) { return ReadWhole(path, bytes); }

bool ReadFileText(const std::string& path, std::string* text) { return ReadWhole(path, text); }

bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
    // One name per process and call: tools run side by side in a build.
    static std::atomic<unsigned> serial{0};
    const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    // O_EXCL makes the call fail if the temporary name already exists, instead of writing into
    // that file.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // A write may be short: if 60 of 100 bytes are taken, the next round sends the other 40.
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Closing can still report a write error, so it has to come before the rename.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace tools
