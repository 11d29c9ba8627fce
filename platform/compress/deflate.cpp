#include "platform/compress/deflate.h"

#include <zlib.h>

#include <climits>

namespace platform::compress {

size_t ZlibDeflate(const void* source, size_t size, void* destination, size_t capacity, int level) {
    if ((!source && size > 0) || !destination) return 0;
    // One deflate call takes 32-bit counts.
    if (size > UINT_MAX || capacity > UINT_MAX) return 0;
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(source));
    z.avail_in = static_cast<uInt>(size);
    z.next_out = static_cast<Bytef*>(destination);
    z.avail_out = static_cast<uInt>(capacity);
    const int rc = deflate(&z, Z_FINISH);
    const size_t written = capacity - z.avail_out;
    deflateEnd(&z);
    return rc == Z_STREAM_END ? written : 0;
}

}  // namespace platform::compress
