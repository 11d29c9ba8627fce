#pragma once
#include <cstddef>

namespace platform::compress {

// Inflates one whole zlib stream into a buffer of the known unpacked size.
// True only when the stream is intact (checksum included), uses every input
// byte and gives exactly outSize bytes; on false the output is garbage.
// Each thread keeps its own decompressor, so any thread may call this.
bool InflateZlib(const void* in, size_t inSize, void* out, size_t outSize);

}  // namespace platform::compress
