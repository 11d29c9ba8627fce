#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/app/sdl_backend.h"

namespace {

// The list is read only while the video system is up: before Init and
// after Quit there is nothing to ask, and asking must not fail.
TEST(SdlDisplayModes, ListedOnlyWhileTheVideoSystemIsUp) {
    // The driver that needs no display, unless SDL_VIDEODRIVER names one:
    // the environment outranks a hint of normal priority.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    struct ResetHint {
        ~ResetHint() { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }
    } resetHint;
    auto backend = platform::app::CreateSdlBackend();
    EXPECT_TRUE(backend->GetDisplayModes().empty());
    std::string error;
    ASSERT_TRUE(backend->Init(&error)) << error;
    for (const auto& mode : backend->GetDisplayModes()) {
        EXPECT_GE(mode.width, 0);
        EXPECT_GE(mode.height, 0);
        EXPECT_GE(mode.refreshRate, 0);
    }
    backend->Quit();
    EXPECT_TRUE(backend->GetDisplayModes().empty());
}

}  // namespace
