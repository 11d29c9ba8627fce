// Where a centred window goes: centred in the display's usable area with its
// frame, its top-left corner never off the screen.
#include "platform/app/window_placement.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/app/sdl_backend.h"

namespace {

using platform::app::CentredWindowPosition;
using platform::app::FrameBorders;
using platform::app::ScreenRect;

TEST(WindowPlacement, CentredInTheUsableAreaWithTheTopLeftCornerOnIt) {
    // The frame counts in what is centred: 480 x 640 with these borders takes 482 x 661, so the
    // frame starts at (1024 - 482) / 2 = 271 and (768 - 661) / 2 = 53, and the client area at 272,
    // 73. A negative margin counts as 0, which leaves the client area one border in from the
    // usable corner.
    const FrameBorders title{20, 1, 1, 1};
    const struct {
        const char* what;
        ScreenRect usable;
        int width, height;
        FrameBorders borders;
        int x, y;  // the client area's corner
    } cases[] = {
        {"fits: centred with its frame", {0, 0, 1024, 768}, 480, 640, title, 272, 73},
        {"150 % on a 1024 x 768 display: the title bar at the top", {0, 0, 1024, 768}, 720, 960, title, 152, 20},
        {"no frame known yet", {0, 0, 1024, 768}, 720, 960, {}, 152, 0},
        {"a panel above: below it", {0, 32, 1024, 736}, 720, 960, title, 152, 52},
        {"wider than the display: its left edge on it", {0, 0, 640, 480}, 960, 720, title, 1, 20},
        {"a second display to the right", {1280, 0, 1920, 1080}, 480, 640, title, 1280 + 719 + 1, 209 + 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto at = CentredWindowPosition(c.usable, c.width, c.height, c.borders);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
        // Taking the border off again gives the frame's corner, which may touch the edge of the
        // usable area but not pass it.
        EXPECT_GE(at.x - c.borders.left, c.usable.x);
        EXPECT_GE(at.y - c.borders.top, c.usable.y);
    }
}

// The real backend places its window so, when it is made and whenever a
// windowed switch changes its size.
TEST(WindowPlacement, TheWindowIsCentredWhenMadeAndWhenItsSizeChanges) {
    auto backend = platform::app::CreateSdlBackend();
    std::string error;
    ASSERT_TRUE(backend->Init(&error)) << error;
    SDL_Rect area = {};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0) << SDL_GetError();
    // 200 more than the usable height makes the vertical margin negative, so the clamp to the top
    // is reached whatever the display.
    const int tall = area.h + 200;
    ASSERT_TRUE(backend->CreateWindow("Korvane", 480, tall, &error)) << error;
    platform::app::DeviceSettings settings{true, 480, tall};
    ASSERT_TRUE(backend->CreateDevice(&settings, &error)) << error;
    auto* window = static_cast<SDL_Window*>(backend->GetNativeWindow());
    int x = 0, y = 0, top = 0;
    SDL_GetWindowBordersSize(window, &top, nullptr, nullptr, nullptr);
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(y - top, area.y) << "taller than the display: its top on the screen";
    // Side borders of equal width cancel out, so none appears in this sum.
    EXPECT_EQ(x, area.x + (area.w - 480) / 2);

    settings = {true, 320, 240};
    ASSERT_TRUE(backend->ChangeDevice(&settings));
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, area.x + (area.w - 320) / 2) << "centred again at its new size";
    // The title bar counts towards the height: with 768 usable lines and a bar of 20, y is (768 -
    // 240 - 20) / 2 + 20 = 274 below the area's top.
    EXPECT_EQ(y, area.y + (area.h - 240 - top) / 2 + top);
    backend->DestroyDevice();
    backend->DestroyWindow();
    backend->Quit();
}

}  // namespace
