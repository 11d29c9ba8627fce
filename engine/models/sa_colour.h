#pragma once
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

namespace qor::sa {

// byte / 255 for every byte, computed once with the same division the
// arithmetic below would do each time. Built at compile time, so reading it
// costs no check that it is ready.
struct ByteFractions {
    float value[256] = {};
    // trunc(255 x (byte / 255)): a byte multiplied by full intensity.
    uint8_t byWhite[256] = {};
    bool whiteKeeps = true;  // byWhite is the identity
    constexpr ByteFractions() {
        for (int i = 0; i < 256; ++i) {
            value[i] = static_cast<float>(i) / 255.0f;
            // In range, where converting truncates as the hardware does.
            byWhite[i] = static_cast<uint8_t>(static_cast<int32_t>(255.0f * value[i] * 1.0f));
            whiteKeeps = whiteKeeps && byWhite[i] == i;
        }
    }
};
inline constexpr ByteFractions kByteFractions{};
inline const ByteFractions& Fractions() { return kByteFractions; }

// Truncating float to int as the hardware does it (out of range: INT_MIN).
inline int32_t Trunc(float v) { return _mm_cvtt_ss2si(_mm_set_ss(v)); }

// The fractions of a colour's four bytes, lowest byte first. The four
// channels go through the same single-precision operations side by side:
// packed SSE arithmetic rounds each lane exactly as the scalar form does.
inline __m128 ByteFractions4(uint32_t c) {
    const float* f = Fractions().value;
    return _mm_setr_ps(f[c & 0xFF], f[(c >> 8) & 0xFF], f[(c >> 16) & 0xFF], f[c >> 24]);
}

// Truncates each lane as Trunc does and packs the low bytes, lane 0 lowest.
inline uint32_t PackTruncatedBytes(__m128 v) {
    __m128i i = _mm_and_si128(_mm_cvttps_epi32(v), _mm_set1_epi32(0xFF));
    i = _mm_packs_epi32(i, i);  // 0..255 passes both packs unchanged
    i = _mm_packus_epi16(i, i);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(i));
}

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
    // 255 x fa x fb, left to right, per channel.
    return PackTruncatedBytes(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(255.0f), ByteFractions4(a)), ByteFractions4(b)));
}

}  // namespace qor::sa
