// The real backend under SDL's offscreen driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/app/sdl_backend.h"

namespace {

// A drawing context that cannot be made after the switch to full screen:
// the window leaves full screen before the error is shown, so the display
// is back in its own mode.
TEST(SdlBackend, ADrawingContextThatFailsInFullScreenLeavesItFirst) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto backend = platform::app::CreateSdlBackend();
    std::string error;
    ASSERT_TRUE(backend->Init(&error)) << error;
    ASSERT_TRUE(backend->CreateWindow("Korvane", 480, 640, &error)) << error;
    auto* window = static_cast<SDL_Window*>(backend->GetNativeWindow());
    ASSERT_TRUE(window);
    // No driver makes an OpenGL 9.9 context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 9);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 9);
    platform::app::DeviceSettings settings{false, 640, 480};
    EXPECT_FALSE(backend->CreateDevice(&settings, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    backend->DestroyWindow();
    backend->Quit();
}

}  // namespace
