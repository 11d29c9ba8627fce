#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::graphics {
class SpriteBatch;
class SpriteFont;
}  // namespace qor::graphics

// A replay as the replay-name screen shows it while its name is typed: the
// slot and name, the date, and a second line with the score and progress.
namespace scene::replay_save {

struct EntryDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct EntryText {
    std::u16string text;
    float x, y;
    uint32_t flags;  // qor::graphics::TextFlags; texts after a "\n" stand on the second line
};

struct ReplayEntryLayout {
    uint32_t color = 0;
    std::vector<EntryText> texts;
};

// `alpha` 0 to 1 (clamped); (x, y) is the entry's corner. The score prints
// whole, all 64 bits of it.
ReplayEntryLayout LayoutReplayEntry(int slot, std::u16string_view name, uint64_t score, int progress, float alpha,
                                    EntryDate date, float x, float y);
// In one sprite pass; nothing without a batch or a font.
void PaintReplayEntry(const ReplayEntryLayout& entry, qor::graphics::SpriteBatch* batch,
                      const qor::graphics::SpriteFont* font);
void DrawReplayEntry(int slot, std::u16string_view name, uint64_t score, int progress,
                     qor::graphics::SpriteBatch* batch, const qor::graphics::SpriteFont* font, float alpha,
                     EntryDate date, float x, float y);

}  // namespace scene::replay_save
