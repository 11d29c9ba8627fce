#include "game/common/vector2.h"

#include <cmath>

#include "engine/math/deterministic.h"

namespace game {

Vector2 Normalize(Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(length > 0.0f)) return {};
    return {v.x / length, v.y / length};
}

int32_t AngleFromVector(float dx, float dy) {
    // No direction, or none that can be told (a NaN would truncate to INT_MIN).
    if ((dx == 0.0f && dy == 0.0f) || std::isnan(dx) || std::isnan(dy)) return 0;
    return qor::math::TruncToInt(qor::math::Atan2(dx, dy) * 32768.0f / qor::math::kPi);
}

}  // namespace game
