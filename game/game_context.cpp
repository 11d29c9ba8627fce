#include "game/game_context.h"

namespace game {

GameContext::GameContext(GameHost* app) : app(app), player(std::make_unique<PlayerContext>(app)) {
    player->Reset();
}

// The player context goes before the replay handle.
GameContext::~GameContext() {
    player.reset();
    replayData.reset();
}

void GameContext::Start(int32_t startStage_, int32_t playKind_, int32_t mode_, int32_t playerType_, bool autoBomb_,
                        std::shared_ptr<replay::ReplayData> replay) {
    mode = mode_;
    credits = Param(gparam_row::kCredits);
    playKind = playKind_;
    playerType = playerType_;
    startStage = startStage_;
    currentStage = startStage_;
    initialSeed = 0;
    stageSeed = 0;
    progressIndex = 2 * startStage_;
    endDate = EndDate{};
    autoBomb = autoBomb_;
    scoreDoubling = !autoBomb_;
    topScore = (mode == 0 || mode == 1) && app ? app->GetTopScore(mode) : 0;
    player->Start(*this);
    replayData = std::move(replay);
    if (playKind == kTraining) ApplyTrainingStock();
}

void GameContext::Restart() {
    credits = Param(gparam_row::kCredits);
    currentStage = startStage;
    progressIndex = 2 * startStage;
    stageSeed = initialSeed;
    player->Start(*this);
    if (playKind == kTraining) ApplyTrainingStock();
}

int32_t GameContext::GetLastStage() const { return Param(gparam_row::kLastStage); }

void GameContext::ApplyTrainingStock() {
    if (!app) return;
    const TrainingStock t = app->GetTrainingStock();
    player->lives = t.lives;
    player->bombs = t.bombs;
    player->gemCounter = t.counter;
    player->peakGemCounter = t.counter;
}

}  // namespace game
