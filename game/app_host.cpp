/*
 * Answers the game contexts' queries from the application, testing each pointer on the way, so a
 * missing application, score table or settings object yields default values.
 */
#include "game/app_host.h"

#include "app/app_game.h"
#include "app/app_settings.h"
#include "app/score_data.h"

namespace game {

int32_t AppHost::GetGameParam(int32_t mode, int32_t row) const { return app_ ? app_->GetGameParam(mode, row) : 0; }

uint64_t AppHost::GetTopScore(int32_t mode) const {
    const ScoreData* scores = app_ ? app_->GetScoreData() : nullptr;
    if (mode < 0 || mode > 1 || !scores) return 0;
    const ScoreEntry* top = scores->GetEntry(mode, 0);
    // A negative score would wrap to a huge unsigned number in the cast, so it reads as 0.
    return top && top->score > 0 ? static_cast<uint64_t>(top->score) : 0;
}

TrainingStock AppHost::GetTrainingStock() const {
    TrainingStock t;
    const AppSettings* settings = app_ ? app_->GetSettings() : nullptr;
    if (!settings) return t;
    t.lives = settings->trainingLives;
    t.bombs = settings->trainingBombStock;
    t.counter = settings->trainingCounter;
    return t;
}

}  // namespace game
