/*
 * Wraps the platform's read handle with a remembered path and size. Open closes any earlier file
 * first, so a failed open, even on a null path, leaves path and size cleared.
 */
#include "engine/system/file.h"

namespace qor::system {

bool File::Open(const char* path) {
    Close();
    if (!path || !file_.Open(path)) return false;
    int64_t size = file_.Size();
    if (size < 0) {
        file_.Close();
        return false;
    }
    path_ = path;
    size_ = size;
    return true;
}

void File::Close() {
    file_.Close();
    size_ = 0;
    path_.clear();
}

void File::Seek(int64_t offset) {
    if (file_.IsOpen()) file_.Seek(offset);
}

size_t File::Read(void* buffer, size_t count) {
    if (!buffer) return 0;
    return file_.Read(buffer, count);
}

}  // namespace qor::system
