/*
 * Turns a replay's slot, name, date, score and progress into positioned texts, then paints them in
 * one colour. The layout step touches no graphics object, so its result can be inspected without
 * drawing; DrawReplayEntry chains both steps.
 */
#include "scene/replay_save/replay_entry.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "engine/graphics/sprite_batch.h"
#include "scene/labels.h"

namespace scene::replay_save {

namespace {

// Going through unsigned char keeps a byte above 0x7F from being sign-extended into a wrong 16-bit
// unit.
std::u16string Widen(const char* ascii) {
    std::u16string out;
    for (; *ascii; ++ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*ascii)));
    return out;
}

// The right column of each line, as the replay lists have them.
constexpr float kScoreColumn = 240;
constexpr float kDateColumn = 400;

}  // namespace

ReplayEntryLayout LayoutReplayEntry(int slot, std::u16string_view name, uint64_t score, int progress, float alpha,
                                    EntryDate date, float x, float y) {
    using namespace qor::graphics;
    ReplayEntryLayout entry;
    // NaN counts as transparent.
    const float a = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    // The alpha byte is cut, not rounded: 0.5 gives 127.5, then 0x7F, so the colour is 0x7FFFFFFF.
    entry.color = (static_cast<uint32_t>(a * 255.0f) << 24) | 0x00FFFFFFu;
    char text[64];
    // Slots count from 0 but show from 1: slot 0 prints as No.01.
    std::snprintf(text, sizeof text, "No.%02d ", slot + 1);
    entry.texts.push_back({Widen(text) + std::u16string(name), x, y, 0});
    entry.texts.push_back({u"\n  Score", x, y, 0});
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.year % 100, date.month, date.day);
    entry.texts.push_back({Widen(text), x + kDateColumn, y, kTextRight});
    // Pads to ten characters; a longer score widens the text, and even 20 digits fit the buffer.
    std::snprintf(text, sizeof text, "\n%10" PRIu64, score);
    entry.texts.push_back({Widen(text), x + kScoreColumn, y, kTextRight});
    const char16_t* label = GetProgressLabel(progress);
    // A null label must become an empty string first, since a u16string cannot be built from null.
    entry.texts.push_back({u"\n  " + std::u16string(label ? label : u""), x + kScoreColumn, y, 0});
    return entry;
}

void PaintReplayEntry(const ReplayEntryLayout& entry, qor::graphics::SpriteBatch* batch,
                      const qor::graphics::SpriteFont* font) {
    if (!batch || !font) return;
    batch->Begin();
    for (const EntryText& t : entry.texts)
        batch->DrawText({t.x, t.y, 0, 0}, font, t.text.c_str(), entry.color, t.flags);
    batch->End();
}

void DrawReplayEntry(int slot, std::u16string_view name, uint64_t score, int progress,
                     qor::graphics::SpriteBatch* batch, const qor::graphics::SpriteFont* font, float alpha,
                     EntryDate date, float x, float y) {
    PaintReplayEntry(LayoutReplayEntry(slot, name, score, progress, alpha, date, x, y), batch, font);
}

}  // namespace scene::replay_save
