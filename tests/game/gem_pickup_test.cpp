// What collecting a gem gives: the gem counter, its cap and peak, the points
// of each type and the sound, read from the mode being played.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/param_table.h"
#include "game/gem/gem_pickup.h"
#include "game/player_context.h"
#include "tests/game/table_host.h"

namespace {

using game::GemPickup;
using game::PickUpGem;
using game::PlayerContext;

// The two modes' tables, NORMAL at the defaults and RANKER with points of
// its own.
class Tables : public fixtures::TableHost {
public:
    Tables() {
        for (int32_t mode : {0, 1}) {
            // Tripled values make a read from the wrong mode visible: a medium crystal adds 10 in
            // mode 0 and 30 in mode 1. Mode 2 is given no values at all.
            const int32_t k = mode == 0 ? 1 : 3;
            Set(mode, game::GPARAM_GEM_CRYSTAL_POINT_00, 5 * k);
            Set(mode, game::GPARAM_GEM_CRYSTAL_POINT_01, 10 * k);
            Set(mode, game::GPARAM_GEM_CRYSTAL_POINT_02, 20 * k);
            Set(mode, game::GPARAM_SCORE_CRYSTAL_00, 10 * k);
            Set(mode, game::GPARAM_SCORE_CRYSTAL_01, 11 * k);
            Set(mode, game::GPARAM_SCORE_CRYSTAL_02, 12 * k);
            Set(mode, game::GPARAM_SCORE_GOLD_BASE, k);
        }
    }
};

TEST(GemPickup, EachTypeCountsScoresAndSoundsByTheModePlayed) {
    struct Case {
        const char* what;
        // The peak moves only when the counter passes it: 120 under a peak of 500 leaves 500. The
        // cap applies after adding, so 99990 + 20 becomes 99999, while the score is paid in full.
        // Gold of type 5 in mode 1 gives 3 * 100 * (5 - 2) = 900.
        int32_t mode, type, counter, peak;
        int32_t counterAfter, peakAfter;
        int64_t score;
        GemPickup::Sound sound;
    } cases[] = {
        {"small crystal", 0, 0, 100, 100, 105, 105, 10, GemPickup::kCrystal},
        {"medium crystal", 0, 1, 100, 100, 110, 110, 11, GemPickup::kCrystal},
        {"large crystal", 0, 2, 100, 100, 120, 120, 12, GemPickup::kCrystal},
        {"under an older peak", 0, 2, 100, 500, 120, 500, 12, GemPickup::kCrystal},
        {"capped at 99 999", 0, 2, 99990, 99990, 99999, 99999, 12, GemPickup::kCrystal},
        {"at the cap", 0, 0, 99999, 99999, 99999, 99999, 10, GemPickup::kCrystal},
        {"RANKER's points", 1, 1, 100, 100, 130, 130, 33, GemPickup::kCrystal},
        // Gold: base x counter x (type - 2), the counter unchanged.
        {"gold 00", 0, 3, 250, 300, 250, 300, 250, GemPickup::kGold},
        {"gold 07", 0, 10, 250, 300, 250, 300, 2000, GemPickup::kGold},
        {"gold with no gems counted", 0, 10, 0, 0, 0, 0, 0, GemPickup::kGold},
        {"RANKER's gold base", 1, 5, 100, 100, 100, 100, 900, GemPickup::kGold},
        {"type 11", 0, 11, 100, 100, 100, 100, 0, GemPickup::kNone},
        {"type -1", 0, -1, 100, 100, 100, 100, 0, GemPickup::kNone},
        {"a mode without a table", 2, 2, 100, 100, 100, 100, 0, GemPickup::kCrystal},
    };
    Tables tables;
    for (const Case& c : cases) {
        PlayerContext player(nullptr);
        player.gemCounter = c.counter;
        player.peakGemCounter = c.peak;
        // The counter and peak change in the player itself; the score and sound are only returned.
        const GemPickup got = PickUpGem(player, &tables, c.mode, c.type);
        EXPECT_EQ(player.gemCounter, c.counterAfter) << c.what;
        EXPECT_EQ(player.peakGemCounter, c.peakAfter) << c.what;
        EXPECT_EQ(got.score, c.score) << c.what;
        EXPECT_EQ(got.sound, c.sound) << c.what;
    }
}

TEST(GemPickup, GoldScoresInSixtyFourBitsAndDamagedPointsKeepTheCounterInRange) {
    Tables tables;
    // 2685 x 99 999 x 8 is past 2^31: the sum stays positive and exact.
    tables.Set(0, game::GPARAM_SCORE_GOLD_BASE, 2685);
    PlayerContext player(nullptr);
    player.gemCounter = 99999;
    // The product is 2147978520, just over 2^31. The int64_t factor comes first so that the
    // expected value is itself multiplied in 64 bits.
    EXPECT_EQ(PickUpGem(player, &tables, 0, 10).score, int64_t{2685} * 99999 * 8);
    tables.Set(0, game::GPARAM_SCORE_GOLD_BASE, INT32_MAX);
    EXPECT_EQ(PickUpGem(player, &tables, 0, 10).score, int64_t{INT32_MAX} * 99999 * 8);

    struct Case {
        // The sum is held between 0 and 99999 and must not wrap on the way: 99000 + INT32_MAX does
        // not fit in 32 bits, yet has to end at the cap. A negative result stops at 0, as 20 - 50
        // does.
        int32_t points, counter, after;
    } cases[] = {{INT32_MAX, 99000, 99999}, {INT32_MAX, INT32_MAX, 99999}, {-50, 20, 0}, {INT32_MIN, 5, 0}};
    for (const Case& c : cases) {
        tables.Set(0, game::GPARAM_GEM_CRYSTAL_POINT_00, c.points);
        // One player serves all the cases, so the counter is set again before each pickup.
        player.gemCounter = c.counter;
        PickUpGem(player, &tables, 0, 0);
        EXPECT_EQ(player.gemCounter, c.after) << c.points << " on " << c.counter;
    }
}

// A null table host counts as zero points: the counter stays at 7, and the sound follows from the
// type alone.
TEST(GemPickup, WithoutTablesACrystalStillSoundsAndScoresNothing) {
    PlayerContext player(nullptr);
    player.gemCounter = 7;
    const GemPickup got = PickUpGem(player, nullptr, 0, 1);
    EXPECT_EQ(got.score, 0);
    EXPECT_EQ(got.sound, GemPickup::kCrystal);
    EXPECT_EQ(player.gemCounter, 7);
}

}  // namespace
