#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "game/draw_keys.h"
#include "game/game_base_task.h"

namespace qor::sa {
class SAModel;
}

namespace game {

class EnemyTask;

// The in-game display: frame, gem counter, lives, score, high score, bomb
// icons and a boss's hit-point gauge, each a model whose digit and cell
// nodes are set from the player's and the game's values every frame. An
// element whose model is missing is simply not shown.
class ConsoleTask : public GameBaseTask {
public:
    static constexpr int32_t kDrawKey = draw_key::kDisplay;
    // The models, as GetModel numbers them.
    enum Model : int32_t {
        kFrame = 0,
        kCrystal,
        kLife,
        kScore,
        kHighScore,
        kFirstBombIcon,
        kGauge = kFirstBombIcon + 6,
        kModelCount
    };
    static constexpr int32_t kBaseModelCount = kFirstBombIcon;
    static constexpr int32_t kBombIconCount = 6;
    // The entries of game.pac the display is made of.
    static constexpr const char* kBaseModelNames[kBaseModelCount] = {"sys_frame.sab", "sys_crystal.sab", "sys_life.sab",
                                                                     "sys_score.sab", "sys_high_score.sab"};
    static constexpr const char* kBombIconName = "sys_bomb_icon.sab";
    static constexpr const char* kGaugeName = "sys_hit_point_gauge.sab";
    // Digit nodes count up from the units; the gauge's nodes.
    static constexpr int32_t kFirstDigitNode = 2;
    static constexpr int32_t kScoreDigits = 14;
    static constexpr int32_t kGemDigits = 5;
    static constexpr int32_t kLifeNode = 1;
    static constexpr int32_t kMaxLifeCell = 6;
    static constexpr int32_t kBarNode = 2;
    static constexpr int32_t kFirstMarkerNode = 4;
    static constexpr int32_t kMarkerCount = 10;
    // Frames from naming a gauge enemy to the gauge opening, and to open fully.
    static constexpr int32_t kGaugeFrames = 16;
    static constexpr uint64_t kMaxScoreShown = 99'999'999'999'999ull;
    static constexpr int32_t kMaxGemsShown = 99999;

    ConsoleTask(AppGame* game, StageTask* stage) : GameBaseTask("ConsoleTask", game, stage) {}
    ~ConsoleTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;

    void SetScore(uint64_t value);
    void SetHighScore(uint64_t value);
    void SetGemCounter(int32_t value);
    void UpdateGauge();

    // Null for a model that was not found, or outside kModelCount.
    std::shared_ptr<qor::sa::SAModel> GetModel(int32_t which) const;
    int32_t GetBombIconsShown() const { return bombIconsShown_; }
    int32_t GetGaugeDelay() const { return gaugeDelay_; }
    int32_t GetGaugeOpening() const { return gaugeOpening_; }
    // The gauge counters after one frame with or without a gauge enemy.
    static void StepGauge(bool named, int32_t* delay, int32_t* opening);
    // The bar's share of `full` hit points, and how far right the marker of
    // a phase floor sits on a bar `width` long. A type of no hit points (a
    // stage file may hold 0 or less) gives an empty bar and unmoved markers.
    static float GaugeRatio(int32_t hitPoints, int32_t full);
    static float MarkerOffset(int32_t floor, float width, int32_t full);

private:
    void ReadGaugeEnemy();

    int32_t bombIconsShown_ = 0;
    std::shared_ptr<EnemyTask> gaugeEnemy_;
    int32_t gaugeDelay_ = 0;
    int32_t gaugeOpening_ = 0;
    std::array<std::shared_ptr<qor::sa::SAModel>, kModelCount> models_;
};

}  // namespace game
