#include "engine/input/key_config.h"

#include <cstring>

namespace qor::input {

KeyConfig DefaultKeyConfig(int player) {
    KeyConfig c;
    std::memset(c.keys, KeyConfig::kNoKey, sizeof(c.keys));
    // Pad button 0 is a real button; 255 is what means none, so blocks 1..3
    // start with no button at all rather than button 0 for everything.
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
