/*
 * Turns sound recipes into samples and WAV files and checks both by their numbers. The recipe
 * tests call Synthesize on short texts and inspect the error or the sample values. The writer test
 * feeds its output to the game's WaveData loader, so the two must agree on the format.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/sound_data.h"
#include "tests/fixtures/sound_fixtures.h"
#include "tools/sound/recipe.h"
#include "tools/sound/wav_writer.h"

using tools::sound::Sound;
using tools::sound::Synthesize;

TEST(SoundRecipe, BadRecipesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"rate 44100\nbeep at=0", "line 2: unknown statement: beep"},
        {"tone at=0 dur=x", "line 1: bad number: dur=x"},
        {"tone freq=H4", "line 1: bad frequency: H4"},
        {"tone wave=organ", "line 1: unknown wave: organ"},
        {"tone dur=-1", "line 1: negative or too long time"},
        {"channels 3", "line 1: bad channels"},
        {"seq notes=\"C4 Q4\" step=0.1", "line 1: bad note: Q4"},
        {"seq notes=\"C4\"", "line 1: bad seq"},
        {"tone at=0 dur=0 release=0", "the sound is empty"},
    };
    for (const Case& c : cases) {
        Sound s;
        std::string error;
        EXPECT_FALSE(Synthesize(c.text, &s, &error)) << c.text;
        // The whole message has to match, line number included. The empty sound belongs to no
        // single statement, so its message has no line.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SoundRecipe, SequencesPlaceNotesOnTheirSteps) {
    Sound s;
    std::string error;
    ASSERT_TRUE(
        Synthesize("rate 8000\nchannels 1\nlength 1\n"
                   "seq at=0.25 step=0.25 notes=\"A4 - A5\" wave=square vol=0.5 attack=0 release=0 # comment\n",
                   &s, &error))
        << error;
    ASSERT_EQ(s.samples.size(), 8000u);
    EXPECT_EQ(s.rate, 8000u);
    // Mean absolute level over samples [from, to). A square wave stays at its full level, so
    // volume 0.5 gives about half of 32768, or 16384. At 8000 samples a second each 0.25 s step
    // covers 2000 samples.
    auto energy = [&](int from, int to) {
        double e = 0;
        for (int i = from; i < to; ++i) e += std::abs(s.samples[i]);
        return e / (to - from);
    };
    EXPECT_EQ(energy(0, 2000), 0);                // before the sequence
    EXPECT_NEAR(energy(2000, 4000), 16384, 100);  // A4
    EXPECT_EQ(energy(4000, 6000), 0);             // the rest
    EXPECT_NEAR(energy(6000, 8000), 16384, 100);  // A5
}

TEST(SoundRecipe, LoopsWrapTheirTailsToTheStart) {
    const char* body = "rate 8000\nchannels 2\nlength 0.5\ntone at=0.4 dur=0.1 release=0.1 wave=square pan=1\n";
    Sound once, looped;
    std::string error;
    ASSERT_TRUE(Synthesize(body, &once, &error));
    ASSERT_TRUE(Synthesize(std::string(body) + "loop\n", &looped, &error));
    // Stereo samples are interleaved, so index 1 is the right channel of the first frame. The tone
    // ends at 0.4 + 0.1 = 0.5 s, exactly the length, and only its release runs over.
    EXPECT_EQ(once.samples[1], 0);
    EXPECT_NE(looped.samples[1], 0);  // the release, wrapped to the start
    EXPECT_EQ(looped.samples[0], 0);  // full right pan: the left stays silent
}

TEST(WavWriter, WritesWhatTheGameReads) {
    const auto pcm = fixtures::Pattern16(101, 1);
    qor::audio::WaveData w;
    ASSERT_TRUE(w.Load(fixtures::ToBinData(tools::sound::WriteWav16(1, 22050, pcm))));
    EXPECT_EQ(w.GetChannels(), 1u);
    EXPECT_EQ(w.GetSamplesPerSec(), 22050u);
    std::vector<int16_t> got(101);
    uint32_t n = 0;
    // The size is in bytes: 101 samples of 2 bytes each.
    w.Read(got.data(), 202, &n);
    EXPECT_EQ(got, pcm);
    // 8-bit data of odd size carries the pad byte.
    const uint8_t odd[3] = {1, 2, 3};
    const auto file = tools::sound::WriteWav(1, 8000, 8, odd, 3);
    // 44 bytes of headers, 3 of data and 1 of padding. The size read back below must still be 3.
    EXPECT_EQ(file.size(), 44u + 4u);
    ASSERT_TRUE(w.Load(fixtures::ToBinData(file)));
    EXPECT_EQ(w.GetDataSize(), 3u);
}
