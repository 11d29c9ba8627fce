#pragma once
// What the music reader does with an Ogg Vorbis entry: open, decode a while,
// rewind and decode again (a failed first decode set-up must not spoil the
// second). Shared by the Ogg fuzz targets.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/sound_data.h"

inline void RunOggReader(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<qor::BinData>();
    bytes->Append(data, uint32_t(size));
    qor::audio::OggData ogg;
    if (!ogg.Load(bytes)) return;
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
}
