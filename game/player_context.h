/*
 * Holds the stocks, score and settings that the score rules read and change directly through
 * public fields, with the game's parameter table reached through the host.
 */
#pragma once
#include <cstdint>

#include "game/game_host.h"

namespace game {

class GameContext;

// The player's state carried from stage to stage.
class PlayerContext {
public:
    // Marks a stock that never runs out; restocking compares `bombs` with it and leaves it alone.
    static constexpr int32_t kInfinite = 0x7fff;
    // The ranges the game keeps the counters in.
    static constexpr uint64_t kMaxScore = 99'999'999'999'999ull;
    static constexpr int32_t kMaxGemCounter = 99999;

    // The host is only borrowed: nothing here deletes it.
    explicit PlayerContext(GameHost* host) : app(host) {}
    virtual ~PlayerContext() = default;

    void Reset();
    void Start(const GameContext& game);
    void Continue();
    bool UseLife();
    bool UseBomb();
    bool AddLife();
    bool AddBomb();

    int32_t playerType = 0;
    int32_t mode = 0;
    bool autoBomb = false;
    bool scoreDoubling = false;
    uint64_t score = 0;
    uint64_t highScore = 0;
    int32_t continueCount = 0;
    int32_t lives = 0;
    int32_t bombs = 0;
    int32_t gemCounter = 0;
    int32_t peakGemCounter = 0;
    int32_t spareCounter = 0;
    GameHost* app = nullptr;

private:
    // Reads a row of the current mode's table, or 0 without a host.
    int32_t Param(int32_t row) const { return app ? app->GetGameParam(mode, row) : 0; }
};

}  // namespace game
