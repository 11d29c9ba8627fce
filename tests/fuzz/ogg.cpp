// Ogg Vorbis entries as the music reader gets them: open, decode a while,
// rewind and decode again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/sound_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<qor::BinData>();
    bytes->Append(data, uint32_t(size));
    qor::audio::OggData ogg;
    if (!ogg.Load(bytes)) return 0;
    std::vector<uint8_t> chunk(16384);
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t got = 0;
        // A bounded decode: a tiny file may claim hours of sound.
        for (int i = 0; i < 32; ++i) {
            ogg.Read(chunk.data(), uint32_t(chunk.size()), &got);
            if (got < chunk.size()) break;
        }
        ogg.Rewind();
    }
    return 0;
}
