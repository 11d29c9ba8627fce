#pragma once
#include <xmmintrin.h>

#include <cstdint>

// Math whose results feed the simulation. Replays replay a game from its
// input alone, so these must give the same bits on every machine and build:
// no libm (its last bit differs between versions), only IEEE arithmetic.
namespace qor::math {

// pi as the single-precision value the game uses everywhere.
inline constexpr float kPi = 3.1415927f;

// Single-precision sine, cosine and atan2, evaluated in double precision with
// our own range reduction and polynomials, then rounded once to float.
float Sin(float radians);
float Cos(float radians);
float Atan2(float y, float x);

// Float to int as the hardware's truncating conversion does it: toward zero;
// NaN and values outside the int range give INT_MIN. Inline, with the two
// below: movement takes them every frame.
inline int32_t TruncToInt(float v) { return _mm_cvtt_ss2si(_mm_set_ss(v)); }

// 16-bit angle (65536 a turn) to radians: angle x pi / 32768 in single precision.
inline float AngleToRadians(int32_t angle) { return static_cast<float>(angle) * kPi / 32768.0f; }

// Degrees to 16-bit angle units: trunc(degrees x 32768 / 180).
inline int32_t DegreesToAngle(float degrees) { return TruncToInt(degrees * 32768.0f / 180.0f); }

// Wrapping 32-bit angle arithmetic without signed overflow.
inline int32_t AddAngle(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t SubAngle(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// The difference b - a as a signed 16-bit number: the shorter way round.
inline int32_t AngleDelta16(int32_t a, int32_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(SubAngle(b, a)));
}

// The turn from heading `from` to heading `to` as movement turns: -32767 ..
// 32768, so half a turn counts as a positive one (AngleDelta16 gives -32768).
inline int32_t HeadingDelta(int32_t from, int32_t to) {
    const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(SubAngle(to, from)) & 0xFFFFu);
    return d > 32768 ? d - 65536 : d;
}

// A 32-bit random draw as a fraction: draw / 2^32, rounded once to float.
// The division is exact in double, so the one rounding is the cast; draws
// near 2^32 round up to 1.0f.
inline float UnitFromDraw(uint32_t draw) { return static_cast<float>(static_cast<double>(draw) / 4294967296.0); }

}  // namespace qor::math
