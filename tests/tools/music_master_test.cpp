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
