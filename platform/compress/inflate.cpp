#include "platform/compress/inflate.h"

#include <libdeflate.h>

#include <memory>

namespace platform::compress {

namespace {

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One per thread, made on first use: the loader thread inflates every entry
// of an archive with the same one instead of allocating one per entry.
libdeflate_decompressor* ThreadDecompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

}  // namespace

bool InflateZlib(const void* in, size_t inSize, void* out, size_t outSize) {
    if (!in || (!out && outSize)) return false;
    libdeflate_decompressor* d = ThreadDecompressor();
    if (!d) return false;
    unsigned char none = 0;
    size_t used = 0;
    // No actual-size pointer: the library then fails a stream that gives
    // fewer than outSize bytes as well as one that would give more.
    const libdeflate_result rc =
        libdeflate_zlib_decompress_ex(d, in, inSize, out ? out : &none, outSize, &used, nullptr);
    return rc == LIBDEFLATE_SUCCESS && used == inSize;
}

}  // namespace platform::compress
