/*
 * Wraps zlib's one-shot compression: a caller sizes its buffer with DeflateZlibBound, then
 * DeflateZlib returns the finished stream's length, or 0 for each failure.
 */
#include "platform/compress/deflate.h"

#include <zlib.h>

#include <climits>
#include <cstdint>

namespace platform::compress {

size_t DeflateZlib(const void* in, size_t inSize, void* out, size_t outCapacity) {
    if ((!in && inSize) || !out || inSize > UINT_MAX || outCapacity == 0) return 0;
    static const Bytef none = 0;
    if (!in) in = &none;
    if (outCapacity > UINT_MAX) outCapacity = UINT_MAX;
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(in));
    z.avail_in = static_cast<uInt>(inSize);
    z.next_out = static_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(outCapacity);
    size_t written = 0;
    // With Z_FINISH, running out of room gives Z_OK instead of Z_STREAM_END. A 100 byte buffer
    // with 30 left over gives 70.
    if (deflate(&z, Z_FINISH) == Z_STREAM_END) written = outCapacity - z.avail_out;
    deflateEnd(&z);
    return written;
}

size_t DeflateZlibBound(size_t inSize) {
    return inSize > UINT_MAX ? SIZE_MAX : static_cast<size_t>(compressBound(static_cast<uLong>(inSize)));
}

}  // namespace platform::compress
