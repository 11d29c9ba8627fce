// korvane-tool music IN.wav OUT.ogg: a piece rendered from its score, made
// ready for the game and encoded.
#include <cstdio>

#include "engine/audio/sound_data.h"
#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/sound/music_master.h"
#include "tools/sound/ogg_writer.h"

namespace {

int RunMusic(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: korvane-tool music IN.wav OUT.ogg\n");
        return 2;
    }
    qor::audio::WaveData wave;
    if (!wave.LoadFile(args[0].c_str()) || wave.GetBitsPerSample() != 16 || wave.GetChannels() < 1 ||
        wave.GetChannels() > 2) {
        std::fprintf(stderr, "music: %s is not a 16-bit mono or stereo WAV file\n", args[0].c_str());
        return 1;
    }
    std::vector<int16_t> samples(wave.GetDataSize() / 2);
    uint32_t got = 0;
    if (!wave.Read(samples.data(), static_cast<uint32_t>(samples.size() * 2), &got)) got = 0;
    samples.resize(got / 2);
    const auto channels = static_cast<uint16_t>(wave.GetChannels());
    std::vector<int16_t> piece = tools::sound::MasterPiece(samples, channels, wave.GetSamplesPerSec());
    if (piece.empty()) {
        std::fprintf(stderr, "music: %s is silent\n", args[0].c_str());
        return 1;
    }
    std::vector<uint8_t> ogg = tools::sound::WriteOgg(channels, wave.GetSamplesPerSec(), piece, 0.5f);
    if (ogg.empty() || !tools::WriteFileBytes(args[1], ogg)) {
        std::fprintf(stderr, "music: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

tools::cli::Registration reg({"music", "IN.wav OUT.ogg   trim, level and encode a rendered piece", &RunMusic});

}  // namespace
