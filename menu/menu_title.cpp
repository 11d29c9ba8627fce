/*
 * Hands the heading to the canvas in the fixed title colour.
 */
#include "menu/menu_title.h"

#include "menu/menu_canvas.h"
#include "menu/menu_item.h"

namespace menu {

void MenuTitle::Draw(MenuCanvas* canvas) const { canvas->Add(x_, y_, text_, kTitleColour, flags_); }

}  // namespace menu
