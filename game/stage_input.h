#pragma once
#include <cstdint>

namespace game {

// The stage's input of one frame, decoded from the frame's game byte (the
// byte replays store).
class StageInput {
public:
    // Game byte.
    static constexpr uint8_t kUp = 0x01;
    static constexpr uint8_t kDown = 0x02;
    static constexpr uint8_t kLeft = 0x04;
    static constexpr uint8_t kRight = 0x08;
    static constexpr uint8_t kRapid = 0x10;
    static constexpr uint8_t kEx = 0x20;
    static constexpr uint8_t kBomb = 0x40;
    static constexpr uint8_t kShot = 0x80;

    // Action bits.
    static constexpr int32_t kRapidOrExHeld = 1;
    static constexpr int32_t kRapidPressed = 2;
    static constexpr int32_t kShotHeld = 4;
    static constexpr int32_t kExPressed = 8;
    static constexpr int32_t kExHeld = 16;
    static constexpr int32_t kBombPressed = 32;

    // The game byte of player 0's input word.
    static uint8_t FromInputWord(uint32_t word);

    // Decodes b; "pressed" means set in b and clear in the previous byte.
    void Update(uint8_t b);

    int32_t direction = 5;  // keypad style: 8 up, 2 down, 4 left, 6 right, 5 neutral
    int32_t actionBits = 0;
    int32_t rawByte = 0;
};

}  // namespace game
