#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound/midi_timing.h"

namespace {

void Read(const std::vector<uint8_t>& bytes) {
    tools::sound::MidiTiming timing;
    std::string why;
    if (!tools::sound::ReadMidiTiming(bytes, &timing, &why)) return;
    double seconds = 0;
    tools::sound::MidiLoopSeconds(timing, &seconds, &why);
    tools::sound::MidiSeconds(timing, static_cast<double>(timing.endTick));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As a whole file, and as the one track of a good header, so that random
    // bytes reach the events too.
    Read(std::vector<uint8_t>(data, data + size));
    std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    const auto n = static_cast<uint32_t>(size);
    file.insert(file.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    file.insert(file.end(), data, data + size);
    Read(file);
    return 0;
}
