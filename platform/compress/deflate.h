#pragma once
#include <cstddef>

namespace platform::compress {

// Packs the bytes as one zlib stream at level 1 (what the content tools have
// always written, so rebuilt archives stay byte for byte the same). Bytes
// written, 0 when the stream does not fit.
size_t DeflateZlib(const void* in, size_t inSize, void* out, size_t outCapacity);

// Room a stream of inSize bytes can need in the worst case.
size_t DeflateZlibBound(size_t inSize);

}  // namespace platform::compress
