// AppGame's parameter tables.
#include "app/app_game.h"

namespace {

constexpr int kModes = 2;

}  // namespace

// Both mode tables start from modeDefault; the ranker map is then laid over table 1 alone, so mode
// 0 is untouched by it. Binding again builds fresh tables and thereby drops values the debug
// setters wrote.
void AppGame::BindParams(const game::ParamMap* params, const game::ParamMap* modeDefault,
                         const game::ParamMap* modeRanker) {
    params_ = std::make_unique<game::ParamVector>();
    game::BuildParamVector(params_.get(), game::PARAM_COUNT, game::GetParamDefinitions(), params);
    for (int mode = 0; mode < kModes; ++mode) {
        gameParams_[mode] = std::make_unique<game::ParamVector>();
        game::BuildParamVector(gameParams_[mode].get(), game::GPARAM_COUNT, game::GetGameParamDefinitions(),
                               modeDefault);
    }
    game::OverlayParamVector(gameParams_[1].get(), modeRanker);
}

void AppGame::ReleaseParams() {
    params_.reset();
    for (auto& table : gameParams_) table.reset();
}

int AppGame::GetParam(int row) const { return params_ ? game::ParamValue(*params_, row) : 0; }

bool AppGame::IsParamSet(int row) const { return params_ && game::ParamIsSet(*params_, row); }

// Null for a mode outside 0 and 1 and also before BindParams or after ReleaseParams; the two
// getters below turn that into 0.
const game::ParamVector* AppGame::GetGameParamTable(int mode) const {
    if (mode < 0 || mode >= kModes) return nullptr;
    return gameParams_[mode].get();
}

int32_t AppGame::GetGameParam(int32_t mode, int32_t row) const {
    const game::ParamVector* table = GetGameParamTable(mode);
    return table ? game::ParamValue(*table, row) : 0;
}

float AppGame::GetGameParamReal(int mode, int row) const {
    const game::ParamVector* table = GetGameParamTable(mode);
    return table ? game::ParamValueReal(*table, row) : 0.0f;
}

void AppGame::SetDebugInvincibility(bool on) {
    if (params_ && params_->Has(game::PARAM_DEBUG_INVINCIBILITY))
        params_->raw[game::PARAM_DEBUG_INVINCIBILITY] = on ? 4096 : 0;
}

// Raw values carry 12 fraction bits, so 3 is stored as 3 << 12 = 12288, and the 4096 above is 1.
// Shifting as unsigned keeps a negative n well defined: -1 becomes -4096.
void AppGame::SetDebugLogEnemyDataNo(int n) {
    if (params_ && params_->Has(game::PARAM_DEBUG_LOG_ENEMY_DATA_NO))
        params_->raw[game::PARAM_DEBUG_LOG_ENEMY_DATA_NO] = static_cast<int32_t>(static_cast<uint32_t>(n) << 12);
}
