// save/KRV.ini as the settings reader sees it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/app_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    AppSettings s;
    s.Parse(text);
    if (s.screenMode < 0 || s.screenMode > 2 || s.windowRotation < 0 || s.windowRotation > 2) std::abort();
    if (s.windowScale < AppSettings::kMinScale || s.windowScale > AppSettings::kMaxScale) std::abort();
    if (s.bgmVolume < 0 || s.bgmVolume > 100 || s.seVolume < 0 || s.seVolume > 100) std::abort();
    for (uint8_t b : s.keyConfig[0].padButtons)
        if (b >= 32 && b != 255) std::abort();
    // Once written, the file reads back to what it says. (The first rewrite
    // may differ: a stored value loses its quotes and outer blanks.)
    std::string written = s.Serialize(text);
    AppSettings again;
    again.Parse(written);
    std::string rewritten = again.Serialize(written);
    AppSettings third;
    third.Parse(rewritten);
    if (third.Serialize(rewritten) != rewritten) std::abort();
    return 0;
}
