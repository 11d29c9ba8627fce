/*
 * Draws one replay slot as two lines of text and lays such slots out as rows of a menu page. The
 * two add methods share AddReplayRows and differ only in whether a row without a header can be
 * chosen. Each item keeps the raw header pointer of its row, so the headers must outlive the
 * items.
 */
#include "scene/main_menu/replay_menu_item.h"

#include <algorithm>

#include "engine/graphics/sprite_batch.h"
#include "menu/menu_canvas.h"
#include "replay/replay_format.h"
#include "scene/labels.h"

namespace scene::main_menu {

namespace {

using menu::FormatInt;
using menu::FormatUInt;

std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

std::u16string HeaderName(const replay::ReplayHeader& header) {
    std::u16string name;
    for (char16_t unit : header.name) {
        // A name that fills the whole array has no zero unit; the loop's own range then ends it.
        if (unit == 0) break;
        name.push_back(unit);
    }
    return name;
}

void ReplayMenuItem::Draw(menu::MenuCanvas* canvas) const {
    const uint32_t colour = Colour();
    const float x = GetX(), y = GetY();
    const std::u16string number = FormatInt(u"No.%02d ", slot_ + 1);
    if (!header_) {
        canvas->Add(x, y, number + u"NO DATA", colour);
        return;
    }
    const replay::ReplayHeader& h = *header_;
    canvas->Add(x, y, number + HeaderName(h), colour);
    canvas->Add(x, y, u"\n  " + Text(GetShotLabel(h.playerType)), colour);
    // Only the last two digits of the year are kept, so 2009 shows as 09.
    const std::u16string date =
        FormatInt(u"\n%02d", h.date.year % 100) + FormatInt(u"/%02d", h.date.month) + FormatInt(u"/%02d", h.date.day);
    canvas->Add(x + kDateColumn, y, date, colour, qor::graphics::kTextRight);
    // The width of 13 pads a short number but doesn't cut a long one, so the score is clamped
    // before it is formatted.
    canvas->Add(x + kScoreColumn, y, FormatUInt(u"\n%13d", std::min(h.score, kMostScoreShown)), colour,
                qor::graphics::kTextRight);
    // Left-aligned from where the score ends: progress lands on the first line and the mode on the
    // second, with the leading spaces as the gap.
    canvas->Add(x + kScoreColumn, y,
                u"        " + Text(GetProgressLabel(h.progressIndex)) + u"\n   " + Text(GetModeLabel(h.mode)), colour);
}

void ReplaySlotPage::AddReplayRows(const ReplayRow* rows, int count, menu::MenuPen* pen, menu::MenuPen step,
                                   bool allEnabled) {
    for (int i = 0; i < count; ++i) {
        const ReplayRow& row = rows[i];
        AddItem(std::make_shared<ReplayMenuItem>(this, pen->x, pen->y, row.id, allEnabled || row.header != nullptr, i,
                                                 row.header));
        // The pen is the caller's and ends one step past the last row, so whatever the page adds
        // next follows the list.
        pen->x += step.x;
        pen->y += step.y;
    }
}

void ReplaySlotPage::AddReplayItems(const ReplayRow* rows, int count, menu::MenuPen* pen, menu::MenuPen step) {
    AddReplayRows(rows, count, pen, step, false);
}

void ReplaySlotPage::AddReplayItemsAllEnabled(const ReplayRow* rows, int count, menu::MenuPen* pen,
                                              menu::MenuPen step) {
    AddReplayRows(rows, count, pen, step, true);
}

}  // namespace scene::main_menu
