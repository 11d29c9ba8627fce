#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/deterministic.h"
#include "engine/models/sa_rotation.h"
#include "game/common/vector2.h"
#include "game/state_hash.h"

namespace qor::sa {
class SAModel;
}

namespace game {

class EnemyScriptWork;
class EnemyTask;

// TurnTowardPlayer's short cut. +1 or -1 when the ship at `toShip` lies
// clearly clockwise or anticlockwise of `heading` (whose sine and cosine
// are `sinCos`), farther round than the turn rate whose TurnCos2 is
// `rateCos2`: the turn is then the rate that way, whatever the exact
// heading toward the ship. 0 when too close to call.
int32_t ClearTurnSide(qor::sa::SASinCos sinCos, Vector2 toShip, double rateCos2);
// cos^2 of `rate` + 3 units, for rates 1 .. kClearTurnRateLimit.
double TurnCos2(int32_t rate);
constexpr int32_t kClearTurnRateLimit = 16000;

// The motion of one script thread: an offset from its enemy's spawn position
// with a heading, speed and turn, their rates of change and limits, and an
// optional timed movement that may hold the thread. Once a frame, after the
// thread's instructions, Step turns toward the player while there is a turn
// rate, follows the path or integrates, and ends a timed movement whose time
// is up. Every value is single precision and each step is stored as a float
// in the order below: replays depend on the exact bits.
class EnemyMover {
public:
    enum Mode : int32_t {
        kNone = 0,
        kPath = 1,
        kFollow = 2,
        kMoveTo = 3,
        kSpeedRamp = 4,
        kAccelerationRamp = 5,
        kTurnToPlayer = 6,
        kAngleRamp = 7,
        kAngularSpeedRamp = 8,
        kAngularAccelerationRamp = 9,
    };
    static constexpr float kMaxLimit = 3.4028235e38f;
    // Straight down.
    static constexpr int32_t kInitialAngle = 0x8000;

    // `thread` gives the enemy (its position, the player, the stage's random
    // generator and content); a mover without one moves by itself only.
    explicit EnemyMover(EnemyScriptWork* thread);
    ~EnemyMover();
    EnemyMover(const EnemyMover&) = delete;
    EnemyMover& operator=(const EnemyMover&) = delete;

    // Movements; n = 0 frames means at once, without a timed movement, and
    // h holds the thread while the movement runs. Argument orders follow
    // the script commands that call them.
    void StartPath(const char* modelName, int32_t node, bool h);
    void StartFollow(int32_t turnRate, float speed, int32_t n, bool h);
    void StartMoveTo(float x, float y, int32_t n, bool h);
    void StartMoveToRandom(float x0, float x1, float y0, float y1, int32_t n, bool h);
    void StartMoveByRandom(float x0, float x1, float y0, float y1, int32_t n, bool h);
    void RampSpeed(bool h, float speed, int32_t n);
    void RampAcceleration(bool h, float acceleration, int32_t n);
    // Target heading in 16-bit units.
    void RampAngle(int32_t target, int32_t n, bool h);
    void RampAngleBy(bool h, int32_t delta, int32_t n);
    void RampAngularVelocity(bool h, float angularSpeed, int32_t n);
    // With n = 0 the angular acceleration takes the linear acceleration and
    // `angularAcceleration` is not used (scripts rely on it).
    void RampAngularAcceleration(float angularAcceleration, int32_t n, bool h);
    // Turning toward the player by `turnRate` units a frame: for n frames
    // (mode 6, which clears the rate when it ends), or once now.
    void StartAngleFollow(int32_t turnRate, int32_t n, bool h);
    void StopMovement();
    // The phase jump's reset: the timed movement ends, the turn rate stays.
    void ClearMovement();

    void SetJerk(float v) { jerk_ = v; }
    void SetMaxSpeed(float v) { maxSpeed_ = v; }
    void SetMinSpeed(float v) { minSpeed_ = v; }
    void SetMaxAngularSpeed(float v) { maxAngularSpeed_ = v; }
    void SetMinAngularSpeed(float v) { minAngularSpeed_ = v; }

    // The motion step and its parts; the step and the integration are
    // inline where the threads step, four a frame for every enemy.
    inline void Step();
    void TurnTowardPlayer();
    void FollowPath();
    inline void Integrate();
    inline void AdvanceMovement();

    float GetX() const { return x_; }
    float GetY() const { return y_; }
    int32_t GetAngle() const { return angle_; }
    float GetSpeed() const { return speed_; }
    float GetAcceleration() const { return acceleration_; }
    float GetJerk() const { return jerk_; }
    float GetAngularSpeed() const { return angularSpeed_; }
    float GetAngularAcceleration() const { return angularAcceleration_; }
    float GetAngularJerk() const { return angularJerk_; }
    int32_t GetMode() const { return mode_; }
    bool IsHolding() const { return hold_; }
    int32_t GetElapsed() const { return elapsed_; }
    int32_t GetDuration() const { return duration_; }
    int32_t GetTurnRate() const { return turnRate_; }
    const qor::sa::SAModel* GetPathModel() const { return pathModel_.get(); }

    void HashState(StateHasher& h) const;

private:
    void BeginTimed(int32_t mode, bool h, int32_t n);
    // AdvanceMovement along a path: ends it with the path's motion.
    void AdvancePath();

    // The path node's position, moved into offset space.
    bool ReadPathNode(float* x, float* y) const;

    float x_ = 0.0f;
    float y_ = 0.0f;
    int32_t angle_ = kInitialAngle;
    float speed_ = 0.0f;
    float acceleration_ = 0.0f;
    float jerk_ = 0.0f;
    float angularSpeed_ = 0.0f;
    float angularAcceleration_ = 0.0f;
    float angularJerk_ = 0.0f;
    float minSpeed_ = -kMaxLimit;
    float maxSpeed_ = kMaxLimit;
    float minAngularSpeed_ = 0.0f;
    float maxAngularSpeed_ = kMaxLimit;
    // The thread's enemy, which a thread keeps for life.
    EnemyTask* owner_;
    int32_t mode_ = kNone;
    bool hold_ = false;
    int32_t elapsed_ = 0;
    int32_t duration_ = 0;
    int32_t turnRate_ = 0;
    int32_t pathNode_ = 0;
    std::unique_ptr<qor::sa::SAModel> pathModel_;
    // The sine and cosine of the last heading integrated (none yet: past 0xFFFF).
    uint32_t sinCosHeading_ = 0x10000u;
    qor::sa::SASinCos sinCos_{};
    // TurnCos2 of the rate in turnRateOfCos_.
    int32_t turnRateOfCos_ = 0;
    double turnCos2_ = 0.0;
};

void EnemyMover::Step() {
    if (turnRate_ != 0) TurnTowardPlayer();
    if (mode_ == kPath)
        FollowPath();
    else
        Integrate();
    AdvanceMovement();
}

namespace mover_detail {
// The limits' comparisons as values rather than stores that may not
// happen, so that each becomes one maxss or minss without a branch.
inline float AtLeast(float v, float low) { return v < low ? low : v; }
inline float AtMost(float v, float high) { return v > high ? high : v; }
}  // namespace mover_detail

void EnemyMover::Integrate() {
    using mover_detail::AtLeast;
    using mover_detail::AtMost;
    using qor::math::AddAngle;
    angularAcceleration_ = angularAcceleration_ + angularJerk_;
    angularSpeed_ = angularSpeed_ + angularAcceleration_;
    // The limits bound the magnitude; a lower limit above the upper one
    // gives the upper one.
    if (angularSpeed_ >= 0.0f)
        angularSpeed_ = AtMost(AtLeast(angularSpeed_, minAngularSpeed_), maxAngularSpeed_);
    else
        angularSpeed_ = AtMost(AtLeast(angularSpeed_, -maxAngularSpeed_), -minAngularSpeed_);
    const float turn = angularSpeed_ * 32768.0f / 180.0f;
    angle_ = AddAngle(angle_, qor::math::TruncToInt(turn));
    // sin and cos of (angle & 0xFFFF) x pi / 32768, from the table that
    // remembers each of the 65536 headings' math::Sin and math::Cos; a
    // mover going straight keeps its own.
    const uint32_t heading = static_cast<uint32_t>(angle_) & 0xFFFFu;
    if (heading != sinCosHeading_) {
        sinCos_ = qor::sa::AngleSinCos(heading);
        sinCosHeading_ = heading;
    }
    const float s = sinCos_.sin;
    const float c = sinCos_.cos;
    acceleration_ = acceleration_ + jerk_;
    speed_ = AtMost(AtLeast(speed_ + acceleration_, minSpeed_), maxSpeed_);
    x_ = x_ + speed_ * s;
    y_ = y_ + speed_ * c;
}

void EnemyMover::AdvanceMovement() {
    ++elapsed_;
    if (mode_ == kPath) {
        AdvancePath();
    } else if (mode_ >= kFollow && mode_ <= kAngularAccelerationRamp) {
        if (elapsed_ >= duration_) StopMovement();
    }
}

}  // namespace game
