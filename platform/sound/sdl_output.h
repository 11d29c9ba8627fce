#pragma once
#include <memory>

#include "platform/sound/output.h"

namespace platform::sound {

// The real output: SDL2's default audio device, fed from SDL's audio thread.
// Headless runs take SDL's dummy driver, which pulls at the same pace and
// plays nothing.
std::unique_ptr<Output> CreateSdlOutput();

}  // namespace platform::sound
