#pragma once
#include <cstddef>

namespace platform::compress {

// Packs `size` bytes into one zlib stream (header, deflate data, Adler-32)
// at the given level (0..9), in a single pass over all of the input. The
// bytes written, or 0 when the stream does not fit in `capacity` or the
// level is refused. Other deflaters give other, equally valid streams, so
// callers never compare packed bytes.
size_t ZlibDeflate(const void* source, size_t size, void* destination, size_t capacity, int level);

}  // namespace platform::compress
