// korvane-tool music IN.wav OUT.ogg [--score IN.mid]: a piece rendered from
// its score, made ready for the game and encoded.
#include <cmath>
#include <cstdio>

#include "engine/audio/sound_data.h"
#include "engine/system/util.h"
#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/sound/midi_timing.h"
#include "tools/sound/music_master.h"
#include "tools/sound/ogg_writer.h"

namespace {

// Longer than any stage; a damaged score asks no more memory than this.
constexpr int kLongestLoopSeconds = 1200;

// Loads the WAV, refuses one that clips, masters it as a loop or as a single piece, then encodes
// it. OUT is written in the last step, so any earlier failure leaves it alone.
int RunMusic(const std::vector<std::string>& args) {
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--score"))
        return tools::cli::UsageError("music", "needs IN.wav OUT.ogg [--score IN.mid]");
    qor::audio::WaveData wave;
    // LoadFile comes first, so the format is asked only of a file that loaded. The buffer below
    // holds 16-bit samples, which is why no other width passes.
    if (!wave.LoadFile(args[0].c_str()) || wave.GetBitsPerSample() != 16 || wave.GetChannels() < 1 ||
        wave.GetChannels() > 2 || wave.GetSamplesPerSec() == 0) {
        std::fprintf(stderr, "music: %s is not a 16-bit mono or stereo WAV file\n", args[0].c_str());
        return 1;
    }
    // The data size is in bytes and a sample takes two. Both channels are counted: one second of
    // stereo at 44,100 Hz is 88,200 samples.
    std::vector<int16_t> samples(wave.GetDataSize() / 2);
    uint32_t got = 0;
    if (!wave.Read(samples.data(), static_cast<uint32_t>(samples.size() * 2), &got)) got = 0;
    // A short read is cut to what arrived, so the zeros the vector began with are not taken for
    // silence in the piece. A failed read leaves it empty.
    samples.resize(got / 2);
    const auto channels = static_cast<uint16_t>(wave.GetChannels());
    const uint32_t rate = wave.GetSamplesPerSec();
    // Checked before mastering, since a later change of level cannot bring back peaks already cut
    // off.
    if (const size_t clipped = tools::sound::ClippedSamples(samples)) {
        std::fprintf(stderr, "music: %s clips in %zu samples: lower the volumes of its voices\n", args[0].c_str(),
                     clipped);
        return 1;
    }

    // The game loops a piece by its name; such a piece keeps the exact
    // length of its bars, which only its score knows.
    std::vector<int16_t> piece;
    // The output's name decides, not the input's: by the usage text "tune_.ogg" loops and
    // "tune.ogg" does not. Without the mark, a given --score is accepted but not read.
    if (qor::audio::HasLoopMark(qor::GetFileName(args[1]).c_str())) {
        if (args.size() != 4) {
            std::fprintf(stderr, "music: %s loops, and its length in bars needs --score\n", args[1].c_str());
            return 1;
        }
        std::vector<uint8_t> midi;
        tools::sound::MidiTiming timing;
        double seconds = 0;
        std::string why;
        // Each step needs the result of the one before, and the first failure stops the chain.
        // `seconds` is still 0 if the score could not be read or parsed, so the length message
        // below cannot appear for those.
        if (!tools::ReadFileBytes(args[3], &midi) || !tools::sound::ReadMidiTiming(midi, &timing, &why) ||
            !tools::sound::MidiLoopSeconds(timing, &seconds, &why) || seconds > kLongestLoopSeconds) {
            if (seconds > kLongestLoopSeconds) why = "a loop longer than " + std::to_string(kLongestLoopSeconds) + " s";
            std::fprintf(stderr, "music: %s: %s\n", args[3].c_str(), why.empty() ? "cannot read it" : why.c_str());
            return 1;
        }
        // The length is in frames, whatever the channel count: 60.5 s at 44,100 Hz is 2,668,050.
        piece = tools::sound::MasterLoop(samples, channels, rate, static_cast<size_t>(std::llround(seconds * rate)));
    } else {
        piece = tools::sound::MasterPiece(samples, channels, rate);
    }
    if (piece.empty()) {
        std::fprintf(stderr, "music: %s is silent\n", args[0].c_str());
        return 1;
    }
    std::vector<uint8_t> ogg = tools::sound::WriteOgg(channels, rate, piece, 0.5f);
    // An encoder that returns nothing counts as a failure, so no empty file is written.
    if (ogg.empty() || !tools::WriteFileBytes(args[1], ogg)) {
        std::fprintf(stderr, "music: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

tools::cli::Registration reg(
    {"music",
     "IN.wav OUT.ogg [--score IN.mid]\n"
     "      trims, levels and encodes a rendered piece; a piece whose name loops (\"_\"\n"
     "      before \".ogg\") keeps the length of its score's bars, its overhang laid over its start",
     &RunMusic});

}  // namespace
