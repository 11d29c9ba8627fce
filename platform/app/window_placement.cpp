/*
 * Centres the framed window, then steps inside the frame to the client area.
 */
#include "platform/app/window_placement.h"

#include <algorithm>

namespace platform::app {

ScreenPoint CentredWindowPosition(const ScreenRect& usable, int width, int height, const FrameBorders& borders) {
    const int outerWidth = width + borders.left + borders.right;
    const int outerHeight = height + borders.top + borders.bottom;
    // With 1000 usable and 1200 outer, the offset of -100 is dropped and usable.x stays.
    const int left = std::max(usable.x, usable.x + (usable.width - outerWidth) / 2);
    const int top = std::max(usable.y, usable.y + (usable.height - outerHeight) / 2);
    return {left + borders.left, top + borders.top};
}

}  // namespace platform::app
