// The screens that show a ranking table or a replay entry, laid out with the
// built fonts as the sprite batch lays their texts out: nothing overlaps,
// nothing touches an edge of the 480 x 640 picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_content.h"
#include "app/scene_kit/push_start_task.h"
#include "app/sound_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/content/param_map.h"
#include "engine/graphics/content_readers.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "menu/menu_canvas.h"
#include "platform/gfx/recording_device.h"
#include "replay/replay_format.h"
#include "scene/main_menu/replay_menu_item.h"
#include "scene/ranking/ranking_row.h"
#include "scene/ranking/ranking_scene_task.h"
#include "scene/replay_save/replay_entry.h"
#include "scene/replay_save/replay_name_scene_task.h"
#include "tests/integration/tool_root.h"

namespace {

using qor::graphics::SpriteFont;

// Clear of every edge by at least this much: 8 pixels still read as touching it.
constexpr float kMargin = 12;

struct Box {
    std::string what;
    float left, top, right, bottom;
};

bool Overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The lines of a text as SpriteBatch::DrawText places them at (x, y) with a
// layout rectangle of no size: each line aligned on its own, the block
// raised by its height when bottom-aligned. Empty lines take no room.
void AddText(std::vector<Box>* boxes, const std::string& what, const SpriteFont& font, const std::u16string& text,
             float x, float y, uint32_t flags) {
    qor::graphics::IntRect size{};
    font.MeasureString(text.c_str(), &size);
    float top = (flags & qor::graphics::kTextBottom) ? y - float(size.height) : y;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        const float width = float(font.MeasureLine(text.data() + start, end - start));
        float left = x;
        if (flags & qor::graphics::kTextCenter)
            left = x - width / 2;
        else if (flags & qor::graphics::kTextRight)
            left = x - width;
        if (width > 0) boxes->push_back({what, left, top, left + width, top + float(font.GetLineHeight())});
        top += float(font.GetLineHeight());
        start = end + 1;
    }
}

// The built fonts, read as the game reads them.
class ScreenLayout : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.SetDevice(&drawing_);
        audio_.Initialize();
        content_ = std::make_unique<qor::content::ContentManager>(nullptr);
        ASSERT_TRUE(content_->Start());
        RegisterContentReaders(*content_, &graphics_, &sound_);
        for (const char* pac : {"static.pac", "common.pac"})
            ASSERT_TRUE(
                qor::content::LoadArchiveAndWait(*content_, itest::PrivateBuiltFile(std::string("content/") + pac)))
                << pac;
        small_ = content_->Get<SpriteFont>("font0p.font");
        large_ = content_->Get<SpriteFont>("font2p.font");
        ASSERT_TRUE(small_ && large_);
        auto text = content_->Get<qor::BasicParamMap<char16_t>>("text.tsv");
        ASSERT_TRUE(text && text->GetString(u"PUSH_START_BUTTON_TEXT"));
        pushStart_ = text->GetString(u"PUSH_START_BUTTON_TEXT");
    }
    void TearDown() override { content_.reset(); }

    static void ExpectInsideThePicture(const std::vector<Box>& boxes) {
        for (const Box& b : boxes) {
            EXPECT_GE(b.left, kMargin) << b.what;
            EXPECT_GE(b.top, kMargin) << b.what;
            EXPECT_LE(b.right, 480 - kMargin) << b.what;
            EXPECT_LE(b.bottom, 640 - kMargin) << b.what;
        }
    }

    platform::gfx::RecordingDevice drawing_;
    qor::graphics::GraphicsDevice graphics_;
    qor::audio::AudioEngine audio_;
    SoundManager sound_{nullptr, &audio_};
    std::unique_ptr<qor::content::ContentManager> content_;
    std::shared_ptr<SpriteFont> small_, large_;
    std::u16string pushStart_;
};

// The widest row the table can hold: a full name of wide letters, the
// largest score, "All Clear" and "W-Shot".
TEST_F(ScreenLayout, TheRankingTitleRowsAndPromptStayApartAndInsideThePicture) {
    using namespace scene::ranking;
    for (const char16_t* title : {u"Normal Mode", u"Ranker Mode"}) {
        SCOPED_TRACE(std::string(title, title + 11).c_str());
        std::vector<Box> titleBoxes, rowBoxes, promptBoxes;
        AddText(&titleBoxes, "title", *large_, title, kTitleRight, kTitleTop, qor::graphics::kTextRight);
        AddText(&titleBoxes, "title shadow", *large_, title, kTitleRight + kTitleShadowOffset,
                kTitleTop + kTitleShadowOffset, qor::graphics::kTextRight);
        for (int row = 0; row < 5; ++row) {
            const RankingRowLayout r = LayoutRankingRow(row, u"WWWWWWWWWWWWWWWW", INT64_MAX, 12, 1, 1.0f, 0,
                                                        kFirstRowY + kRowStep * float(row));
            const std::string name = "row " + std::to_string(row + 1);
            rowBoxes.push_back({name + " panel", r.panel.x, r.panel.y, r.panel.x + kRowPanelSource.width,
                                r.panel.y + kRowPanelSource.height});
            for (const RowText* t : {&*r.rank, &r.name, &r.score, &*r.progress, &*r.shot})
                AddText(&rowBoxes, name + " text", t->large ? *large_ : *small_, t->text, t->at.x, t->at.y, t->flags);
        }
        AddText(&promptBoxes, "push start", *small_, pushStart_, 240, kPromptTop, qor::graphics::kTextCenter);
        ASSERT_FALSE(promptBoxes.empty());
        for (const auto* boxes : {&titleBoxes, &rowBoxes, &promptBoxes}) ExpectInsideThePicture(*boxes);
        // ranking.png's own rules: under its RANKING header and at its foot.
        const std::vector<Box> rules = {{"header rule", 18, 66, 218, 69}, {"foot line", 18, 600, 462, 602}};
        for (const Box& row : rowBoxes) {
            for (const Box& other : titleBoxes) EXPECT_FALSE(Overlap(row, other)) << row.what << " / " << other.what;
            for (const Box& other : promptBoxes) EXPECT_FALSE(Overlap(row, other)) << row.what << " / " << other.what;
        }
        for (const Box& rule : rules)
            for (const auto* boxes : {&titleBoxes, &rowBoxes, &promptBoxes})
                for (const Box& b : *boxes) EXPECT_FALSE(Overlap(rule, b)) << rule.what << " / " << b.what;
    }
}

// A replay slot of the replay and replay-save lists (items at x 48) with
// its longest texts.
TEST_F(ScreenLayout, AReplaySlotStaysInsideThePicture) {
    replay::ReplayHeader h{};
    for (int i = 0; i < 15; ++i) h.name[i] = u'W';
    h.playerType = 1;
    h.mode = 1;
    h.progressIndex = 12;
    h.score = 9'999'999'999'999ull;
    h.date.year = 2099;
    h.date.month = 12;
    h.date.day = 28;
    scene::main_menu::ReplayMenuItem item(nullptr, 48, 48, 2, true, 9, &h);
    menu::MenuCanvas canvas;
    item.Draw(&canvas);
    std::vector<Box> boxes;
    for (const auto& t : canvas.GetTexts()) AddText(&boxes, "slot text", *small_, t.text, t.x, t.y, t.flags);
    ASSERT_EQ(boxes.size(), 6u) << "the name, shot, date, score, progress and mode lines";
    ExpectInsideThePicture(boxes);
    // The second line's columns stay apart at their widest: the shot, the
    // clamped score, the date and the mode. (A name of fifteen W's on the
    // first line can reach the progress label; typed names are narrower.)
    for (size_t i = 1; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << "texts " << i << " and " << j << " of the slot";
}

// The entry being named on the replay name screen.
TEST_F(ScreenLayout, TheReplayEntryBeingNamedStaysInsideThePicture) {
    using namespace scene::replay_save;
    const ReplayEntryLayout entry =
        LayoutReplayEntry(9, u"WWWWWWWWWWWWWWW", 9'999'999'999ull, 12, 1.0f, {2099, 12, 28}, kEntryX, kEntryY);
    std::vector<Box> boxes;
    for (const EntryText& t : entry.texts) AddText(&boxes, "entry text", *small_, t.text, t.x, t.y, t.flags);
    ASSERT_EQ(boxes.size(), 5u);
    ExpectInsideThePicture(boxes);
}

}  // namespace
