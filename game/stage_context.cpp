/*
 * Sets a stage's shared state to its starting values from the game context.
 */
#include "game/stage_context.h"

#include "game/game_context.h"

namespace game {

StageContext::StageContext(GameHost* host) : app(host) { random.seed(0u); }

void StageContext::Reset(const GameContext& game) {
    playKind = game.playKind;
    stage = game.currentStage;
    seed = game.stageSeed;
    frameCounter = -1;
    stageState = kPlaying;
    running = false;
    stageEnd = false;
    forcedSlowdown = false;
    halfSpeed = false;
    // Reseeding restarts the generator, so equal seeds give equal draws.
    random.seed(static_cast<uint32_t>(seed));
}

}  // namespace game
