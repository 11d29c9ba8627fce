#include <algorithm>
#include <cstdint>

#include "platform/input/input_backend.h"

namespace platform::input {

int32_t ScaleAxis(int32_t v, int32_t dmin, int32_t dmax, int32_t lo, int32_t hi) {
    if (dmax <= dmin) return lo;
    v = std::clamp(v, dmin, dmax);
    const int64_t num = (int64_t(v) - dmin) * (int64_t(hi) - lo);
    const int64_t den = int64_t(dmax) - dmin;
    // Nearest, so the device's centre lands on the centre of lo..hi.
    const int64_t q = num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
    return static_cast<int32_t>(lo + q);
}

}  // namespace platform::input
