// The score and stock rules: what a score, an item and a lost life do to
// the player's stocks, read from the mode's table, and the sounds they ask
// for in the order they play.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/param_table.h"
#include "game/item/item_task.h"
#include "game/player/score_rules.h"
#include "game/player_context.h"
#include "tests/game/table_host.h"

namespace {

using game::PlayerContext;
using game::ScoreSounds;
using game::ScoreTable;

constexpr int32_t kBombItem = ScoreSounds::kBombItem;
constexpr int32_t kLifeUp = ScoreSounds::kLifeUp;
// A stock holding this value counts as full when an item arrives, and both restocks leave it as it
// is, so the cases expect it back unchanged.
constexpr int32_t kInf = PlayerContext::kInfinite;

// NORMAL's table as the game ships it: 3 of each to start, up to 5 lives
// and 6 bombs, lives at 15 and 50 million, a full stock's bonus 1 million
// for a life and half a million for a bomb.
class Rules {
public:
    Rules() {
        const struct {
            int32_t row, value;
        } rows[] = {
            {game::GPARAM_LIFE_COUNT, 3},
            {game::GPARAM_BOMB_COUNT, 3},
            {game::GPARAM_MAX_LIFE_COUNT, 5},
            {game::GPARAM_MAX_BOMB_COUNT, 6},
            {game::GPARAM_LIFE_UP_SCORE_1ST_B, 1500},
            {game::GPARAM_LIFE_UP_SCORE_2ND_B, 5000},
            {game::GPARAM_LIFE_MAX_BONUS_B, 100},
            {game::GPARAM_BOMB_MAX_BONUS_B, 50},
        };
        for (const auto& r : rows) host.Set(0, r.row, r.value);
        // Has to come after the rows are set, since the thresholds are worked out from them: 1500
        // gives 1500 x 10'000 = 15'000'000 and 5000 gives 50'000'000.
        table.lifeUps = game::LifeUpScores(table);
    }
    // A player of this table's mode with these stocks.
    PlayerContext Player(int32_t lives, int32_t bombs, uint64_t score = 0) {
        PlayerContext p(&host);
        p.lives = lives;
        p.bombs = bombs;
        p.score = score;
        // Starts level with the score, so a case can check that both end on the same value. A test
        // that needs a higher one sets it afterwards.
        p.highScore = score;
        return p;
    }

    fixtures::TableHost host;
    // Mode 0 is the mode the constructor sets its rows under. The thresholds start empty and are
    // filled there.
    ScoreTable table{&host, 0, {}};
};

// Keeps just the first count entries, so a comparison checks the number and order of the sounds
// and ignores the unused rest of ids.
std::vector<int32_t> Ids(const ScoreSounds& s) { return {s.ids.begin(), s.ids.begin() + s.count}; }

// A threshold grants a life once, when the score reaches it. At full lives it pays the life bonus
// instead, and that bonus is doubled too: 5 doubled takes 14'999'990 to 15'000'000, then 2 x
// 1'000'000 makes 17'000'000. One large amount can pass both thresholds, so 60'000'000 turns 2
// lives into 4.
TEST(ScoreRules, AddScoreDoublesCapsAndGrantsLives) {
    const uint64_t kCap = PlayerContext::kMaxScore;
    const struct {
        const char* what;
        bool doubling;
        uint64_t score;
        int32_t lives;
        // Signed, so that negative amounts can be tried. INT64_MAX with doubling on no longer fits
        // a signed 64-bit value, yet the score must stop at kCap and not wrap.
        std::vector<int64_t> amounts;
        uint64_t wantScore;
        int32_t wantLives;
        std::vector<int32_t> sounds;
    } cases[] = {
        {"plain", false, 0, 3, {10}, 10, 3, {}},
        {"doubled", true, 0, 3, {10}, 20, 3, {}},
        {"an exact threshold", false, 14'999'990, 3, {10}, 15'000'000, 4, {kLifeUp}},
        {"nothing more at it", false, 14'999'990, 3, {10, 0}, 15'000'000, 4, {kLifeUp}},
        {"two at once", false, 0, 2, {60'000'000}, 60'000'000, 4, {kLifeUp, kLifeUp}},
        {"full lives: the bonus", false, 14'999'990, 5, {10}, 16'000'000, 5, {kLifeUp}},
        {"a doubled bonus", true, 14'999'990, 5, {5}, 17'000'000, 5, {kLifeUp}},
        {"the second threshold at full lives", false, 49'999'995, 5, {10}, 51'000'005, 5, {kLifeUp}},
        {"the cap", false, kCap - 5, 3, {10}, kCap, 3, {}},
        {"the cap against a huge amount", true, 1, 3, {INT64_MAX}, kCap, 5, {kLifeUp, kLifeUp}},
        {"negative adds nothing", false, 100, 3, {-50}, 100, 3, {}},
        {"the most negative adds nothing", false, 100, 3, {INT64_MIN}, 100, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rules rules;
        PlayerContext p = rules.Player(c.lives, 3, c.score);
        p.scoreDoubling = c.doubling;
        std::vector<int32_t> sounds;
        // Each amount is its own call on the same player and the sounds are strung together, so a
        // threshold granted again by the later 0 would show as a second kLifeUp.
        for (int64_t a : c.amounts)
            for (int32_t id : Ids(game::AddScore(p, rules.table, a))) sounds.push_back(id);
        EXPECT_EQ(p.score, c.wantScore);
        EXPECT_EQ(p.highScore, c.wantScore) << "the high score follows";
        EXPECT_EQ(p.lives, c.wantLives);
        EXPECT_EQ(sounds, c.sounds);
    }
}

TEST(ScoreRules, TheHighScoreStaysAboveALowerScore) {
    Rules rules;
    PlayerContext p = rules.Player(3, 3);
    // Raised after Player, which had set it to the score of 0. Adding 10 leaves the score below
    // 1000, so the high score must not move.
    p.highScore = 1000;
    game::AddScore(p, rules.table, 10);
    EXPECT_EQ(p.highScore, 1000u);
}

// An item that fits adds one to its stock. One that doesn't fit pays a bonus that goes through the
// same thresholds as other scoring: 14'500'000 plus 1'000'000 for a life passes 15'000'000, and as
// lives are full that pays another 1'000'000, ending at 16'500'000 with two life sounds.
TEST(ScoreRules, AnItemFillsItsStockOrScoresTheBonusAndSoundsInOrder) {
    const struct {
        const char* what;
        int32_t kind, lives, bombs;
        uint64_t score;
        int32_t wantLives, wantBombs;
        uint64_t wantScore;
        // A bomb that fits sounds once and one to a full or infinite stock sounds twice, while a
        // life sounds once either way unless its bonus passes a threshold.
        std::vector<int32_t> sounds;
    } cases[] = {
        // clang-format off
        {"a bomb", game::kItemBomb, 3, 3, 0, 3, 4, 0, {kBombItem}},
        {"a bomb to a full stock", game::kItemBomb, 3, 6, 0, 3, 6, 500'000, {kBombItem, kBombItem}},
        {"a bomb to an infinite stock", game::kItemBomb, 3, kInf, 0, 3, kInf, 500'000, {kBombItem, kBombItem}},
        // The bonus's life sounds between the item's two.
        {"a full stock's bonus passing a threshold", game::kItemBomb, 3, 6, 14'600'000, 4, 6, 15'100'000,
         {kBombItem, kLifeUp, kBombItem}},
        {"a life", game::kItemLifeUp, 3, 3, 0, 4, 3, 0, {kLifeUp}},
        {"a life to full lives", game::kItemLifeUp, 5, 3, 0, 5, 3, 1'000'000, {kLifeUp}},
        {"a life to infinite lives", game::kItemLifeUp, kInf, 3, 0, kInf, 3, 1'000'000, {kLifeUp}},
        {"a full life bonus passing a threshold at full lives", game::kItemLifeUp, 5, 3, 14'500'000, 5, 3,
         16'500'000, {kLifeUp, kLifeUp}},
        {"the power-up does nothing", game::kItemPowerUp, 3, 3, 0, 3, 3, 0, {}},
        {"an unknown kind does nothing", 9, 3, 3, 0, 3, 3, 0, {}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rules rules;
        PlayerContext p = rules.Player(c.lives, c.bombs, c.score);
        const ScoreSounds sounds = game::ApplyItem(p, rules.table, c.kind);
        EXPECT_EQ(p.lives, c.wantLives);
        EXPECT_EQ(p.bombs, c.wantBombs);
        EXPECT_EQ(p.score, c.wantScore);
        EXPECT_EQ(Ids(sounds), c.sounds);
    }
}

TEST(ScoreRules, ALostLifeRestocksTheBombsAndKeepsHalfTheGemsOrNone) {
    const struct {
        const char* what;
        bool gameOver;
        int32_t bombs, gems;
        // Bombs are set to the starting count of 3, not added to, so 1 rises to 3 and 6 falls to
        // 3. Half the gems rounds down: 901 leaves 450 and 1 leaves 0.
        int32_t wantBombs, wantGems;
    } cases[] = {
        {"a miss", false, 1, 901, 3, 450},
        {"a miss above the count", false, 6, 1, 3, 0},
        {"a miss keeps an infinite stock", false, kInf, 10, kInf, 5},
        {"the last life", true, 0, 901, 3, 0},
        {"the last life keeps an infinite stock", true, kInf, 901, kInf, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rules rules;
        PlayerContext p = rules.Player(2, c.bombs);
        p.gemCounter = c.gems;
        // Both calls restock the bombs alike; they differ in the gems, which a miss halves and a
        // game over clears.
        if (c.gameOver) {
            game::RestockAfterGameOver(p, rules.table);
        } else {
            game::RestockAfterMiss(p, rules.table);
        }
        EXPECT_EQ(p.bombs, c.wantBombs);
        EXPECT_EQ(p.gemCounter, c.wantGems);
        EXPECT_EQ(p.lives, 2) << "the life itself is the ship's to take";
    }
}

// The score is a + b x 10'000 + c x 100'000'000, so the rows 1, 2 and 3 give 1 + 20'000 +
// 300'000'000 = 300'020'001.
TEST(ScoreRules, EachLifeUpScoreIsThreeRowsInTenThousandsOfTheModePlayed) {
    const struct {
        const char* what;
        int32_t mode;
        int32_t a, b, c;
        uint64_t score;
    } cases[] = {
        {"NORMAL's first", 0, 0, 1500, 0, 15'000'000},
        {"RANKER's first", 1, 0, 2500, 0, 25'000'000},
        {"all three rows", 0, 1, 2, 3, 300'020'001},
        {"none", 0, 0, 0, 0, 0},
        {"a negative row wraps: out of reach", 0, -1, 0, 0, UINT64_MAX},
        {"a mode without a table", 2, 0, 1500, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TableHost host;
        // For mode 2 the rows go to mode 0 instead, so its expected 0 also shows that a mode
        // without a table doesn't borrow another mode's rows.
        const int32_t tableMode = c.mode == 2 ? 0 : c.mode;
        host.Set(tableMode, game::GPARAM_LIFE_UP_SCORE_1ST_A, c.a);
        host.Set(tableMode, game::GPARAM_LIFE_UP_SCORE_1ST_B, c.b);
        host.Set(tableMode, game::GPARAM_LIFE_UP_SCORE_1ST_C, c.c);
        const ScoreTable table{&host, c.mode, {}};
        EXPECT_EQ(game::LifeUpScores(table)[0], c.score);
        // The second score's rows are never set here, so anything but 0 would mean the first
        // score's rows had leaked into it.
        EXPECT_EQ(game::LifeUpScores(table)[1], 0u);
    }
}

}  // namespace
