// Ogg Vorbis entries as the music reader gets them. Most damage here breaks a
// page checksum, so the page is dropped before the codec sees it; ogg_pages
// mends the checksums to reach the codec's headers.
#include "tests/fuzz/ogg_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunOggReader(data, size);
    return 0;
}
