/*
 * Packs an input word into the game byte, then decodes successive bytes into a direction and
 * action bits.
 */
#include "game/stage_input.h"

namespace game {

uint8_t StageInput::FromInputWord(uint32_t w) {
    auto bit = [w](int i) { return (w >> i) & 1u; };
    uint8_t b = 0;
    if (bit(0) || bit(6)) b |= kUp;
    if (bit(1) || bit(7)) b |= kDown;
    if (bit(2) || bit(4)) b |= kLeft;
    if (bit(3) || bit(5)) b |= kRight;
    if (bit(15)) b |= kRapid;
    if (bit(13)) b |= kEx;
    if (bit(14)) b |= kBomb;
    if (bit(12)) b |= kShot;
    return b;
}

void StageInput::Update(uint8_t b) {
    const uint32_t now = b;
    // Needs the previous byte, so rawByte is stored last: 0x90 after 0x80 leaves 0x10, only kRapid
    // pressed.
    const uint32_t pressed = now & ~static_cast<uint32_t>(rawByte);
    direction = 5;
    // Up wins over down and left over right; up with left gives 8 - 1 = 7.
    if (now & (kUp | kDown)) direction = (now & kUp) ? 8 : 2;
    if (now & kLeft)
        direction -= 1;
    else if (now & kRight)
        direction += 1;
    actionBits = 0;
    if (now & (kRapid | kEx)) actionBits |= kRapidOrExHeld;
    if (pressed & kRapid) actionBits |= kRapidPressed;
    if (now & kShot) actionBits |= kShotHeld;
    if (pressed & kEx) actionBits |= kExPressed;
    if (now & kEx) actionBits |= kExHeld;
    if (pressed & kBomb) actionBits |= kBombPressed;
    rawByte = b;
}

}  // namespace game
