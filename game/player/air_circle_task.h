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

// The magic circle: locks on the enemy an EX shot hit, fades in around it,
// deploys a sword every few frames while EX is held and, on release, makes
// the deployed swords strike: for one frame GetStrikeDamage is above 0 and
// the collision manager applies it. A child of the ship, so it updates
// right after it.
class AirCircleTask : public GameBaseTask {
public:
    enum State : int32_t {
        kIdle = 0,
        kArmed = 1,
        kFadeIn = 2,
        kFadeOut = 3,
        kDeploy = 4,
        kHold = 5,
        kAttack = 6,
    };
    static constexpr int kDrawKey = draw_key::kAirCircle;
    static constexpr int32_t kMaxSwords = 8;
    static constexpr int32_t kFadeInFrames = 8;
    // Model motion caps when a model is missing.
    static constexpr int32_t kDefaultCap = 10;
    static constexpr int kSoundSword = 12;
    static constexpr int kSoundStrike = 13;
    static constexpr int kSoundTimeOut = 15;

    struct Sword {
        uint8_t struck = 0;
        int32_t appearLevel = 0;
        int32_t strikeTimer = 0;
    };

    AirCircleTask(AppGame* game, StageTask* stage);
    ~AirCircleTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;
    void HashState(StateHasher& h) const override;

    // The collision manager: an EX shot hit enemy `index` of the enemy
    // table. Ignored while armed, for a missing or beaten enemy, and while
    // the circle's updates are off.
    void LockOnEnemy(int32_t index);
    int32_t GetTarget() const { return target_; }

    // The ship, every frame before the circle updates.
    void RequestState(int32_t state) { requestedState_ = state; }
    void SetPlayerHit() { playerHit_ = 1; }
    void SetReleased() { released_ = 1; }

    int32_t GetState() const { return state_; }
    int32_t GetRequestedState() const { return requestedState_; }
    int32_t GetFramesInState() const { return framesInState_; }
    int32_t GetStrikeDamage() const { return strikeDamage_; }
    int32_t GetSwordCount() const { return swordCount_; }
    int32_t GetAlpha() const { return alpha_; }
    int32_t GetDeployTimer() const { return deployTimer_; }
    float GetTargetX() const { return targetX_; }
    float GetTargetY() const { return targetY_; }
    const Sword& GetSword(int32_t i) const { return swords_[static_cast<size_t>(i)]; }
    int32_t GetSwordLevelCap() const { return swordLevelCap_; }
    int32_t GetHitCap() const { return hitCap_; }

private:
    // Tests reach the counters that take too long to drive to their limits.
    friend struct AirCircleTaskTestAccess;

    void Reset();
    // The live enemy at table index `index`, or null.
    EnemyTask* FindEnemy(int32_t index) const;
    void UpdateDeploy();
    void UpdateHold();
    void UpdateAttack();
    void UpdateFadeOut();
    void UpdateModels();
    void PlaySound(int id);

    int32_t state_ = kIdle;
    int32_t requestedState_ = kIdle;
    int32_t framesInState_ = -1;
    int32_t strikeDamage_ = 0;
    uint8_t playerHit_ = 0;
    uint8_t released_ = 0;
    int32_t target_ = -1;
    float targetX_ = 0.0f;
    float targetY_ = 0.0f;
    int32_t alpha_ = 0;
    int32_t swordCount_ = 0;
    int32_t deployTimer_ = -1;
    std::array<Sword, kMaxSwords> swords_{};
    std::unique_ptr<qor::sa::SAModel> circleModel_;
    std::array<std::unique_ptr<qor::sa::SAModel>, kMaxSwords> swordModels_;
    std::array<std::unique_ptr<qor::sa::SAModel>, kMaxSwords> hitModels_;
    int32_t swordLevelCap_ = kDefaultCap;
    int32_t hitCap_ = kDefaultCap;
};

}  // namespace game
