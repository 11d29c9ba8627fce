/*
 * Keeps one bit per key code and zeroes marked keys in each keyboard table passed through, until a
 * table shows them up.
 */
#include "platform/input/held_back_keys.h"

#include <bitset>

namespace platform::input {

namespace {

std::bitset<kKeyCount> g_heldBack;

}  // namespace

void HoldBackUntilReleased(int code) {
    if (code > 0 && code < kKeyCount) g_heldBack.set(static_cast<size_t>(code));
}

void ApplyHeldBackKeys(uint8_t (&keys)[kKeyCount]) {
    if (g_heldBack.none()) return;
    for (size_t code = 0; code < g_heldBack.size(); ++code) {
        if (!g_heldBack.test(code)) continue;
        // The mark outlives the zeroing, so the same press stays hidden in later tables too.
        if (keys[code] & 0x80)
            keys[code] = 0;
        else
            g_heldBack.reset(code);
    }
}

bool IsHeldBack(int code) { return code > 0 && code < kKeyCount && g_heldBack.test(static_cast<size_t>(code)); }

void ClearHeldBackKeys() { g_heldBack.reset(); }

}  // namespace platform::input
