#include "platform/system/read_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform::system {

bool ReadFile::Open(const char* path) {
    Close();
    if (!path) return false;
    // Only a regular file, or a link to one: open() or read() on a FIFO or a
    // device would wait for a writer for ever.
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Without blocking all the same, in case something else took the name since.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // Readers share the file; only a writer changing it in place would need
    // it alone (ours write a new file and rename it over the old one).
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void ReadFile::Close() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

int64_t ReadFile::Size() const {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool ReadFile::Seek(int64_t offset) {
    if (fd_ < 0 || offset < 0) return false;
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

size_t ReadFile::Read(void* buffer, size_t count) {
    if (fd_ < 0 || !buffer) return 0;
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        size_t chunk = count - done;
        if (chunk > static_cast<size_t>(INT_MAX)) chunk = INT_MAX;
        ssize_t n = ::read(fd_, out + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error; bytes read before an error are still returned.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::string ProgramFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "./";
    // readlink writes no terminating zero, so the length must come from n.
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool SetWorkingDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string WorkingDirectory() {
    char buf[4096];
    return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string();
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// An existing folder counts as success; missing parents are not created.
bool CreateDirectory(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || DirectoryExists(path); }

}  // namespace platform::system
