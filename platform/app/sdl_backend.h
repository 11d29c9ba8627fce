#pragma once
#include <memory>

#include "platform/app/backend.h"

namespace platform::app {

// The real window: SDL2 with an OpenGL 3.3 core context, presenting with the
// vertical retrace. Runs headless under SDL's offscreen video driver.
std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace platform::app
