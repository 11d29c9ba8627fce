#pragma once
#include <cstdint>

#include "platform/input/input_backend.h"

namespace platform::input {

// Keys the window system takes for itself when they are pressed (RETURN of
// Alt+Enter, which switches the screen mode): such a press is not also a
// game input, so the key reads as up until it is let go. Main thread only;
// one keyboard, so one list for the process.
void HoldBackUntilReleased(int code);
// Reads every held-back key of `keys` (bit 7 set while down) as up, and
// lets go of each one that is up.
void ApplyHeldBackKeys(uint8_t (&keys)[kKeyCount]);
bool IsHeldBack(int code);
void ClearHeldBackKeys();

}  // namespace platform::input
