#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game_host.h"

namespace game {

class PlayerContext;

// The rules of score and stocks, as plain functions of the player's context
// and the mode's table. The sounds a rule asks for come back, in the order
// they play; the ship plays them.

// Where the rules read: `mode`'s table of `host`, and the three scores that
// give a life, read from it when the ship was made (0: none).
struct ScoreTable {
    const GameHost* host = nullptr;
    int32_t mode = 0;
    std::array<uint64_t, 3> lifeUps{};

    // A row of the table; 0 without one.
    int32_t Param(int32_t row) const { return host ? host->GetGameParam(mode, row) : 0; }
};

// The sounds a score or stock change asks for, in order.
struct ScoreSounds {
    enum Sound : int32_t { kBombItem = 1, kLifeUp = 18 };
    // A bomb item on a full stock sounds twice, and its bonus may pass all
    // three thresholds.
    static constexpr size_t kMax = 5;

    void Add(int32_t id) {
        if (count < kMax) ids[count++] = id;
    }
    void Append(const ScoreSounds& more) {
        for (size_t i = 0; i < more.count; ++i) Add(more.ids[i]);
    }

    std::array<int32_t, kMax> ids{};
    size_t count = 0;
};

// The scores that give a life, as `table`'s three triples of rows read:
// A + 10000 * (B + 10000 * C), each row a signed word, in 64 bits wrapping.
std::array<uint64_t, 3> LifeUpScores(const ScoreTable& table);
// A + 10000 * B of two rows of `table`, read as LifeUpScores reads them.
uint64_t BonusScore(const ScoreTable& table, int32_t rowA, int32_t rowB);

// Adds `amount` to the score: doubled under score doubling, wrapping as the
// game adds and capped at kMaxScore; the high score follows, and each
// threshold the score passes gives a life. A negative amount (a damaged
// stage file or table row) adds nothing.
ScoreSounds AddScore(PlayerContext& player, const ScoreTable& table, int64_t amount);
// An item of `kind` (ItemKind) picked up: a bomb or a life into the stock,
// or its bonus score when the stock is full; anything else does nothing.
ScoreSounds ApplyItem(PlayerContext& player, const ScoreTable& table, int32_t kind);
// After a lost life with lives left: the bomb stock back to the table's
// count (an infinite one stays), half the gems kept.
void RestockAfterMiss(PlayerContext& player, const ScoreTable& table);
// After the last life: the bomb stock as after a miss, no gems kept.
void RestockAfterGameOver(PlayerContext& player, const ScoreTable& table);

}  // namespace game
