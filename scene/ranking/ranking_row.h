#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/graphics/sprite_batch.h"

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

// One ranking row as the ranking table and the name entry draw it: the
// panel of ranking.png with the rank, name, score, progress and shot type.
namespace scene::ranking {

// Where the panel lies in ranking.png.
inline constexpr qor::graphics::RectangleF kRowPanelSource{50, 657, 378, 88};

struct RowText {
    std::u16string text;
    qor::graphics::Vector2 at;
    uint32_t flags = 0;  // qor::graphics::TextFlags
    bool large = false;  // font2p instead of font0p
};

// What a row draws, all in one colour. A rank, progress or shot type
// outside its labels draws no text.
struct RankingRowLayout {
    uint32_t color = 0;
    qor::graphics::Vector2 panel{};
    std::optional<RowText> rank;
    RowText name;
    RowText score;
    std::optional<RowText> progress;
    std::optional<RowText> shot;
};

// `alpha` 0 to 1 (clamped) fades the whole row; (x, y) is the row's corner.
RankingRowLayout LayoutRankingRow(int rank, std::u16string_view name, int64_t score, int progress, int playerType,
                                  float alpha, float x, float y);

// Draws a laid-out row in one sprite pass; missing fonts or texture leave
// their parts out.
void PaintRankingRow(const RankingRowLayout& row, qor::graphics::SpriteBatch* batch,
                     const qor::graphics::SpriteFont* small, const qor::graphics::SpriteFont* large,
                     qor::graphics::Texture2D* texture);
// Both in one.
void DrawRankingRow(int rank, std::u16string_view name, int64_t score, int progress, int playerType,
                    qor::graphics::SpriteBatch* batch, const qor::graphics::SpriteFont* small,
                    const qor::graphics::SpriteFont* large, float alpha, float x, float y,
                    qor::graphics::Texture2D* texture);

}  // namespace scene::ranking
