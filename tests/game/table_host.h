#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "game/game_host.h"

namespace fixtures {

// The game's parameter tables for the rules that read them: every row of
// every mode 0 but those a test sets.
class TableHost : public game::GameHost {
public:
    virtual ~TableHost() = default;
    void Set(int32_t mode, int32_t row, int32_t value) { params_[{mode, row}] = value; }
    int32_t GetGameParam(int32_t mode, int32_t row) const override {
        auto it = params_.find({mode, row});
        return it == params_.end() ? 0 : it->second;
    }
    uint64_t GetTopScore(int32_t) const override { return 0; }
    game::TrainingStock GetTrainingStock() const override { return {}; }

private:
    std::map<std::pair<int32_t, int32_t>, int32_t> params_;
};

}  // namespace fixtures
