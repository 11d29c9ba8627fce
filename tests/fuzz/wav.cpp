// WAVE entries as the effect reader gets them: parse, then read every byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/sound_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<qor::BinData>();
    bytes->Append(data, uint32_t(size));
    qor::audio::WaveData wave;
    if (!wave.Load(bytes)) return 0;
    std::vector<uint8_t> chunk(4096);
    uint32_t got = 0, total = 0;
    do {
        wave.Read(chunk.data(), uint32_t(chunk.size()), &got);
        total += got;
    } while (got == chunk.size());
    if (total != wave.GetDataSize()) __builtin_trap();
    return 0;
}
