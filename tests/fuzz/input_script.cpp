/*
 * Parses arbitrary bytes as an input script and, if that succeeds, reads keys and pads back at
 * both ends of it.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input/scripted_input.h"
#include "tools/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::input::ScriptedInput script;
    std::string error;
    if (!tools::ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), &script, &error))
        return 0;
    // Read a few frames back, around the ends of the script too.
    uint8_t keys[platform::input::kKeyCount];
    platform::input::PadState pad;
    const int last = script.FrameCount();
    // The value last is one past the final frame; an empty script makes last - 1 negative, which
    // is skipped.
    for (int f : {0, 1, last - 1, last}) {
        if (f < 0) continue;
        script.KeysAt(f, keys);
        for (int p = 0; p < script.PadCount(); ++p) script.PadAt(f, p, &pad);
    }
    return 0;
}
