#include "game/enemy/enemy_mover.h"

#include <cmath>

#include "engine/math/deterministic.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_rotation.h"
#include "game/common/vector2.h"
#include "game/enemy/enemy_script_work.h"
#include "game/enemy/enemy_task.h"

namespace game {

namespace {

using qor::math::AddAngle;

// Offset space puts the path model's origin 320 above the playfield's foot.
constexpr float kPathOriginY = 320.0f;

EnemyTask* OwnerOf(const EnemyScriptWork* thread) { return thread ? thread->GetOwner() : nullptr; }

// 16-bit angle units to degrees, for a turn spread over frames.
float UnitsToDegrees(float units) { return units * 180.0f / 32768.0f; }

}  // namespace

EnemyMover::EnemyMover(EnemyScriptWork* thread) : owner_(OwnerOf(thread)) {}

EnemyMover::~EnemyMover() = default;

// Replaces whatever timed movement was running. Speeds and rates are left alone, so each caller
// resets the ones that would disturb its own movement.
void EnemyMover::BeginTimed(int32_t mode, bool h, int32_t n) {
    mode_ = mode;
    hold_ = h;
    elapsed_ = 0;
    duration_ = n;
}

// On failure x and y keep their old values, so the callers leave the offset where it was.
bool EnemyMover::ReadPathNode(float* x, float* y) const {
    qor::sa::SAModelInstance* instance = pathModel_ ? pathModel_->GetInstance() : nullptr;
    const qor::sa::SANodeState* node = instance ? instance->GetNodeState(pathNode_) : nullptr;
    if (!node) return false;
    *x = node->x;
    *y = node->y + kPathOriginY;
    return true;
}

void EnemyMover::StartPath(const char* modelName, int32_t node, bool h) {
    if (!owner_ || !modelName) return;
    std::shared_ptr<qor::sa::SAModelData> data = owner_->FindModelData(modelName);
    if (!data) return;
    auto model = std::make_unique<qor::sa::SAModel>();
    // A path needs a motion to run along and the node it follows; a model
    // without them is as good as missing.
    if (!model->SetData(nullptr, data) || !model->GetMotion(0) || !model->GetInstance() ||
        !model->GetInstance()->GetNodeState(node))
        return;
    pathModel_ = std::move(model);
    qor::sa::SAMotionHandle* motion = pathModel_->GetMotion(0);
    motion->SetActive(true);
    pathModel_->UpdateAnimation(0.0f, nullptr, nullptr);
    // The first path step advances to frame 0.
    motion->SetFrame(-1.0f);
    BeginTimed(kPath, h, motion->GetLength());
    pathNode_ = node;
    speed_ = 0.0f;
    acceleration_ = 0.0f;
    jerk_ = 0.0f;
    angularSpeed_ = 0.0f;
    angularAcceleration_ = 0.0f;
    angularJerk_ = 0.0f;
    turnRate_ = 0;
    ReadPathNode(&x_, &y_);
}

void EnemyMover::StartFollow(int32_t turnRate, float speed, int32_t n, bool h) {
    turnRate_ = turnRate;
    speed_ = speed;
    // With n = 0 only the turn rate and speed change. A timed movement already running goes on,
    // and the turning has no end of its own.
    if (n == 0) return;
    acceleration_ = 0.0f;
    jerk_ = 0.0f;
    angularSpeed_ = 0.0f;
    angularAcceleration_ = 0.0f;
    angularJerk_ = 0.0f;
    BeginTimed(kFollow, h, n);
}

void EnemyMover::StartMoveTo(float x, float y, int32_t n, bool h) {
    // A jump changes the position alone; heading, speed and any running movement stay as they are.
    if (n == 0) {
        x_ = x;
        y_ = y;
        return;
    }
    const float dx = x - x_;
    const float dy = y - y_;
    // A move to where it already is keeps heading 0 (Normalize leaves the
    // zero vector alone) instead of a NaN heading.
    const Vector2 direction = Normalize({dx, dy});
    angle_ = AngleFromVector(direction.x, direction.y);
    // Going from (0, 0) to (30, 40) in 10 frames covers 50 units at speed 5. The end point is not
    // snapped to, and Integrate's speed limits still apply, so a maximum of 3 would cover only 30
    // units.
    speed_ = std::sqrt(dx * dx + dy * dy) / static_cast<float>(n);
    acceleration_ = 0.0f;
    jerk_ = 0.0f;
    angularSpeed_ = 0.0f;
    angularAcceleration_ = 0.0f;
    angularJerk_ = 0.0f;
    BeginTimed(kMoveTo, h, n);
}

void EnemyMover::StartMoveToRandom(float x0, float x1, float y0, float y1, int32_t n, bool h) {
    // x first, then y: replays depend on the order of the draws.
    const float u1 = qor::math::UnitFromDraw(owner_ ? owner_->NextRandom() : 0u);
    const float u2 = qor::math::UnitFromDraw(owner_ ? owner_->NextRandom() : 0u);
    const float x = x0 + (x1 - x0) * u1;
    const float y = y0 + (y1 - y0) * u2;
    StartMoveTo(x, y, n, h);
}

void EnemyMover::StartMoveByRandom(float x0, float x1, float y0, float y1, int32_t n, bool h) {
    const float u1 = qor::math::UnitFromDraw(owner_ ? owner_->NextRandom() : 0u);
    const float u2 = qor::math::UnitFromDraw(owner_ ? owner_->NextRandom() : 0u);
    const float x = x_ + x0 + (x1 - x0) * u1;
    const float y = y_ + y0 + (y1 - y0) * u2;
    StartMoveTo(x, y, n, h);
}

void EnemyMover::RampSpeed(bool h, float speed, int32_t n) {
    if (n == 0) {
        speed_ = speed;
        return;
    }
    BeginTimed(kSpeedRamp, h, n);
    // Going from speed 2 to 5 in 6 frames gives 0.5 a frame. The jerk is cleared because it would
    // change that share along the way.
    acceleration_ = (speed - speed_) / static_cast<float>(n);
    jerk_ = 0.0f;
}

void EnemyMover::RampAcceleration(bool h, float acceleration, int32_t n) {
    if (n == 0) {
        acceleration_ = acceleration;
        return;
    }
    BeginTimed(kAccelerationRamp, h, n);
    // The ramp works one level up: the jerk changes the acceleration evenly while the acceleration
    // keeps changing the speed.
    jerk_ = (acceleration - acceleration_) / static_cast<float>(n);
}

void EnemyMover::RampAngle(int32_t target, int32_t n, bool h) {
    if (n == 0) {
        angle_ = target;
        return;
    }
    // The turn is spread over n frames in the unit the integration takes
    // (degrees a frame). Nothing snaps the heading onto the target when the
    // ramp ends: a turn toward the player during the ramp must stand, and
    // the truncated steps leave it at most n units short.
    const int32_t diff = qor::math::HeadingDelta(angle_, target);
    BeginTimed(kAngleRamp, h, n);
    angularSpeed_ = UnitsToDegrees(static_cast<float>(diff) / static_cast<float>(n));
    angularAcceleration_ = 0.0f;
    angularJerk_ = 0.0f;
}

void EnemyMover::RampAngleBy(bool h, int32_t delta, int32_t n) {
    // Wrapped to 16 bits, so a delta of 0x10000 ends on the starting heading instead of making a
    // full turn.
    const int32_t target = static_cast<int32_t>(static_cast<uint32_t>(AddAngle(angle_, delta)) & 0xFFFFu);
    RampAngle(target, n, h);
}

void EnemyMover::RampAngularVelocity(bool h, float angularSpeed, int32_t n) {
    if (n == 0) {
        angularSpeed_ = angularSpeed;
        return;
    }
    BeginTimed(kAngularSpeedRamp, h, n);
    angularAcceleration_ = (angularSpeed - angularSpeed_) / static_cast<float>(n);
    angularJerk_ = 0.0f;
}

void EnemyMover::RampAngularAcceleration(float angularAcceleration, int32_t n, bool h) {
    if (n == 0) {
        angularAcceleration_ = acceleration_;
        return;
    }
    BeginTimed(kAngularAccelerationRamp, h, n);
    angularJerk_ = (angularAcceleration - angularAcceleration_) / static_cast<float>(n);
}

void EnemyMover::StartAngleFollow(int32_t turnRate, int32_t n, bool h) {
    turnRate_ = turnRate;
    // Zero or negative n makes a single turn of at most turnRate units right now.
    if (n > 0) {
        BeginTimed(kTurnToPlayer, h, n);
        return;
    }
    TurnTowardPlayer();
    // Without this, Step would repeat the turn every frame.
    turnRate_ = 0;
}

void EnemyMover::StopMovement() {
    // Only the two modes that set a turn rate clear it. A rate left by StartFollow with n = 0
    // therefore outlasts a ramp or a move. The test must come before ClearMovement, which resets
    // the mode.
    if (mode_ == kFollow || mode_ == kTurnToPlayer) turnRate_ = 0;
    ClearMovement();
}

// Ends the timer and the hold only. Speeds and their rates keep their values, and Step goes on
// integrating them.
void EnemyMover::ClearMovement() {
    mode_ = kNone;
    hold_ = false;
    elapsed_ = 0;
    duration_ = 0;
}

namespace {
constexpr double kUnitsToRadians = 3.14159265358979323846 / 32768.0;
}  // namespace

double TurnCos2(int32_t rate) {
    const double c = std::cos((static_cast<double>(rate) + 3.0) * kUnitsToRadians);
    return c * c;
}

namespace {

const double kHalfTurnCos2 = TurnCos2(0);

// ClearTurnSide, inline where the movers turn. Which side the ship is on
// changes from one mover to the next, so the tests are combined rather
// than branched on.
[[gnu::always_inline]] inline int32_t ClearSide(qor::sa::SASinCos sinCos, Vector2 toShip, double rateCos2) {
    // The exact turn takes t = the heading toward the ship, truncated, and
    // diff = t - heading the short way round. The heading's sine and cosine
    // point within 0.01 units of it, the definition of t lies within 0.01
    // of the true direction of toShip and the truncation within 1 more. So
    // where the true angle between them is at least the rate + 3 units and
    // at most half a turn less 3, diff is beyond the rate on the same side
    // and the turn does not snap onto t. Double precision keeps the tests
    // below far inside those margins.
    const double dx = toShip.x, dy = toShip.y;
    const double lengthSquared = dx * dx + dy * dy;
    // Also false for NaN, and for a ship on top of the enemy.
    if (!(lengthSquared > 1e-12 && lengthSquared < 1e60)) return 0;
    const double s = sinCos.sin, c = sinCos.cos;
    const double dot = s * dx + c * dy;    // |h| |v| cos(angle)
    const double cross = c * dx - s * dy;  // |h| |v| sin(angle), clockwise positive
    const double dotSquared = dot * dot;
    const bool beyondRate = (dot <= 0.0) | (dotSquared <= rateCos2 * lengthSquared);
    const bool shortOfHalf = (dot >= 0.0) | (dotSquared <= kHalfTurnCos2 * lengthSquared);
    const int32_t side = static_cast<int32_t>(cross > 0.0) - static_cast<int32_t>(cross < 0.0);
    return (beyondRate & shortOfHalf) ? side : 0;
}

}  // namespace

int32_t ClearTurnSide(qor::sa::SASinCos sinCos, Vector2 toShip, double rateCos2) {
    return ClearSide(sinCos, toShip, rateCos2);
}

void EnemyMover::TurnTowardPlayer() {
    if (!owner_) return;
    if (turnRate_ > 0 && turnRate_ <= kClearTurnRateLimit) {
        // Turning toward the ship from afar needs only the side it is on.
        if (turnRate_ != turnRateOfCos_) {
            turnCos2_ = TurnCos2(turnRate_);
            turnRateOfCos_ = turnRate_;
        }
        const uint32_t heading = static_cast<uint32_t>(angle_) & 0xFFFFu;
        const qor::sa::SASinCos h = heading == sinCosHeading_ ? sinCos_ : qor::sa::AngleSinCos(heading);
        const int32_t side = ClearSide(h, owner_->VectorToPlayer(), turnCos2_);
        if (side != 0) {
            // The rate is at most kClearTurnRateLimit: side x rate cannot overflow.
            angle_ = AddAngle(angle_, side * turnRate_);
            return;
        }
    }
    const int32_t target = owner_->HeadingToPlayer();
    const int32_t diff = qor::math::HeadingDelta(angle_, target);
    // Written as two tests so that a negative rate from a foreign file turns
    // away rather than overflowing the negation.
    if (diff >= -static_cast<int64_t>(turnRate_) && diff < turnRate_)
        angle_ = target;
    else if (diff > 0)
        angle_ = AddAngle(angle_, turnRate_);
    else if (diff < 0)
        angle_ = qor::math::SubAngle(angle_, turnRate_);
}

void EnemyMover::FollowPath() {
    if (!pathModel_) return;
    pathModel_->UpdateAnimation(1.0f, nullptr, nullptr);
    // The node gives the offset itself, not a change to it, so speed and heading play no part on a
    // path.
    ReadPathNode(&x_, &y_);
}

void EnemyMover::AdvancePath() {
    if (pathModel_ && qor::sa::IsMotionFinished(pathModel_->GetMotion(0))) StopMovement();
}

// The sine and cosine cache stays out because it follows from the heading.
void EnemyMover::HashState(StateHasher& h) const {
    h.Add(x_);
    h.Add(y_);
    h.Add(angle_);
    h.Add(speed_);
    h.Add(acceleration_);
    h.Add(jerk_);
    h.Add(angularSpeed_);
    h.Add(angularAcceleration_);
    h.Add(angularJerk_);
    h.Add(minSpeed_);
    h.Add(maxSpeed_);
    h.Add(minAngularSpeed_);
    h.Add(maxAngularSpeed_);
    h.Add(mode_);
    h.Add(hold_);
    h.Add(elapsed_);
    h.Add(duration_);
    h.Add(turnRate_);
}

}  // namespace game
