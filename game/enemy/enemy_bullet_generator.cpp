/*
 * Fires an enemy's bullet pattern as a series of volleys. The free functions do the pattern's
 * arithmetic in 64 bits and tell whether it stays within limits; the generator uses their results.
 * Init must run before the first Update, as it settles the starting angle and the fan's centring.
 * Each Update then either counts down the wait or fires, turns the angle for the next volley and
 * sets a new wait.
 */
#include "game/enemy/enemy_bullet_generator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/deterministic.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/stage_task.h"

namespace game {

namespace bullet_pattern {

namespace {

// Held as 64-bit values because std::clamp needs all its arguments of one type.
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

int32_t HeldInInt(int64_t v) { return static_cast<int32_t>(std::clamp(v, kIntMin, kIntMax)); }

bool FitsInt(int64_t v) { return v >= kIntMin && v <= kIntMax; }

// (gap + columns) x rows - gap exactly; false when it leaves 64 bits
// (only (-2^32) x (-2^31) can).
bool ExactPositions(const BulletPattern& p, int64_t* out) {
    // Widened before adding, since gap + columns may leave 32 bits. With 3 rows of 2 columns and a
    // gap of 1 the result is 3 x 3 - 1 = 8 positions, the two gaps included.
    const int64_t stride = static_cast<int64_t>(p.gap) + p.columns;
    int64_t product = 0;
    if (__builtin_mul_overflow(stride, static_cast<int64_t>(p.rows), &product)) return false;
    return !__builtin_sub_overflow(product, static_cast<int64_t>(p.gap), out);
}

}  // namespace

int64_t StackSteps(float stackCount) {
    if (!(stackCount > 0.0f)) return 0;  // NaN too: no k is below it
    // One more than the limit stands for anything too large, which also keeps infinity away from
    // the integer cast.
    if (stackCount > static_cast<float>(kMaxVolleyBullets)) return kMaxVolleyBullets + 1;
    // For a whole k, k < s exactly when k < ceil(s).
    return static_cast<int64_t>(std::ceil(stackCount));
}

int64_t VolleyBullets(const BulletPattern& pattern, const BulletDefinition& definition) {
    const int64_t steps = StackSteps(definition.stackCount);
    if (pattern.rows <= 0 || pattern.columns <= 0 || steps == 0) return 0;
    // Bullets only, unlike Positions, which counts the gaps as well.
    const int64_t positions = static_cast<int64_t>(pattern.rows) * pattern.columns;
    // The first test guards the second: positions can be near 2^62, and multiplying that by the
    // steps would overflow.
    if (positions > kMaxVolleyBullets || positions * steps > kMaxVolleyBullets) return kMaxVolleyBullets + 1;
    return positions * steps;
}

int32_t Positions(const BulletPattern& pattern) {
    int64_t positions = 0;
    // The one product that leaves 64 bits is positive, so the upper limit is the right end to hold
    // it at.
    if (!ExactPositions(pattern, &positions)) return static_cast<int32_t>(kIntMax);
    return HeldInInt(positions);
}

// The offset from the fan's middle to its first position: 5 positions 1000 apart span 4000, so
// -2000. Halves are cut toward zero.
int32_t Centring(int32_t positions, int32_t step) {
    if (positions <= 0) return 0;
    const int64_t span = (static_cast<int64_t>(positions) - 1) * step;
    return qor::math::TruncToInt(static_cast<float>(span) * -0.5f);
}

// An interval of 5 waits 8 frames, so volleys start 9 frames apart, counting the frame that fires.
int32_t VolleyWait(int32_t interval) { return HeldInInt(static_cast<int64_t>(interval) * 2 - 2); }

// Returns the first limit broken, or null when all hold. The order matters: the fan's width is
// multiplied only once positions is known to fit an int, so the product stays within 64 bits.
const char* BoundsError(const BulletPattern& pattern, const BulletDefinition& definition) {
    if (VolleyBullets(pattern, definition) > kMaxVolleyBullets)
        return "a volley of more than 65536 bullets (rows x columns x stack)";
    int64_t positions = 0;
    if (!ExactPositions(pattern, &positions) || !FitsInt(positions))
        return "(gap + columns) x rows - gap is outside the int range";
    if (positions > 0 && !FitsInt((positions - 1) * pattern.angleStep))
        return "the fan's width (positions - 1) x step is outside the int range";
    if (!FitsInt(static_cast<int64_t>(pattern.interval) * 2 - 2)) return "interval x 2 - 2 is outside the int range";
    return nullptr;
}

}  // namespace bullet_pattern

EnemyBulletGenerator::EnemyBulletGenerator(EnemyTask* owner, const BulletPattern& pattern,
                                           const BulletDefinition& definition, int32_t node, int32_t baseAngle)
    : owner_(owner), pattern_(pattern), definition_(definition), node_(node), angle_(baseAngle) {}

Vector2 EnemyBulletGenerator::GetMuzzlePosition() const { return owner_->GetNodePosition(node_); }

int32_t EnemyBulletGenerator::AimAtPlayer() const {
    const Vector2 muzzle = GetMuzzlePosition();
    const Vector2 player = owner_->GetPlayerPosition();
    // With the player exactly on the muzzle the vector stays zero and the heading is 0, straight
    // up.
    const Vector2 d = Normalize({player.x - muzzle.x, player.y - muzzle.y});
    return AngleFromVector(d.x, d.y);
}

void EnemyBulletGenerator::Init() {
    int32_t a = pattern_.angle;
    // A number is drawn only when there is a spread, so patterns without one leave the owner's
    // random sequence alone. With a spread of 10, r = 0.75 turns the angle by 5 degrees.
    if (pattern_.spread != 0.0f) {
        const float r = qor::math::UnitFromDraw(owner_->NextRandom());
        a = qor::math::AddAngle(a, qor::math::DegreesToAngle(pattern_.spread * 2.0f * (r - 0.5f)));
    }
    // Mode 0 adds to the base angle, 1 replaces it and 2 counts from the player's direction; other
    // values keep the base angle.
    switch (pattern_.aimMode) {
        case 0: angle_ = qor::math::AddAngle(angle_, a); break;
        case 1: angle_ = a; break;
        case 2: angle_ = qor::math::AddAngle(a, AimAtPlayer()); break;
        default: break;
    }
    positions_ = bullet_pattern::Positions(pattern_);
    centring_ = bullet_pattern::Centring(positions_, pattern_.angleStep);
}

void EnemyBulletGenerator::Update(bool mayFire) {
    if (volleys_ >= pattern_.volleys) return;
    if (wait_ > 0) {
        // The count advances in the wait's last frame; the volley fires in
        // the frame after. With an interval of 1 or less the wait is never
        // positive: volley 0 fires every frame and the count stays.
        if (--wait_ <= 0) ++volleys_;
        return;
    }
    // A silent volley moves nothing and draws nothing: only its timing and
    // the turn below count.
    if (mayFire) FireVolley();
    // This turn serves the next volley. Mode 2 therefore aims at where the player is now, before
    // the wait, not when that volley leaves.
    switch (pattern_.volleyAimMode) {
        case 0: angle_ = qor::math::AddAngle(angle_, pattern_.volleyAngle); break;
        case 1: angle_ = pattern_.volleyAngle; break;
        case 2: angle_ = qor::math::AddAngle(pattern_.volleyAngle, AimAtPlayer()); break;
        default: break;
    }
    wait_ = bullet_pattern::VolleyWait(pattern_.interval);
}

void EnemyBulletGenerator::FireVolley() {
    const int64_t steps = bullet_pattern::StackSteps(definition_.stackCount);
    if (pattern_.rows <= 0 || pattern_.columns <= 0 || steps == 0) return;
    StageTask* stage = owner_->GetStageTask();
    BulletManagerTask* bullets = stage ? stage->GetBulletManager() : nullptr;
    if (!bullets) return;

    const float j = static_cast<float>(volleys_);
    // The stack term goes with the volley index, not with k.
    const float acceleration =
        definition_.acceleration + definition_.accelerationPerVolley * j + definition_.stackAcceleration * j;
    const float volleySpeed = definition_.speed + definition_.speedPerVolley * j;
    // Angles wrap: the low 16 bits of 32-bit wrapping sums are the exact
    // sums' low 16 bits.
    const uint32_t step = static_cast<uint32_t>(pattern_.angleStep);
    const uint32_t stride = static_cast<uint32_t>(pattern_.gap) + static_cast<uint32_t>(pattern_.columns);
    const uint32_t first = static_cast<uint32_t>(centring_) + static_cast<uint32_t>(angle_);
    const int32_t owner = owner_->GetTableIndex();
    // Bounds the loops even for a pattern that BoundsError would refuse: bullets past the limit
    // are dropped.
    int64_t left = bullet_pattern::kMaxVolleyBullets;
    BulletSpawnDesc desc;
    desc.type = definition_.type;
    desc.acceleration = acceleration;
    for (int32_t i = 0; i < pattern_.rows; ++i) {
        for (int32_t m = 0; m < pattern_.columns; ++m) {
            // The gap is skipped between rows: 2 columns with a gap of 1 take positions 0 and 1,
            // then 3 and 4, then 6 and 7.
            const uint32_t position = static_cast<uint32_t>(m) + static_cast<uint32_t>(i) * stride;
            // With a step of 1000, a centring of -2000 and an angle of 16384, position 0 gets
            // 14384 and position 4 gets 18384.
            desc.angle = static_cast<uint16_t>(step * position + first);
            for (int64_t k = 0; k < steps; ++k) {
                if (left-- == 0) return;
                // Bullets of one stack share a heading and differ in speed: 3 with 0.5 per stack
                // gives 3, 3.5, 4.
                desc.speed = volleySpeed + definition_.speedPerStack * static_cast<float>(k);
                // Read again for every bullet, as the muzzle is.
                bullets->Spawn(desc, owner, GetMuzzlePosition());
            }
        }
    }
}

// Takes in the running state and what Init derived; the pattern and definition, which the methods
// here only read, are left out.
void EnemyBulletGenerator::HashState(StateHasher& h) const {
    h.Add(node_);
    h.Add(angle_);
    h.Add(volleys_);
    h.Add(wait_);
    h.Add(positions_);
    h.Add(centring_);
}

}  // namespace game
