// Why the game cannot show its window: a display that is named but cannot
// be opened is named, not reported as unset.
#include <gtest/gtest.h>

#include <string>

#include "platform/app/sdl_backend.h"

namespace {

TEST(MissingDisplay, SaysWhichDisplayCouldNotBeOpened) {
    const struct {
        const char* display;
        const char* wayland;
        const char* says;
    } cases[] = {
        {":5", nullptr, "the X display DISPLAY=:5 could not be opened"},
        {nullptr, "wayland-1", "the Wayland display WAYLAND_DISPLAY=wayland-1 could not be opened"},
        {":5", "wayland-1", "neither the X display DISPLAY=:5 nor the Wayland display WAYLAND_DISPLAY=wayland-1"},
        {nullptr, nullptr, "no display was found (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"", "", "no display was found (DISPLAY and WAYLAND_DISPLAY are not set)"},
    };
    for (const auto& c : cases) {
        const std::string said = platform::app::DescribeMissingDisplay(c.display, c.wayland);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << said;
    }
}

}  // namespace
