#pragma once

namespace platform::app {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// What the window manager's frame adds around the client area.
struct FrameBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

struct ScreenPoint {
    int x = 0, y = 0;
};

// Where a centred window's client area goes: the window with its frame
// centred in the display's usable area, but never with its top-left corner
// (frame included) above or left of that area, so a window taller or wider
// than the display keeps its title bar and the top of its picture on the
// screen.
ScreenPoint CentredWindowPosition(const ScreenRect& usable, int width, int height, const FrameBorders& borders);

}  // namespace platform::app
