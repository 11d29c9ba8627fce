// DDS bytes from outside must decode or fail, never crash. The input is
// fuzzed behind a valid-looking header as well, so the pixel paths get hit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::image::Image image;
    platform::image::DecodeDds(data, size, &image);
    if (size >= 4) {
        static const uint32_t kFourCc[4] = {0x31545844, 0x33545844, 0x35545844, 0};
        std::vector<uint8_t> d(128, 0);
        std::memcpy(d.data(), "DDS ", 4);
        d[4] = 124;
        d[12] = uint8_t(1 + (data[0] & 31));  // height
        d[16] = uint8_t(1 + (data[1] & 31));  // width
        uint32_t four = kFourCc[data[2] & 3];
        d[80] = four ? 0x4 : 0x41;
        std::memcpy(&d[84], &four, 4);
        d[88] = 32;
        const uint32_t masks[4] = {0xff0000, 0xff00, 0xff, data[3] & 1 ? 0xff000000u : 0x0f000000u};
        std::memcpy(&d[92], masks, 16);
        d.insert(d.end(), data + 4, data + size);
        if (platform::image::DecodeDds(d.data(), d.size(), &image) &&
            image.rgba.size() != size_t(image.width) * image.height * 4)
            __builtin_trap();
    }
    return 0;
}
