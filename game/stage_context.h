#pragma once
#include <cstdint>
#include <random>

#include "game/game_host.h"

namespace game {

class GameContext;

// Per-stage state shared by the stage task, every stage task and the game
// root task, with the stage's one random generator. Every random draw of a
// stage comes from `random`, in update order; replays depend on it.
class StageContext {
public:
    // The ship is out once its last life is gone; a continue (StageTask::
    // RequestContinue) brings the stage back to playing.
    enum State : int32_t { kPlaying = 1, kPlayerOut = 2 };

    explicit StageContext(GameHost* host);
    virtual ~StageContext() = default;

    void Reset(const GameContext& game);

    int32_t playKind = 0;
    int32_t stage = 1;
    int32_t seed = 0;
    int32_t frameCounter = -1;
    int32_t stageState = kPlaying;
    bool running = false;
    bool stageEnd = false;
    bool forcedSlowdown = false;
    bool halfSpeed = false;
    GameHost* app = nullptr;
    std::mt19937 random;
};

}  // namespace game
