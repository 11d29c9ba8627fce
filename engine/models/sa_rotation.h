#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>

namespace qor::sa {

struct SASinCos {
    float sin;
    float cos;
};

namespace detail {
// An entry of 0 (sine and cosine both +0, which no angle has) is one not yet
// computed. Each entry is one 64-bit word, so threads filling the same angle
// at once cannot tear it.
extern std::atomic<uint64_t> g_sinCos[65536];
SASinCos ComputeSinCos(uint32_t index);
}  // namespace detail

// Sine and cosine of a 16-bit angle (the low 16 bits of `angle`), exactly as
// math::Sin and math::Cos of its radians give them. Evaluation turns child
// offsets by their parents' angles every frame; each of the 65536 angles is
// computed once and remembered.
inline SASinCos AngleSinCos(uint32_t angle) {
    const uint32_t index = angle & 0xFFFFu;
    const uint64_t bits = detail::g_sinCos[index].load(std::memory_order_relaxed);
    if (bits == 0) return detail::ComputeSinCos(index);
    SASinCos out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

}  // namespace qor::sa
