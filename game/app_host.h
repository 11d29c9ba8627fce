#pragma once
#include <cstdint>

#include "game/game_host.h"

class AppGame;

namespace game {

// The application as the contexts see it: its GPARAM tables, the top score
// of its rankings and its settings' training values. Without an
// application every value is 0.
class AppHost final : public GameHost {
public:
    explicit AppHost(const AppGame* app) : app_(app) {}

    int32_t GetGameParam(int32_t mode, int32_t row) const override;
    uint64_t GetTopScore(int32_t mode) const override;
    TrainingStock GetTrainingStock() const override;

private:
    const AppGame* app_;
};

}  // namespace game
