#pragma once
#include <cstdint>

namespace game {

// A point or a direction in playfield coordinates (y up).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

// The unit vector along v; the zero vector stays zero (dividing by its
// length would give NaN, and NaN headings turn into INT_MIN).
Vector2 Normalize(Vector2 v);

// The 16-bit heading of a direction: atan2(dx, dy) x 32768 / pi truncated
// toward zero, so 0 is +y and 16384 is +x; 0 for (0, 0).
int32_t AngleFromVector(float dx, float dy);

// AngleFromVector of Normalize({dx, dy}), the heading of a move, most
// often without normalising.
int32_t HeadingOfMove(float dx, float dy);

// AngleFromVector that remembers the last vector it was asked about: the
// same vector again (bit for bit) is answered without the arithmetic.
class HeadingMemo {
public:
    int32_t Of(float dx, float dy);

private:
    // Starts as a NaN vector, whose heading is 0.
    uint64_t vector_ = ~uint64_t{0};
    int32_t heading_ = 0;
};

}  // namespace game
