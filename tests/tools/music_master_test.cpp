/*
 * Checks the mastering of rendered music, for single pieces and for loops, on made-up samples
 * whose right result can be worked out by hand. Piece and Ramp build the input, MasterPiece or
 * MasterLoop returns new samples, and the tests look at length, peak and single frames. A piece is
 * cut to its notes and faded out at its end; a loop keeps its length and takes what rings on past
 * the end back into its start. Samples are interleaved, so stereo frame f lies at 2 * f and 2 * f
 * + 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tools/sound/music_master.h"

using tools::sound::MasterPiece;

namespace {

// Stereo: `lead` silent frames, `notes` frames of a square wave of
// `level`, then `tail` silent frames.
std::vector<int16_t> Piece(size_t lead, size_t notes, size_t tail, int16_t level) {
    std::vector<int16_t> s;
    // These frames are not 0, so cutting them needs a threshold; a search for the first sample
    // that is not 0 would keep them.
    for (size_t i = 0; i < lead; ++i) s.insert(s.end(), {3, -3});  // below the synthesiser's silence
    for (size_t i = 0; i < notes; ++i) {
        const int16_t v = (i / 50) % 2 ? level : int16_t(-level);
        s.insert(s.end(), {v, v});
    }
    for (size_t i = 0; i < tail; ++i) s.insert(s.end(), {0, 0});
    return s;
}

int Peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(int(v)));
    return p;
}

}  // namespace

TEST(MusicMaster, CutsTheSilenceAroundTheNotesAndLevelsThePeak) {
    struct Case {
        const char* what;
        size_t lead, notes, tail;
        int16_t level;
    } cases[] = {
        {"quiet, with silence on both sides", 4410, 44100, 22050, 2000},
        {"loud, starting at once", 0, 8820, 100, 32767},
        {"little more than the 20 ms fade", 10, 1000, 0, 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = MasterPiece(Piece(c.lead, c.notes, c.tail, c.level), 2, 44100);
        ASSERT_EQ(out.size(), 2 * c.notes) << "only the notes are left";
        // 0.89 x 32767 + 0.5 is cut to 29163 whatever the input level, so the quiet piece is
        // raised and the loud one lowered. In the third case the fade covers 882 of 1000 frames,
        // which leaves 118 at full level to hold the peak.
        EXPECT_EQ(Peak(out), int(0.89f * 32767.0f + 0.5f));
        EXPECT_EQ(std::abs(int(out[0])), Peak(out)) << "it starts at full level, with no fade-in";
        EXPECT_EQ(out[out.size() - 1], 0) << "the last frame fades to nothing";
        EXPECT_EQ(out[out.size() - 2], 0);
    }
}

TEST(MusicMaster, ARenderWithoutNotesGivesNothing) {
    EXPECT_TRUE(MasterPiece(Piece(1000, 0, 1000, 0), 2, 44100).empty());
    EXPECT_TRUE(MasterPiece({}, 2, 44100).empty());
    EXPECT_TRUE(MasterPiece({1000, 1000}, 0, 44100).empty());
}

namespace {

using tools::sound::MasterLoop;

// Mono: frame f holds `f + 1`, so where each frame lands is readable.
std::vector<int16_t> Ramp(size_t frames) {
    std::vector<int16_t> s(frames);
    // Counting from 1 keeps a played frame apart from silence, which is 0. The longest render here
    // has 12000 frames, so the values fit in 16 bits.
    for (size_t f = 0; f < frames; ++f) s[f] = static_cast<int16_t>(f + 1);
    return s;
}

}  // namespace

TEST(MusicMaster, ALoopKeepsItsLengthAndLaysItsOverhangOverItsStart) {
    // 44100 Hz: the overhang's cut end fades over 882 frames.
    struct Case {
        const char* what;
        size_t frames, loop;
    } cases[] = {
        {"an overhang shorter than the fade", 10000, 9500},
        {"an overhang longer than the fade", 12000, 10000},
        {"a render ending exactly on the loop", 10000, 10000},
        {"a render shorter than its loop (rests at its end)", 8000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto in = Ramp(c.frames);
        const auto out = MasterLoop(in, 1, 44100, c.loop, 1.0f);
        ASSERT_EQ(out.size(), c.loop) << "a loop is exactly its bars long";
        // Rebuild what the mix must be, then compare after the same levelling.
        const size_t over = c.frames > c.loop ? c.frames - c.loop : 0;
        const size_t fade = std::min<size_t>(over, 882);
        std::vector<double> want(c.loop, 0.0);
        for (size_t f = 0; f < c.frames; ++f) {
            const size_t left = c.frames - f;
            // The fade touches frames past the loop's end and reaches 0 on the last one, where
            // left is 1. For 10000 frames and a loop of 9500, fade is 500; frame 9500 has left =
            // 500, is scaled by 499 / 500 and lands on frame 0. With no overhang the first
            // condition is false throughout, so there is no division by 0.
            const double shape = f >= c.loop && left <= fade ? double(left - 1) / double(fade) : 1.0;
            want[f % c.loop] += in[f] * shape;
        }
        double top = 0;
        for (double v : want) top = std::max(top, std::abs(v));
        for (size_t f : {size_t{0}, over / 2, c.loop / 2, c.loop - 1}) {
            SCOPED_TRACE(f);
            EXPECT_NEAR(out[f], want[f] * 32767.0 / top, 1.0);
        }
        if (c.frames >= c.loop)
            EXPECT_NE(out[c.loop - 1], 0) << "the end of the loop is not faded: the piece goes on into its start";
        else
            EXPECT_EQ(out[c.frames], 0) << "the rests stay silent";
    }
}

TEST(MusicMaster, ALoopsOverhangAddsToItsStartAndTheSumIsLevelledWithoutClipping) {
    // A note sounding through the loop's end rings on over its start: the
    // start holds both, and the level is taken from that sum.
    std::vector<int16_t> in(2 * 3000);
    for (size_t f = 0; f < 3000; ++f) in[2 * f] = in[2 * f + 1] = 20000;
    const auto out = MasterLoop(in, 2, 44100, 2000, 0.5f);
    ASSERT_EQ(out.size(), 2u * 2000);
    // Frame 2000 lands on frame 0 and is 1000 frames from the end, before the fade of 882 begins,
    // so it adds in full. The sum of 40000 does not fit in 16 bits and has to be held wider until
    // it is levelled.
    EXPECT_EQ(out[0], int(0.5 * 32767 + 0.5)) << "40000 summed is the peak, brought to half scale";
    EXPECT_EQ(out[2 * 1500], int(0.25 * 32767 + 0.5)) << "past the overhang the note alone";
}

TEST(MusicMaster, ALoopOfNothingGivesNothing) {
    // The render holds nothing but the faint 3 and -3 and zeros. Levelling it to a peak would turn
    // that remainder into loud noise.
    EXPECT_TRUE(MasterLoop(Piece(1000, 0, 1000, 0), 2, 44100, 1500).empty()) << "silent";
    EXPECT_TRUE(MasterLoop(Ramp(100), 1, 44100, 0).empty()) << "no frames";
    EXPECT_TRUE(MasterLoop(Ramp(100), 0, 44100, 50).empty()) << "no channels";
}

TEST(MusicMaster, CountsTheSamplesARenderClipped) {
    EXPECT_EQ(tools::sound::ClippedSamples({0, 32766, -32767, 100}), 0u);
    // Both ends of the 16-bit range count as clipped, while 32766 and -32767 just inside them do
    // not.
    EXPECT_EQ(tools::sound::ClippedSamples({32767, 0, -32768, -32768}), 3u);
}
