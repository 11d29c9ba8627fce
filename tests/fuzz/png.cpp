// PNG bytes from outside must decode or fail, never crash.
#include <cstddef>
#include <cstdint>

#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::image::Image image;
    if (platform::image::DecodePng(data, size, &image)) {
        if (image.rgba.size() != size_t(image.width) * image.height * 4) __builtin_trap();
    }
    return 0;
}
