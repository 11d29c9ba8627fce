// Ogg Vorbis entries whose damage keeps every page's checksum right, as a
// file damaged before it was packed into pages would: the mutations reach
// the Vorbis headers and packets instead of being dropped with their page.
#include <vector>

#include "tests/fuzz/ogg_run.h"
#include "tools/sound/ogg_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> pages(data, data + size);
    tools::sound::RecomputeOggChecksums(pages.data(), pages.size());
    RunOggReader(pages.data(), pages.size());
    return 0;
}
