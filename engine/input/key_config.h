#pragma once
#include <cstdint>

namespace qor::input {

// One player's mapping of the 24 logical buttons to a keyboard key code
// (0 = none) and a pad button (0..31; 255 = none).
struct KeyConfig {
    static constexpr int kButtons = 24;
    static constexpr uint8_t kNoKey = 0;
    static constexpr uint8_t kNoButton = 255;
    uint8_t keys[kButtons];
    uint8_t padButtons[kButtons];
};
static_assert(sizeof(KeyConfig) == 48);

// Logical buttons of the input word.
enum LogicalButton : int {
    kButtonUp = 0,
    kButtonDown = 1,
    kButtonLeft = 2,
    kButtonRight = 3,
    kButtonLeft2 = 4,
    kButtonRight2 = 5,
    kButtonUp2 = 6,
    kButtonDown2 = 7,
    kButtonShot = 12,
    kButtonExShot = 13,
    kButtonBomb = 14,
    kButtonRapid = 15,
    kButtonStart = 18,
    kButtonSelect = 19,
};

// The default of block `player`: player 0 as the settings table gives it;
// players 1 to 3 have no keys and no pad buttons.
KeyConfig DefaultKeyConfig(int player);

}  // namespace qor::input
