/*
 * Builds a PCM wave file in memory as a byte vector, writing header fields low byte first whatever
 * the byte order of the host. WriteWav16 lays out 16-bit samples the same way and passes the bytes
 * to WriteWav, which copies them as they are behind a 44-byte header.
 */
#include "tools/sound/wav_writer.h"

#include <cstring>

namespace tools::sound {

namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}
}  // namespace

std::vector<uint8_t> WriteWav(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample, const void* pcm,
                              uint32_t bytes) {
    std::vector<uint8_t> out;
    const uint32_t pad = bytes & 1;
    out.reserve(44 + bytes + pad);
    PutTag(out, "RIFF");
    // Counts what follows the first eight bytes, pad included: 3 data bytes give 36 + 3 + 1 = 40.
    Put32(out, 36 + bytes + pad);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    const uint16_t block = uint16_t(channels * (bitsPerSample / 8));
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, samplesPerSec);
    // Bytes per second: 44100 Hz in 16-bit stereo is 44100 * 4 = 176400.
    Put32(out, samplesPerSec * block);
    Put16(out, block);
    Put16(out, bitsPerSample);
    PutTag(out, "data");
    // The pad byte is left out here, so a reader sees the true data length.
    Put32(out, bytes);
    const uint8_t* p = static_cast<const uint8_t*>(pcm);
    if (bytes) out.insert(out.end(), p, p + bytes);
    if (pad) out.push_back(0);
    return out;
}

std::vector<uint8_t> WriteWav16(uint16_t channels, uint32_t samplesPerSec, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> pcm(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        pcm[2 * i] = uint8_t(uint16_t(samples[i]));
        pcm[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    return WriteWav(channels, samplesPerSec, 16, pcm.data(), uint32_t(pcm.size()));
}

}  // namespace tools::sound
