#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>

#include "engine/math/deterministic.h"
#include "engine/models/sa_rotation.h"
#include "game/common/vector2.h"
#include "game/enemy/enemy_mover.h"

namespace {

using game::EnemyMover;

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(EnemyMover, ANewMoverStaysPutHeadingDown) {
    EnemyMover m(nullptr);
    EXPECT_EQ(m.GetAngle(), 0x8000);
    EXPECT_EQ(m.GetSpeed(), 0.0f);
    for (int i = 0; i < 10; ++i) m.Step();
    EXPECT_EQ(m.GetX(), 0.0f);
    EXPECT_EQ(m.GetY(), 0.0f);
    EXPECT_EQ(m.GetMode(), EnemyMover::kNone);
}

// Locked trajectories: a change here changes every replay.
TEST(EnemyMover, MoveAbsPosGoldenOverThirtyFramesThenCoasts) {
    EnemyMover m(nullptr);
    // The distance 300 over 30 frames gives speed 10, so y falls by exactly 10 a frame.
    m.StartMoveTo(0.0f, -300.0f, 30, true);
    EXPECT_EQ(m.GetAngle(), 0x8000);
    EXPECT_EQ(m.GetSpeed(), 10.0f);
    // clang-format off
    struct Frame {
        int frame;
        uint32_t x, y;
        bool moving;
    } frames[] = {
        {1, 0xb56aac7au, 0xc1200000u, true},    // x: sin of the float pi is not 0
        {15, 0xb75c01b4u, 0xc3160000u, true},
        {29, 0xb7d4ac52u, 0xc3910000u, true},
        {30, 0xb7dc01b6u, 0xc3960000u, false},  // (-0.0000262, -300): the movement ends in its 30th frame
        {31, 0xb7e3571au, 0xc39b0000u, false},  // and the offset goes on at speed 10
    };
    // clang-format on
    int at = 0;
    for (const Frame& f : frames) {
        while (at < f.frame) {
            // The hold is checked before the step, as the thirtieth step already releases it. With
            // at running from 0 to 29 this covers all thirty frames.
            if (at < 30) {
                EXPECT_TRUE(m.IsHolding()) << "held through frame " << at + 1;
            }
            m.Step();
            ++at;
        }
        EXPECT_EQ(Bits(m.GetX()), f.x) << "frame " << f.frame << ": " << m.GetX();
        EXPECT_EQ(Bits(m.GetY()), f.y) << "frame " << f.frame << ": " << m.GetY();
        EXPECT_EQ(m.GetMode() == EnemyMover::kMoveTo, f.moving) << "frame " << f.frame;
    }
    EXPECT_FALSE(m.IsHolding());
    EXPECT_EQ(m.GetSpeed(), 10.0f);
}

TEST(EnemyMover, TimedMovementsEndInTheirNthFrame) {
    struct Case {
        const char* name;
        std::function<void(EnemyMover&)> start;
        int32_t mode;
    } cases[] = {
        {"follow", [](EnemyMover& m) { m.StartFollow(10, 1.0f, 3, true); }, EnemyMover::kFollow},
        {"move to", [](EnemyMover& m) { m.StartMoveTo(30.0f, 0.0f, 3, true); }, EnemyMover::kMoveTo},
        {"speed", [](EnemyMover& m) { m.RampSpeed(true, 3.0f, 3); }, EnemyMover::kSpeedRamp},
        {"acceleration", [](EnemyMover& m) { m.RampAcceleration(true, 3.0f, 3); }, EnemyMover::kAccelerationRamp},
        {"turn to player", [](EnemyMover& m) { m.StartAngleFollow(100, 3, true); }, EnemyMover::kTurnToPlayer},
        {"angle", [](EnemyMover& m) { m.RampAngle(0, 3, true); }, EnemyMover::kAngleRamp},
        {"angular speed", [](EnemyMover& m) { m.RampAngularVelocity(true, 3.0f, 3); }, EnemyMover::kAngularSpeedRamp},
        {"angular acceleration", [](EnemyMover& m) { m.RampAngularAcceleration(3.0f, 3, true); },
         EnemyMover::kAngularAccelerationRamp},
    };
    // The hold flag is the first argument of RampSpeed, RampAcceleration and RampAngularVelocity
    // but the last one of the other calls, so take care when adding a case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyMover m(nullptr);
        c.start(m);
        EXPECT_EQ(m.GetMode(), c.mode);
        EXPECT_EQ(m.GetDuration(), 3);
        for (int frame = 1; frame <= 3; ++frame) {
            EXPECT_TRUE(m.IsHolding()) << "frame " << frame;
            m.Step();
        }
        EXPECT_EQ(m.GetMode(), EnemyMover::kNone);
        EXPECT_FALSE(m.IsHolding());
        EXPECT_EQ(m.GetElapsed(), 0);
    }
}

TEST(EnemyMover, RampsReachTheirTargetAndTheirRateOutlastsThem) {
    // Each ramp sets a derivative: after n frames the value is the target,
    // and the derivative stays, so the value goes on changing.
    // clang-format off
    struct Case {
        const char* name;
        std::function<void(EnemyMover&)> ramp;
        std::function<float(const EnemyMover&)> value, rate;
        // The rate is the change divided by the frames, as in 5 / 10 = 0.5. The rates here are all
        // 0.5 or 0.25, which floats hold exactly, so the sums can be compared without a tolerance.
        float target, rateAfter;
    } cases[] = {
        {"speed 0 -> 5 over 10", [](EnemyMover& m) { m.RampSpeed(false, 5.0f, 10); },
         [](const EnemyMover& m) { return m.GetSpeed(); }, [](const EnemyMover& m) { return m.GetAcceleration(); }, 5.0f,
         0.5f},
        {"acceleration 0 -> 1 over 4", [](EnemyMover& m) { m.RampAcceleration(false, 1.0f, 4); },
         [](const EnemyMover& m) { return m.GetAcceleration(); }, [](const EnemyMover& m) { return m.GetJerk(); }, 1.0f,
         0.25f},
        {"angular speed 0 -> 2 over 8", [](EnemyMover& m) { m.RampAngularVelocity(false, 2.0f, 8); },
         [](const EnemyMover& m) { return m.GetAngularSpeed(); },
         [](const EnemyMover& m) { return m.GetAngularAcceleration(); }, 2.0f, 0.25f},
        {"angular acceleration 0 -> 0.5 over 2", [](EnemyMover& m) { m.RampAngularAcceleration(0.5f, 2, false); },
         [](const EnemyMover& m) { return m.GetAngularAcceleration(); },
         [](const EnemyMover& m) { return m.GetAngularJerk(); }, 0.5f, 0.25f},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyMover m(nullptr);
        c.ramp(m);
        const int32_t n = m.GetDuration();
        for (int i = 0; i < n; ++i) m.Step();
        EXPECT_EQ(c.value(m), c.target);
        EXPECT_EQ(c.rate(m), c.rateAfter);
        EXPECT_EQ(m.GetMode(), EnemyMover::kNone);
        m.Step();
        EXPECT_EQ(c.value(m), c.target + c.rateAfter) << "the ramp's rate stays";
    }
    // A speed ramp moves the offset by the ramped speeds, straight down.
    EnemyMover m(nullptr);
    m.RampSpeed(false, 5.0f, 10);
    for (int i = 0; i < 10; ++i) m.Step();
    // The speed is raised before the offset moves: 0.5 + 1 + ... + 5 = 27.5. Moving first would
    // give 22.5.
    EXPECT_EQ(m.GetY(), -27.5f);
}

TEST(EnemyMover, AnAngleRampTurnsByItsTruncatedStepsAndTurnsOn) {
    // Golden: 0 -> 16384 (a quarter turn) over 30 frames at 2 pixels a frame.
    EnemyMover m(nullptr);
    m.RampAngle(0, 0, false);
    m.RampSpeed(false, 2.0f, 0);
    m.RampAngle(16384, 30, false);
    EXPECT_FLOAT_EQ(m.GetAngularSpeed(), 3.0f) << "degrees a frame, not 16-bit units";
    for (int frame = 1; frame <= 30; ++frame) {
        m.Step();
        EXPECT_EQ(m.GetAngle(), 546 * frame) << "frame " << frame;
    }
    EXPECT_EQ(m.GetMode(), EnemyMover::kNone);
    EXPECT_EQ(m.GetAngle(), 16380) << "nothing snaps the heading onto the target when the ramp ends";
    EXPECT_EQ(Bits(m.GetX()), 0x421cbb8au) << m.GetX();
    EXPECT_EQ(Bits(m.GetY()), 0x4214caedu) << m.GetY();
    m.Step();
    EXPECT_EQ(m.GetAngle(), 16380 + 546) << "the angular speed stays after the ramp";

    // Every ramp turns the shorter way (half a turn counts positive), by
    // the truncation of |diff| / n units a frame, and ends short of its
    // target by less than a unit a frame.
    // clang-format off
    struct Case {
        int32_t from, target, frames;
    } cases[] = {
        {0, 16384, 30},  {0, -16384, 7},   {65000, 500, 3},    {500, 65000, 3},
        {0, 32768, 10},  {100, 100, 5},    {32768, 1, 1},      {-70000, 70000, 13},
    };
    // clang-format on
    for (const Case& c : cases) {
        EnemyMover r(nullptr);
        r.RampAngle(c.from, 0, false);
        r.RampAngle(c.target, c.frames, false);
        const int32_t diff = qor::math::HeadingDelta(c.from, c.target);
        const int32_t limit = std::abs(diff) / c.frames + 1;
        for (int frame = 1; frame <= c.frames; ++frame) {
            const int32_t before = r.GetAngle();
            r.Step();
            const int32_t turned = qor::math::HeadingDelta(before, r.GetAngle());
            EXPECT_LE(std::abs(turned), limit) << c.from << " -> " << c.target << ", frame " << frame;
            EXPECT_TRUE(turned == 0 || (turned > 0) == (diff > 0)) << c.from << " -> " << c.target;
        }
        const int32_t left = qor::math::HeadingDelta(r.GetAngle(), c.target);
        EXPECT_TRUE(left == 0 || (left > 0) == (diff > 0)) << c.from << " -> " << c.target << ": overshot by " << left;
        EXPECT_LT(std::abs(left), c.frames) << c.from << " -> " << c.target;
    }
}

TEST(EnemyMover, HeadingSumsWrapInsteadOfOverflowing) {
    EnemyMover m(nullptr);
    m.RampAngle(INT32_MAX - 100, 0, false);
    m.RampAngularVelocity(false, 10.0f, 0);  // 1820 units a frame
    m.Step();
    EXPECT_EQ(m.GetAngle(), qor::math::AddAngle(INT32_MAX - 100, 1820));
    // The sum passes INT32_MAX by 1720 and wraps round to the negative end. Plain signed addition
    // would be undefined there.
    EXPECT_LT(m.GetAngle(), 0);
    // A speed that truncates outside the int range turns by INT_MIN units.
    m.RampAngularVelocity(false, 1e30f, 0);
    m.Step();
    // INT_MIN is a whole number of turns, so the low 16 bits and with them the direction stay as
    // they were.
    EXPECT_EQ(m.GetAngle(), qor::math::AddAngle(qor::math::AddAngle(INT32_MAX - 100, 1820), INT_MIN));
}

TEST(EnemyMover, AngularSpeedIsLimitedInMagnitude) {
    // clang-format off
    struct Case {
        float speed, minimum, maximum, expect;
    } cases[] = {
        {5.0f, 0.0f, 3.0f, 3.0f},
        {-5.0f, 0.0f, 3.0f, -3.0f},
        {0.5f, 1.0f, EnemyMover::kMaxLimit, 1.0f},
        {-0.5f, 1.0f, EnemyMover::kMaxLimit, -1.0f},
        {0.0f, 1.0f, EnemyMover::kMaxLimit, 1.0f},  // zero counts as positive
        {2.0f, 0.0f, EnemyMover::kMaxLimit, 2.0f},
        {2.0f, 4.0f, 3.0f, 3.0f},                   // crossed limits: the upper one
    };
    // clang-format on
    for (const Case& c : cases) {
        EnemyMover m(nullptr);
        m.RampAngularVelocity(false, c.speed, 0);
        m.SetMinAngularSpeed(c.minimum);
        m.SetMaxAngularSpeed(c.maximum);
        m.Integrate();
        EXPECT_EQ(m.GetAngularSpeed(), c.expect) << c.speed << " in " << c.minimum << ".." << c.maximum;
    }
    // The linear speed is clamped with its sign.
    EnemyMover m(nullptr);
    // Here the limits are ordinary signed bounds. A speed of -5 is raised to -1, although its size
    // is below the maximum of 6.
    m.SetMinSpeed(-1.0f);
    m.SetMaxSpeed(6.0f);
    m.RampSpeed(false, 10.0f, 0);
    m.Integrate();
    EXPECT_EQ(m.GetSpeed(), 6.0f);
    m.RampSpeed(false, -5.0f, 0);
    m.Integrate();
    EXPECT_EQ(m.GetSpeed(), -1.0f);
}

TEST(EnemyMover, ZeroFrameAngularAccelerationRampCopiesTheLinearAcceleration) {
    // Kept as it always was: scripts are written for it.
    EnemyMover m(nullptr);
    // This has to come first, because the value is copied when the angular call is made. The 9
    // passed there differs from 0.75, so the check shows which of the two was taken.
    m.RampAcceleration(false, 0.75f, 0);
    m.RampAngularAcceleration(9.0f, 0, false);
    EXPECT_EQ(m.GetAngularAcceleration(), 0.75f);
    EXPECT_EQ(m.GetMode(), EnemyMover::kNone);
}

TEST(EnemyMover, AMoveToWhereItAlreadyIsHeadsZeroInsteadOfNaN) {
    EnemyMover m(nullptr);
    // With 0 frames the offset jumps to the point at once, which leaves the second move a distance
    // of zero.
    m.StartMoveTo(12.0f, -8.0f, 0, false);
    m.StartMoveTo(12.0f, -8.0f, 10, false);
    EXPECT_EQ(m.GetAngle(), 0);
    EXPECT_EQ(m.GetSpeed(), 0.0f);
    for (int i = 0; i < 10; ++i) m.Step();
    // A NaN in the heading or speed would spread to the offset, and since NaN equals nothing,
    // these checks would fail.
    EXPECT_EQ(m.GetX(), 12.0f);
    EXPECT_EQ(m.GetY(), -8.0f);
}

TEST(EnemyMover, StopMovementClearsTheTurnRateOnlyAfterTurningToThePlayer) {
    // clang-format off
    struct Case {
        const char* name;
        std::function<void(EnemyMover&)> start;
        int32_t rateAfter;
    } cases[] = {
        {"follow", [](EnemyMover& m) { m.StartFollow(100, 1.0f, 5, false); }, 0},
        {"turn to player", [](EnemyMover& m) { m.StartAngleFollow(100, 5, false); }, 0},
        {"speed ramp after a lasting follow", [](EnemyMover& m) {
             // A follow of 0 frames has no end and leaves its turn rate behind. The ramp then sets
             // its own mode, so StopMovement no longer sees a follow and keeps the 100.
             m.StartFollow(100, 1.0f, 0, false);
             m.RampSpeed(false, 2.0f, 5);
         }, 100},
        {"move to after a lasting follow", [](EnemyMover& m) {
             m.StartFollow(100, 1.0f, 0, false);
             m.StartMoveTo(0.0f, 50.0f, 5, false);
         }, 100},
    };
    // clang-format on
    for (const Case& c : cases) {
        EnemyMover m(nullptr);
        c.start(m);
        m.StopMovement();
        EXPECT_EQ(m.GetTurnRate(), c.rateAfter) << c.name;
        EXPECT_EQ(m.GetMode(), EnemyMover::kNone) << c.name;
    }
    // The phase jump's reset keeps the rate whatever the mode.
    EnemyMover m(nullptr);
    // Started with the hold on, so that the check below shows ClearMovement releasing it.
    // StopMovement would have set the rate to 0 in this mode.
    m.StartFollow(100, 1.0f, 5, true);
    m.ClearMovement();
    EXPECT_EQ(m.GetTurnRate(), 100);
    EXPECT_FALSE(m.IsHolding());
}

}  // namespace

namespace {

// The exact turn toward the ship: where the short cut names a side, the
// heading toward the ship lies beyond the rate on that side, so the exact
// turn does not snap and turns that way. Ships at every distance, round
// every heading, most near the rim of the rate and near the half turn.
TEST(EnemyMoverTurn, TheShortCutNamesASideOnlyWhereTheExactTurnGoesThatWay) {
    std::mt19937 random(77);
    std::uniform_int_distribution<int32_t> anyHeading(0, 0xFFFF);
    std::uniform_int_distribution<int32_t> anyRate(1, game::kClearTurnRateLimit);
    std::uniform_int_distribution<int32_t> near(-6, 6);
    std::uniform_int_distribution<int> exponent(-20, 24);
    std::uniform_real_distribution<float> unit(0.5f, 1.0f);
    int decided = 0, wrong = 0;
    for (int i = 0; i < 300000; ++i) {
        const int32_t heading = anyHeading(random);
        const int32_t rate = i % 4 == 0 ? anyRate(random) : std::min(game::kClearTurnRateLimit, 1 + i % 2000);
        // Where the ship is: at the rate either way, at the half turn, or anywhere.
        int32_t toward;
        switch (i % 3) {
            case 0: toward = heading + (i % 2 ? rate : -rate) + near(random); break;
            case 1: toward = heading + 32768 + near(random); break;
            default: toward = anyHeading(random); break;
        }
        const float r = qor::math::AngleToRadians(toward & 0xFFFF);
        const float length = std::ldexp(unit(random), exponent(random));
        const game::Vector2 v{qor::math::Sin(r) * length, qor::math::Cos(r) * length};
        const int32_t side =
            game::ClearTurnSide(qor::sa::AngleSinCos(static_cast<uint32_t>(heading)), v, game::TurnCos2(rate));
        if (side == 0) continue;
        ++decided;
        const int32_t diff = qor::math::HeadingDelta(heading, game::AngleFromVector(v.x, v.y));
        const bool snaps = diff >= -rate && diff < rate;
        if (snaps || (diff > 0) != (side > 0)) {
            if (++wrong < 10)
                ADD_FAILURE() << "heading " << heading << " rate " << rate << " toward " << toward << " diff " << diff;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << decided << " decided";
    // Without a ship to turn to, or with one on the enemy, it leaves the turn to the exact way.
    const qor::sa::SASinCos down = qor::sa::AngleSinCos(0x8000);
    for (const game::Vector2 v : {game::Vector2{0.0f, 0.0f}, game::Vector2{NAN, 1.0f}, game::Vector2{1e-7f, 0.0f}})
        EXPECT_EQ(game::ClearTurnSide(down, v, game::TurnCos2(100)), 0);
}

}  // namespace
