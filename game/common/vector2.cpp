#include "game/common/vector2.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/math/deterministic.h"

namespace game {

namespace {

// The heading by its definition: trunc(math::Atan2(dx, dy) x 32768 / pi) in
// single precision.
int32_t ExactHeading(float dx, float dy) {
    return qor::math::TruncToInt(qor::math::Atan2(dx, dy) * 32768.0f / qor::math::kPi);
}

// atan(u) for |u| <= tan(pi/8) by its series to u^17: off by less than
// 3e-9 radians, 3e-5 heading units. The terms are paired so that they do
// not wait on one another.
inline double AtanSmall(double u) {
    const double z = u * u;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double low = (1.0 - z * (1.0 / 3.0)) + z2 * (1.0 / 5.0 - z * (1.0 / 7.0));
    const double high = (1.0 / 9.0 - z * (1.0 / 11.0)) + z2 * (1.0 / 13.0 - z * (1.0 / 15.0));
    return u * (low + z4 * (high + z4 * (1.0 / 17.0)));
}

// The heading in units, within 1e-4 of the true angle x 32768 / math::kPi.
// The single-precision steps of the definition (the angle rounded to float,
// the division rounded) move it by less than 4e-3 units, so where this lies
// further than 0.01 from a whole number its truncation is the definition's;
// kUndecided where it is not. Inline in both callers: the heading of a move
// is asked for by every enemy that faces its motion, every frame.
constexpr int32_t kUndecided = INT32_MIN;
[[gnu::always_inline]] inline int32_t FastHeading(float dx, float dy) {
    constexpr double kPiD = 3.14159265358979323846;
    constexpr double kTanPiOver8 = 0.41421356237309504880;
    constexpr double kUnitsPerRadian = 32768.0 / static_cast<double>(qor::math::kPi);
    const double y = dx, x = dy;  // atan2(dx, dy): 0 is +y
    const double ay = std::fabs(y), ax = std::fabs(x);
    const bool steep = ay > ax;
    // The octant's tangent is small / large; above tan(pi/8) it is moved
    // round by pi/4, (t - 1) / (t + 1) written so that one division serves.
    // Either way one series: the octants change from one call to the next.
    const double small = steep ? ax : ay, large = steep ? ay : ax;
    const bool past = small > large * kTanPiOver8;
    const double t = AtanSmall((past ? small - large : small) / (past ? small + large : large));
    double a = past ? kPiD / 4.0 + t : t;
    if (steep) a = kPiD / 2.0 - a;
    if (std::signbit(x)) a = kPiD - a;
    if (std::signbit(y)) a = -a;
    const double units = a * kUnitsPerRadian;
    const double magnitude = std::fabs(units);  // at most 32768
    const double fraction = magnitude - static_cast<double>(static_cast<int32_t>(magnitude));
    if (fraction <= 0.01 || fraction >= 0.99) return kUndecided;
    return static_cast<int32_t>(units);
}

// The whole headings of the axes, by the signs of (dx, dy) with one of them
// zero: what the definition gives there, worked out once. They are where
// the fast arctangent cannot decide, and straight movers ask for them.
int32_t AxisHeading(float dx, float dy) {
    static const auto headings = [] {
        struct {
            int32_t alongY[2][2];  // dx zero: [sign of dx][sign of dy]
            int32_t alongX[2][2];  // dy zero: [sign of dx][sign of dy]
        } h{};
        for (int sx = 0; sx < 2; ++sx) {
            for (int sy = 0; sy < 2; ++sy) {
                h.alongY[sx][sy] = ExactHeading(sx ? -0.0f : 0.0f, sy ? -1.0f : 1.0f);
                h.alongX[sx][sy] = ExactHeading(sx ? -1.0f : 1.0f, sy ? -0.0f : 0.0f);
            }
        }
        return h;
    }();
    const int sx = std::signbit(dx), sy = std::signbit(dy);
    return dx == 0.0f ? headings.alongY[sx][sy] : headings.alongX[sx][sy];
}

}  // namespace

Vector2 Normalize(Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(length > 0.0f)) return {};
    return {v.x / length, v.y / length};
}

int32_t AngleFromVector(float dx, float dy) {
    // No direction, or none that can be told (a NaN would truncate to INT_MIN).
    if ((dx == 0.0f && dy == 0.0f) || std::isnan(dx) || std::isnan(dy)) return 0;
    if (dx == 0.0f || dy == 0.0f) return AxisHeading(dx, dy);
    // Headings are asked for every frame by every turning enemy: most are
    // settled without the full-precision arctangent.
    if (std::isfinite(dx) && std::isfinite(dy))
        if (const int32_t heading = FastHeading(dx, dy); heading != kUndecided) return heading;
    return ExactHeading(dx, dy);
}

int32_t HeadingOfMove(float dx, float dy) {
    // Normalising turns the direction by at most 2^-24 radians (6.2e-4
    // units): each component is divided by the same length and rounded
    // once. With the fast arctangent's 1e-4 and the definition's 4e-3 that
    // stays inside the 0.01 it keeps from a whole number. Between 2^-60 and
    // 2^60 nothing in the normalising overflows or loses its precision, and
    // a zero component stays a zero of the same sign.
    const float ax = std::fabs(dx), ay = std::fabs(dy);
    // Written so that a NaN fails.
    if (ax <= 0x1p60f && ay <= 0x1p60f && (ax >= 0x1p-60f || ay >= 0x1p-60f)) {
        // An axis is always undecided (its heading is a whole number), so
        // the moves off the axes are spared the test.
        if (const int32_t heading = FastHeading(dx, dy); heading != kUndecided) return heading;
        if (dx == 0.0f || dy == 0.0f) return AxisHeading(dx, dy);
    }
    const Vector2 n = Normalize({dx, dy});
    return AngleFromVector(n.x, n.y);
}

int32_t HeadingMemo::Of(float dx, float dy) {
    const float pair[2] = {dx, dy};
    uint64_t vector;
    std::memcpy(&vector, pair, sizeof vector);
    if (vector != vector_) {
        vector_ = vector;
        heading_ = AngleFromVector(dx, dy);
    }
    return heading_;
}

}  // namespace game
