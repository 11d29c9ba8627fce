/*
 * Fills the sine and cosine table one angle at a time: AngleSinCos calls ComputeSinCos on finding
 * a zero entry, and later reads reuse the stored bits.
 */
#include "engine/models/sa_rotation.h"

#include "engine/math/deterministic.h"

namespace qor::sa {

static_assert(sizeof(SASinCos) == sizeof(uint64_t));

namespace detail {

std::atomic<uint64_t> g_sinCos[65536];

SASinCos ComputeSinCos(uint32_t index) {
    const float a = math::AngleToRadians(static_cast<int32_t>(index & 0xFFFFu));
    const SASinCos out{math::Sin(a), math::Cos(a)};
    uint64_t bits;
    std::memcpy(&bits, &out, sizeof bits);
    g_sinCos[index & 0xFFFFu].store(bits, std::memory_order_relaxed);
    return out;
}

}  // namespace detail
}  // namespace qor::sa
