#include "engine/math/deterministic.h"

#include <cmath>

namespace qor::math {

namespace {

// pi/2 in three parts; the first two have trailing zero bits so that k times
// them is exact for the quadrant counts gameplay produces.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Mid = 6.07710050650619224932e-11;
constexpr double kPio2Lo = 2.02226624879595063154e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Round to nearest integer with IEEE arithmetic only.
double RoundHalfEven(double v) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    return (v + kShift) - kShift;
}

// Taylor series up to the terms that no longer matter in double on |r| <= pi/4.
double SinPoly(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;  // 1/15!
    p = p * r2 + 1.0 / 6227020800.0;     // 1/13!
    p = p * r2 - 1.0 / 39916800.0;       // 1/11!
    p = p * r2 + 1.0 / 362880.0;         // 1/9!
    p = p * r2 - 1.0 / 5040.0;           // 1/7!
    p = p * r2 + 1.0 / 120.0;            // 1/5!
    p = p * r2 - 1.0 / 6.0;              // 1/3!
    return r + r * r2 * p;
}

double CosPoly(double r) {
    const double r2 = r * r;
    double p = -1.0 / 6402373705728000.0;  // 1/18!
    p = p * r2 + 1.0 / 20922789888000.0;   // 1/16!
    p = p * r2 - 1.0 / 87178291200.0;      // 1/14!
    p = p * r2 + 1.0 / 479001600.0;        // 1/12!
    p = p * r2 - 1.0 / 3628800.0;          // 1/10!
    p = p * r2 + 1.0 / 40320.0;            // 1/8!
    p = p * r2 - 1.0 / 720.0;              // 1/6!
    p = p * r2 + 1.0 / 24.0;               // 1/4!
    return 1.0 - 0.5 * r2 + r2 * r2 * p;
}

// Reduces x to r in [-pi/4, pi/4] and the quadrant of x.
double Reduce(double x, int* quadrant) {
    const double k = RoundHalfEven(x * kTwoOverPi);
    // fmod is exact, so even huge arguments give the same quadrant everywhere.
    double q = std::fmod(k, 4.0);
    if (q < 0) q += 4.0;
    *quadrant = static_cast<int>(q);
    return ((x - k * kPio2Hi) - k * kPio2Mid) - k * kPio2Lo;
}

// atan on [0, 1] by halving the argument twice, then a short series.
double AtanUnit(double t) {
    // atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))); sqrt is exact under IEEE.
    double u = t / (1.0 + std::sqrt(1.0 + t * t));
    u = u / (1.0 + std::sqrt(1.0 + u * u));  // now |u| <= tan(pi/16) ~ 0.199
    const double u2 = u * u;
    double p = 0.0;
    for (int n = 29; n >= 3; n -= 2) p = (p + ((n / 2) % 2 ? -1.0 : 1.0) / n) * u2;
    return 4.0 * (u + u * p);
}

}  // namespace

float Sin(float radians) {
    if (!std::isfinite(radians)) return radians - radians;  // NaN
    int q = 0;
    const double r = Reduce(radians, &q);
    double v;
    switch (q) {
        case 0: v = SinPoly(r); break;
        case 1: v = CosPoly(r); break;
        case 2: v = -SinPoly(r); break;
        default: v = -CosPoly(r); break;
    }
    return static_cast<float>(v);
}

float Cos(float radians) {
    if (!std::isfinite(radians)) return radians - radians;
    int q = 0;
    const double r = Reduce(radians, &q);
    double v;
    switch (q) {
        case 0: v = CosPoly(r); break;
        case 1: v = -SinPoly(r); break;
        case 2: v = -CosPoly(r); break;
        default: v = SinPoly(r); break;
    }
    return static_cast<float>(v);
}

float Atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    constexpr double kPiD = 3.14159265358979323846;
    const double ay = std::fabs(static_cast<double>(y));
    const double ax = std::fabs(static_cast<double>(x));
    double a;
    if (ay == 0.0 && ax == 0.0) {
        a = 0.0;
    } else if (std::isinf(ay) || std::isinf(ax)) {
        if (std::isinf(ay) && std::isinf(ax))
            a = kPiD / 4.0;
        else
            a = std::isinf(ay) ? kPiD / 2.0 : 0.0;
    } else if (ay <= ax) {
        a = AtanUnit(ay / ax);
    } else {
        a = kPiD / 2.0 - AtanUnit(ax / ay);
    }
    if (std::signbit(x)) a = kPiD - a;
    return static_cast<float>(std::signbit(y) ? -a : a);
}

}  // namespace qor::math
