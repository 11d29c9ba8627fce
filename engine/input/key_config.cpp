#include "engine/input/key_config.h"

#include <cstring>

namespace qor::input {

KeyConfig DefaultKeyConfig(int player) {
    KeyConfig c;
    std::memset(c.keys, KeyConfig::kNoKey, sizeof(c.keys));
    // Blocks 1..3 originally mapped pad button 0 to every logical button;
    // 255 is what means none.
    std::memset(c.padButtons, KeyConfig::kNoButton, sizeof(c.padButtons));
    if (player != 0) return c;
    c.keys[kButtonUp] = 200;
    c.keys[kButtonDown] = 208;
    c.keys[kButtonLeft] = 203;
    c.keys[kButtonRight] = 205;
    c.keys[kButtonLeft2] = 75;
    c.keys[kButtonRight2] = 77;
    c.keys[kButtonUp2] = 72;
    c.keys[kButtonDown2] = 80;
    c.keys[kButtonShot] = 44;
    c.keys[kButtonExShot] = 45;
    c.keys[kButtonBomb] = 46;
    c.keys[kButtonRapid] = 29;
    c.keys[kButtonStart] = 28;
    c.keys[kButtonSelect] = 1;
    c.padButtons[kButtonShot] = 0;
    c.padButtons[kButtonExShot] = 1;
    c.padButtons[kButtonBomb] = 2;
    c.padButtons[kButtonStart] = 3;
    return c;
}

}  // namespace qor::input
