#pragma once
#include <xmmintrin.h>

#include <cstdint>

namespace qor::sa {

// byte / 255 for every byte, computed once with the same division the
// arithmetic below would do each time.
struct ByteFractions {
    float value[256];
    // trunc(255 x (byte / 255)): a byte multiplied by full intensity.
    uint8_t byWhite[256];
    bool whiteKeeps = true;  // byWhite is the identity
    ByteFractions() {
        for (int i = 0; i < 256; ++i) {
            value[i] = static_cast<float>(i) / 255.0f;
            byWhite[i] = static_cast<uint8_t>(_mm_cvtt_ss2si(_mm_set_ss(255.0f * value[i] * 1.0f)));
            whiteKeeps = whiteKeeps && byWhite[i] == i;
        }
    }
};
inline const ByteFractions& Fractions() {
    static const ByteFractions table;
    return table;
}

// Truncating float to int as the hardware does it (out of range: INT_MIN).
inline int32_t Trunc(float v) { return _mm_cvtt_ss2si(_mm_set_ss(v)); }

// Channel-by-channel product of two ARGB colours:
// trunc(255 x (a / 255) x (b / 255)) for each of A, R, G, B.
inline uint32_t MultiplyColour(uint32_t a, uint32_t b) {
    const ByteFractions& table = Fractions();
    // Most nodes and transforms are white: the product is then the table's
    // mapping of the other colour, the same bits the arithmetic gives.
    if (a == 0xFFFFFFFFu || b == 0xFFFFFFFFu) {
        const uint32_t other = a == 0xFFFFFFFFu ? b : a;
        if (table.whiteKeeps) return other;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) out |= uint32_t(table.byWhite[(other >> shift) & 0xFF]) << shift;
        return out;
    }
    const float* f = table.value;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float c = 255.0f * f[(a >> shift) & 0xFF] * f[(b >> shift) & 0xFF];
        out |= (static_cast<uint32_t>(Trunc(c)) & 0xFFu) << shift;
    }
    return out;
}

}  // namespace qor::sa
