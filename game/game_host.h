#pragma once
#include <cstdint>

namespace game {

// Training values a training game starts its player with (chosen in the
// training menu, kept in the settings record).
struct TrainingStock {
    int32_t lives = 0;
    int32_t bombs = 0;  // 0x7fff: infinite
    int32_t counter = 0;
};

// What the game and player contexts need from the application: the game
// parameter tables, the rankings and the training values. AppHost reads
// them from the application; tests provide their own.
class GameHost {
public:
    // Integer read of a GPARAM row of mode 0 or 1; 0 for any other mode or
    // when the table is absent.
    virtual int32_t GetGameParam(int32_t mode, int32_t row) const = 0;
    // The score of row 1 of the mode's ranking table.
    virtual uint64_t GetTopScore(int32_t mode) const = 0;
    virtual TrainingStock GetTrainingStock() const = 0;

protected:
    ~GameHost() = default;
};

// GPARAM rows the contexts read.
namespace gparam_row {
constexpr int32_t kCredits = 0;
constexpr int32_t kLifeCount = 1;
constexpr int32_t kBombCount = 2;
constexpr int32_t kMaxLifeCount = 3;
constexpr int32_t kMaxBombCount = 4;
constexpr int32_t kLastStage = 5;
}  // namespace gparam_row

}  // namespace game
