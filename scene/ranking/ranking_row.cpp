/*
 * Builds and paints one row of a ranking. LayoutRankingRow works out texts, positions and colour
 * without drawing, and PaintRankingRow draws that result in one pass, so a caller can inspect a
 * row or draw it with its own texture. DrawRankingRow chains the two.
 */
#include "scene/ranking/ranking_row.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "scene/labels.h"

namespace scene::ranking {

namespace {

constexpr float kPictureWidth = 480.0f;
const char16_t* const kRankLabels[5] = {u"1st", u"2nd", u"3rd", u"4th", u"5th"};

// Digits and the minus sign are plain ASCII, so each char widens to one char16_t unchanged.
std::u16string Decimal(int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The null check must come first, because a string cannot be built from a null pointer; the empty
// result tells the painter to skip the text.
std::optional<RowText> Label(const char16_t* text, float x, float y, uint32_t flags, bool large) {
    if (!text) return std::nullopt;
    return RowText{text, {x, y}, flags, large};
}

}  // namespace

RankingRowLayout LayoutRankingRow(int rank, std::u16string_view name, int64_t score, int progress, int playerType,
                                  float alpha, float x, float y) {
    using namespace qor::graphics;
    RankingRowLayout row;
    // NaN counts as transparent.
    const float a = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    // Alpha fills the top byte over white: 0.5 gives 127, so the colour is 0x7FFFFFFF.
    row.color = (static_cast<uint32_t>(a * 255.0f) << 24) | 0x00FFFFFFu;
    // Centres the 378 pixel panel in the 480 pixel width, so x = 0 puts it at 51.
    row.panel = {x + (kPictureWidth - kRowPanelSource.width) / 2, y};
    row.rank = Label(rank >= 0 && rank < 5 ? kRankLabels[rank] : nullptr, x + 80, y + 12, 0, true);
    row.name = RowText{std::u16string(name), {x + 160, y + 20}, 0, false};
    // Right-aligned, so a longer score grows to the left, away from the progress label that starts
    // 16 pixels further right.
    row.score = RowText{Decimal(score), {x + 320, y + 68}, kTextRight | kTextBottom, false};
    row.progress = Label(GetProgressLabel(progress), x + 336, y + 68, kTextBottom, false);
    row.shot = Label(GetShotLabel(playerType), x + 96, y + 68, kTextBottom, false);
    return row;
}

void PaintRankingRow(const RankingRowLayout& row, qor::graphics::SpriteBatch* batch,
                     const qor::graphics::SpriteFont* small, const qor::graphics::SpriteFont* large,
                     qor::graphics::Texture2D* texture) {
    if (!batch) return;
    auto text = [&](const RowText& t) {
        const qor::graphics::SpriteFont* font = t.large ? large : small;
        if (font) batch->DrawText({t.at.x, t.at.y, 0, 0}, font, t.text.c_str(), row.color, t.flags);
    };
    // The panel is drawn before the texts so that they lie on top of it.
    batch->Begin();
    if (texture) batch->DrawAt(texture, row.panel, &kRowPanelSource, row.color);
    if (row.rank) text(*row.rank);
    text(row.name);
    text(row.score);
    if (row.progress) text(*row.progress);
    if (row.shot) text(*row.shot);
    batch->End();
}

void DrawRankingRow(int rank, std::u16string_view name, int64_t score, int progress, int playerType,
                    qor::graphics::SpriteBatch* batch, const qor::graphics::SpriteFont* small,
                    const qor::graphics::SpriteFont* large, float alpha, float x, float y,
                    qor::graphics::Texture2D* texture) {
    PaintRankingRow(LayoutRankingRow(rank, name, score, progress, playerType, alpha, x, y), batch, small, large,
                    texture);
}

}  // namespace scene::ranking
