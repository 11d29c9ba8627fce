#pragma once
#include <memory>
#include <string>

#include "platform/app/backend.h"

namespace platform::app {

// The real window: SDL2 with an OpenGL 3.3 core context, presenting with the
// vertical retrace. Runs headless under SDL's offscreen video driver.
std::unique_ptr<Backend> CreateSdlBackend();

// Why no window can be shown when SDL found no display it can draw on,
// from DISPLAY and WAYLAND_DISPLAY (null or empty: not set): a display that
// is named but cannot be opened is named.
std::string DescribeMissingDisplay(const char* display, const char* waylandDisplay);

}  // namespace platform::app
