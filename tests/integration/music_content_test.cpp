// The built music through the game's own decoder: each stage's piece loops
// (its name says so) and lasts exactly its score's whole bars, with no gap,
// fade or click where it comes round; the title's piece plays once and ends
// faded. None of them clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sound_data.h"
#include "engine/content/bin_data.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "tests/integration/tool_root.h"
#include "tools/file_bytes.h"
#include "tools/sound/midi_timing.h"

namespace {

constexpr uint32_t kRate = 44100;

struct Piece {
    std::vector<int16_t> samples;  // stereo
    size_t Frames() const { return samples.size() / 2; }
    double Rms(size_t from, size_t frames) const {
        double sum = 0;
        for (size_t i = 2 * from; i < 2 * (from + frames); ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(2 * frames));
    }
    int Peak() const {
        int p = 0;
        for (int16_t v : samples) p = std::max(p, std::abs(int(v)));
        return p;
    }
    // The largest change from one frame to the next over [from, to), either channel.
    int LargestStep(size_t from, size_t to) const {
        int top = 0;
        for (size_t f = from; f + 1 < to; ++f)
            for (size_t c = 0; c < 2; ++c) top = std::max(top, std::abs(samples[2 * (f + 1) + c] - samples[2 * f + c]));
        return top;
    }
};

// `name` from the built archive, decoded; empty when it is missing or not
// a 16-bit stereo Ogg Vorbis piece at the mixer's rate.
Piece Decode(const std::string& archive, const std::string& name) {
    qor::content::ContentManager content(nullptr);
    EXPECT_TRUE(content.Start());
    qor::content::RegisterCoreReaders(content);
    EXPECT_TRUE(qor::content::LoadArchiveAndWait(content, itest::PrivateBuiltFile("content/" + archive)));
    auto bytes = content.Get<qor::BinData>(name);
    EXPECT_TRUE(bytes) << name << " is not in " << archive;
    Piece piece;
    if (!bytes) return piece;
    qor::audio::OggData ogg;
    std::string why;
    EXPECT_TRUE(ogg.Load(bytes, &why)) << name << ": " << why;
    EXPECT_EQ(ogg.GetChannels(), 2u);
    EXPECT_EQ(ogg.GetSamplesPerSec(), kRate);
    EXPECT_EQ(ogg.GetBitsPerSample(), 16u);
    if (ogg.GetChannels() != 2 || ogg.GetSamplesPerSec() != kRate || ogg.GetBitsPerSample() != 16) return piece;
    piece.samples.resize(ogg.GetDataSize() / 2);
    uint32_t got = 0;
    EXPECT_TRUE(ogg.Read(piece.samples.data(), static_cast<uint32_t>(piece.samples.size() * 2), &got));
    piece.samples.resize(got / 2);
    return piece;
}

void ExpectLevelled(const Piece& p) {
    EXPECT_GT(p.Peak(), 0.8 * 32767) << "brought up to the game's level";
    EXPECT_LT(p.Peak(), 32767) << "clipped";
    EXPECT_GT(p.Rms(0, p.Frames()), 0.05 * 32767) << "loud enough to hear over the effects";
}

TEST(MusicContent, EachLoopingPieceLoopsOnItsBarLinesWithoutAGapOrClick) {
    // Each stage's piece, then the ending's.
    for (int n = 1; n <= 6; ++n) {
        char name[32], archive[32];
        std::snprintf(name, sizeof name, "stage%02d_", n);
        std::snprintf(archive, sizeof archive, "stage%02d.pac", n);
        if (n == 6) {
            std::snprintf(name, sizeof name, "ending_");
            std::snprintf(archive, sizeof archive, "ending.pac");
        }
        SCOPED_TRACE(name);
        ASSERT_TRUE(qor::audio::HasLoopMark((std::string(name) + ".ogg").c_str()));
        const Piece p = Decode(archive, std::string(name) + ".ogg");
        ASSERT_GT(p.Frames(), kRate * 20) << "a looping piece lasts long enough not to wear";

        // Its length is its score's bars, to the frame.
        std::vector<uint8_t> midi;
        const std::string score = std::string("content-generated/music/") + name + ".work/" + name + ".mid";
        ASSERT_TRUE(tools::ReadFileBytes(itest::PrivateBuiltFile(score), &midi)) << score;
        tools::sound::MidiTiming timing;
        double seconds = 0;
        std::string why;
        ASSERT_TRUE(tools::sound::ReadMidiTiming(midi, &timing, &why)) << why;
        ASSERT_TRUE(tools::sound::MidiLoopSeconds(timing, &seconds, &why)) << why;
        EXPECT_EQ(p.Frames(), size_t(std::llround(seconds * kRate)));
        ExpectLevelled(p);

        // Both ends sound as much as the piece does (no silence cut in, no
        // fade), and the step from the last frame to the first is no larger
        // than the steps the music itself makes around it.
        const size_t ms10 = kRate / 100, near = kRate / 10;
        const double rms = p.Rms(0, p.Frames());
        EXPECT_GT(p.Rms(0, ms10), 0.2 * rms) << "its first 10 ms";
        EXPECT_GT(p.Rms(p.Frames() - ms10, ms10), 0.2 * rms) << "its last 10 ms";
        int seam = 0;
        for (size_t c = 0; c < 2; ++c)
            seam = std::max(seam, std::abs(p.samples[c] - p.samples[2 * (p.Frames() - 1) + c]));
        EXPECT_LE(seam, std::max(p.LargestStep(0, near), p.LargestStep(p.Frames() - near, p.Frames())));
    }
}

TEST(MusicContent, TheTitlesPiecePlaysOnceAndEndsFaded) {
    ASSERT_FALSE(qor::audio::HasLoopMark("title.ogg"));
    const Piece p = Decode("common.pac", "title.ogg");
    ASSERT_GT(p.Frames(), kRate * 10);
    ExpectLevelled(p);
    EXPECT_GT(p.Rms(0, kRate / 100), 0.0) << "it starts with its first note";
    EXPECT_LT(p.Rms(p.Frames() - kRate / 200, kRate / 200), 0.01 * 32767) << "its end fades out";
}

}  // namespace
