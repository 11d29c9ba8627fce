/*
 * Carries one game from its start through its stages, tying the player's state, the recorder and
 * an optional replay together. Start or Restart sets up the fields first, then the player and the
 * recording that read them. BeginStage and EndStage then bracket each stage, writing to the
 * recorder only in normal play.
 */
#include "game/game_context.h"

#include <algorithm>

#include "game/app_host.h"
#include "replay/replay_data.h"
#include "replay/replay_recorder.h"

namespace game {

GameContext::GameContext(GameHost* host)
    : app(host), player(std::make_unique<PlayerContext>(host)), recorder(std::make_unique<replay::ReplayRecorder>()) {
    player->Reset();
}

GameContext::GameContext(const AppGame* appGame) : GameContext(std::make_unique<AppHost>(appGame)) {}

// The delegated constructor takes the bare pointer; ownership moves in afterwards, and the host's
// address stays the same.
GameContext::GameContext(std::unique_ptr<AppHost> host) : GameContext(static_cast<GameHost*>(host.get())) {
    ownHost_ = std::move(host);
}

// The recorder goes first, then the player context, then the replay handle.
GameContext::~GameContext() {
    recorder.reset();
    // The player was given the host pointer, and ownHost_, declared last, is the first member
    // destroyed after this body. Resetting here lets the player go before its host.
    player.reset();
    replayData.reset();
}

void GameContext::Start(int32_t startStage_, int32_t playKind_, int32_t mode_, int32_t playerType_, bool autoBomb_,
                        std::shared_ptr<replay::ReplayData> replay) {
    // Set before the first Param call, which picks the table by mode.
    mode = mode_;
    credits = Param(gparam_row::kCredits);
    playKind = playKind_;
    playerType = playerType_;
    startStage = startStage_;
    currentStage = startStage_;
    initialSeed = 0;
    stageSeed = 0;
    // Two steps per stage: starting at stage 5 gives 10, and IsGameCleared needs 12.
    progressIndex = 2 * startStage_;
    endDate = EndDate{};
    autoBomb = autoBomb_;
    scoreDoubling = !autoBomb_;
    topScore = (mode == 0 || mode == 1) && app ? app->GetTopScore(mode) : 0;
    player->Start(*this);
    RestartRecording();
    replayData = std::move(replay);
    // Must follow player->Start, so that the training values are the ones that remain.
    if (playKind == kTraining) ApplyTrainingStock();
}

void GameContext::Restart() {
    credits = Param(gparam_row::kCredits);
    currentStage = startStage;
    progressIndex = 2 * startStage;
    stageSeed = initialSeed;
    player->Start(*this);
    RestartRecording();
    if (playKind == kTraining) ApplyTrainingStock();
}

void GameContext::RestartRecording() {
    recorder->Reset();
    if (playKind == kNormalPlay) recorder->BeginRecording({playerType, mode, initialSeed, autoBomb});
}

void GameContext::BeginStage() {
    // Runs before the record is opened, so the record takes the state the stage really starts
    // with. It depends on replayData, not on playKind.
    RestorePlayerFromReplay();
    if (playKind != kNormalPlay) return;
    recorder->BeginStage({currentStage, stageSeed, player->score, player->lives, player->bombs, player->gemCounter,
                          player->peakGemCounter, player->spareCounter});
}

void GameContext::EndStage(int32_t slowFrames) {
    if (playKind == kNormalPlay) recorder->EndStage(slowFrames);
}

void GameContext::RestorePlayerFromReplay() {
    const replay::ReplayStageHeader* h = replayData ? replayData->GetStageHeader(currentStage) : nullptr;
    if (!h) return;
    // A damaged file cannot put the counters outside what play keeps them in.
    player->score = std::min(h->score, PlayerContext::kMaxScore);
    // The game that was recorded had reached that score: its high score was
    // at least as high.
    player->highScore = std::max(player->highScore, player->score);
    // A recorded -3 becomes 0, and anything above kInfinite becomes kInfinite.
    player->lives = std::clamp(h->lives, 0, PlayerContext::kInfinite);
    player->bombs = std::clamp(h->bombs, 0, PlayerContext::kInfinite);
    player->gemCounter = std::clamp(h->gemCounter, 0, PlayerContext::kMaxGemCounter);
    player->peakGemCounter = std::clamp(h->peakGemCounter, 0, PlayerContext::kMaxGemCounter);
    player->spareCounter = h->spareCounter;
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
