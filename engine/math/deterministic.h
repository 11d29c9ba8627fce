#pragma once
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
// NaN and values outside the int range give INT_MIN.
int32_t TruncToInt(float v);

// 16-bit angle (65536 a turn) to radians: angle x pi / 32768 in single precision.
float AngleToRadians(int32_t angle);

// Degrees to 16-bit angle units: trunc(degrees x 32768 / 180).
int32_t DegreesToAngle(float degrees);

// Wrapping 32-bit angle arithmetic without signed overflow.
inline int32_t AddAngle(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t SubAngle(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// The difference b - a as a signed 16-bit number: the shorter way round.
inline int32_t AngleDelta16(int32_t a, int32_t b) { return static_cast<int16_t>(static_cast<uint16_t>(SubAngle(b, a))); }

}  // namespace qor::math
