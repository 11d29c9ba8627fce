/*
 * Changes the score, lives, bombs and gems held in a PlayerContext and collects the sounds to
 * play. AddScore and ApplyItem call each other: passing a threshold applies a life item, and an
 * item on a full stock pays a bonus through AddScore, which may pass further thresholds. The two
 * restock functions stand apart from that loop and touch only bombs and gems.
 */
#include "game/player/score_rules.h"

#include "app/param_table.h"
#include "game/item/item_task.h"
#include "game/player_context.h"

namespace game {

namespace {

// Widening through int64_t keeps the sign, so a row of -1 takes one away in the wrapping sum: with
// A = -1 and B = 1, A + 10000 * B is 9999.
uint64_t Word(const ScoreTable& table, int32_t row) {
    return static_cast<uint64_t>(static_cast<int64_t>(table.Param(row)));
}

// Rows 0, 1000 and 0 give 10000 * 1000 = 10,000,000.
uint64_t LifeUpScore(const ScoreTable& table, int32_t rowA, int32_t rowB, int32_t rowC) {
    return Word(table, rowA) + 10000u * (Word(table, rowB) + 10000u * Word(table, rowC));
}

// A full stock's bonus. One past INT64_MAX reads as negative: it adds
// nothing.
ScoreSounds AddBonus(PlayerContext& player, const ScoreTable& table, int32_t rowA, int32_t rowB) {
    return AddScore(player, table, static_cast<int64_t>(BonusScore(table, rowA, rowB)));
}

void RestockBombs(PlayerContext& player, const ScoreTable& table) {
    if (player.bombs != PlayerContext::kInfinite) player.bombs = table.Param(GPARAM_BOMB_COUNT);
}

}  // namespace

std::array<uint64_t, 3> LifeUpScores(const ScoreTable& table) {
    return {LifeUpScore(table, GPARAM_LIFE_UP_SCORE_1ST_A, GPARAM_LIFE_UP_SCORE_1ST_B, GPARAM_LIFE_UP_SCORE_1ST_C),
            LifeUpScore(table, GPARAM_LIFE_UP_SCORE_2ND_A, GPARAM_LIFE_UP_SCORE_2ND_B, GPARAM_LIFE_UP_SCORE_2ND_C),
            LifeUpScore(table, GPARAM_LIFE_UP_SCORE_3RD_A, GPARAM_LIFE_UP_SCORE_3RD_B, GPARAM_LIFE_UP_SCORE_3RD_C)};
}

uint64_t BonusScore(const ScoreTable& table, int32_t rowA, int32_t rowB) {
    return Word(table, rowA) + 10000u * Word(table, rowB);
}

ScoreSounds AddScore(PlayerContext& player, const ScoreTable& table, int64_t amount) {
    ScoreSounds sounds;
    // A negative amount would wrap to the cap.
    if (amount < 0) return sounds;
    // The old score is kept because a threshold counts only when it lies above the old score and
    // not above the new one.
    const uint64_t old = player.score;
    // Doubling cannot overflow here: the largest int64_t times two still fits in 64 unsigned bits.
    // Only the sum with the old score can wrap, and then it comes out below `old`.
    uint64_t add = static_cast<uint64_t>(amount);
    if (player.scoreDoubling) add *= 2;
    // Added as the game does, wrapping; anything past the cap is the cap.
    uint64_t score = old + add;
    if (score > PlayerContext::kMaxScore || score < old) score = PlayerContext::kMaxScore;
    // Stored before the thresholds are tested, since ApplyItem may add a bonus to this same score.
    // The nested call then starts from the new score, so no threshold is granted twice and the
    // recursion ends.
    player.score = score;
    if (score >= player.highScore) player.highScore = score;
    for (uint64_t threshold : table.lifeUps)
        if (threshold != 0 && old < threshold && threshold <= score)
            sounds.Append(ApplyItem(player, table, kItemLifeUp));
    return sounds;
}

ScoreSounds ApplyItem(PlayerContext& player, const ScoreTable& table, int32_t kind) {
    ScoreSounds sounds;
    if (kind == kItemBomb) {
        sounds.Add(ScoreSounds::kBombItem);
        if (!player.AddBomb()) {
            // The bonus goes through AddScore, so score doubling applies to it too. Its life
            // sounds fall between the two bomb sounds.
            sounds.Append(AddBonus(player, table, GPARAM_BOMB_MAX_BONUS_A, GPARAM_BOMB_MAX_BONUS_B));
            sounds.Add(ScoreSounds::kBombItem);
        }
    } else if (kind == kItemLifeUp) {
        sounds.Add(ScoreSounds::kLifeUp);
        if (!player.AddLife()) sounds.Append(AddBonus(player, table, GPARAM_LIFE_MAX_BONUS_A, GPARAM_LIFE_MAX_BONUS_B));
    }
    return sounds;
}

void RestockAfterMiss(PlayerContext& player, const ScoreTable& table) {
    RestockBombs(player, table);
    // Integer division rounds down: 7 gems become 3.
    player.gemCounter /= 2;
}

void RestockAfterGameOver(PlayerContext& player, const ScoreTable& table) {
    RestockBombs(player, table);
    player.gemCounter = 0;
}

}  // namespace game
