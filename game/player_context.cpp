/*
 * Refills, spends and tops up the player's stocks of lives and bombs. Start runs Reset and then
 * copies the game's choices, while Continue keeps those choices and the high score but clears the
 * rest and counts itself. The Use and Add methods return false when the stock is empty or full and
 * then change nothing.
 */
#include "game/player_context.h"

#include "game/game_context.h"

namespace game {

void PlayerContext::Reset() {
    playerType = 0;
    mode = 0;
    autoBomb = false;
    scoreDoubling = false;
    score = 0;
    highScore = 0;
    continueCount = 0;
    lives = Param(gparam_row::kLifeCount);
    bombs = Param(gparam_row::kBombCount);
    gemCounter = 0;
    peakGemCounter = 0;
    spareCounter = 0;
}

void PlayerContext::Start(const GameContext& game) {
    Reset();
    playerType = game.playerType;
    mode = game.mode;
    autoBomb = game.autoBomb;
    scoreDoubling = game.scoreDoubling;
    // Read again because Param looks up by mode, and Reset made its reads while mode was still 0.
    lives = Param(gparam_row::kLifeCount);
    bombs = Param(gparam_row::kBombCount);
}

void PlayerContext::Continue() {
    ++continueCount;
    score = 0;
    lives = Param(gparam_row::kLifeCount);
    bombs = Param(gparam_row::kBombCount);
    gemCounter = 0;
    peakGemCounter = 0;
    spareCounter = 0;
}

bool PlayerContext::UseLife() {
    if (lives == 0) return false;
    // An infinite stock is spent without shrinking, so it stays equal to kInfinite.
    if (lives != kInfinite) --lives;
    return true;
}

bool PlayerContext::UseBomb() {
    if (bombs == 0) return false;
    if (bombs != kInfinite) --bombs;
    return true;
}

// Unsigned comparisons: a stock stored as infinite never grows.
bool PlayerContext::AddLife() {
    if (static_cast<uint32_t>(lives) >= static_cast<uint32_t>(Param(gparam_row::kMaxLifeCount))) return false;
    ++lives;
    return true;
}

bool PlayerContext::AddBomb() {
    if (static_cast<uint32_t>(bombs) >= static_cast<uint32_t>(Param(gparam_row::kMaxBombCount))) return false;
    ++bombs;
    return true;
}

}  // namespace game
