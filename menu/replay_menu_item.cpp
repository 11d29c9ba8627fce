/*
 * Draws one replay slot as two lines of text, or its number and NO DATA when it has no header. The
 * pieces share one y, and a leading newline puts a piece on the second line.
 */
#include "menu/replay_menu_item.h"

#include <algorithm>

#include "engine/graphics/sprite_batch.h"
#include "menu/menu_canvas.h"
#include "replay/replay_format.h"
#include "scene/labels.h"

namespace menu {

namespace {

std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

std::u16string HeaderName(const replay::ReplayHeader& header) {
    std::u16string name;
    // Stops at the first zero or at the field's end, so a name that fills the field needs no
    // terminator.
    for (char16_t unit : header.name) {
        if (unit == 0) break;
        name.push_back(unit);
    }
    return name;
}

void ReplayMenuItem::Draw(MenuCanvas* canvas) const {
    const uint32_t colour = Colour();
    const float x = GetX(), y = GetY();
    // Slots count from 0 but show from 1: slot 0 reads "No.01 ".
    const std::u16string number = FormatInt(u"No.%02d ", slot_ + 1);
    if (!header_) {
        canvas->Add(x, y, number + u"NO DATA", colour);
        return;
    }
    const replay::ReplayHeader& h = *header_;
    canvas->Add(x, y, number + HeaderName(h), colour);
    canvas->Add(x, y, u"\n  " + Text(scene::GetShotLabel(h.playerType)), colour);
    // 9 March 2007 gives "07/03/09", on the second line.
    const std::u16string date =
        FormatInt(u"\n%02d", h.date.year % 100) + FormatInt(u"/%02d", h.date.month) + FormatInt(u"/%02d", h.date.day);
    canvas->Add(x + kDateColumn, y, date, colour, qor::graphics::kTextRight);
    // Higher scores show as kMostScoreShown.
    canvas->Add(x + kScoreColumn, y, FormatUInt(u"\n%13d", std::min(h.score, kMostScoreShown)), colour,
                qor::graphics::kTextRight);
    canvas->Add(
        x + kScoreColumn, y,
        u"        " + Text(scene::GetProgressLabel(h.progressIndex)) + u"\n   " + Text(scene::GetModeLabel(h.mode)),
        colour);
}

}  // namespace menu
