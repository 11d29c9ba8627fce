// How items and the display draw: the bomb item's four frames, each held
// four updates, at its playfield position; the still items' own pictures;
// nothing without the sheet; one bomb icon per bomb, six at most.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_game.h"
#include "game/console/console_task.h"
#include "game/game_context.h"
#include "game/item/item_task.h"
#include "game/player_context.h"
#include "game/stage_task.h"
#include "platform/gfx/recording_device.h"
#include "tests/fixtures/stage_fixtures.h"

namespace {

using platform::gfx::RecordingDevice;

// The rig's stage drawing through `device`, with the item sheets (items
// 256 x 512, gems and the bomb item 512 x 512) when `withSheet`, and the
// models given (name, text) whose atlases use "a.png".
class ItemStage {
public:
    ItemStage(platform::gfx::Device* device, bool withSheet,
              const std::vector<std::pair<std::string, std::string>>& models = {})
        : rig_(fixtures::DrawingRigOptions(device)) {
        if (withSheet) {
            rig_.AddWhiteTexture("items.png", 256, 512);
            rig_.AddWhiteTexture("crystal.png", 512, 512);
        }
        rig_.AddWhiteTexture("a.png", 16, 16);
        for (const auto& [name, text] : models) rig_.AddModelText(name, text);
        rig_.AddStageSource("[timeline]\nset 0\n  Nop\n");
        rig_.Start();
    }
    game::ItemManagerTask& Items() { return *rig_.Stage()->GetItemManager(); }
    game::StageTask& Stage() { return *rig_.Stage(); }
    game::GameContext& Context() { return rig_.Context(); }

private:
    rig::StageRig rig_;
};

// The one quad an item draws: its centre and its top-left texel.
struct Quad {
    float x, y, u, v;
};

// Turns the recorded triangle lists back into quads, four vertices at a time, in drawing order.
// The centre is the mean of the corners: x values 208, 272, 208 and 272 give 240. Taking the
// smallest u and v finds the top-left texel whatever order the corners were written in. Leftover
// vertices short of four are ignored.
std::vector<Quad> Quads(const RecordingDevice& device) {
    std::vector<Quad> out;
    for (const auto& call : device.CallsOf(RecordingDevice::Kind::DrawIndexedTriangleList))
        for (size_t q = 0; q + 4 <= call.vertices.size(); q += 4) {
            Quad quad{0, 0, call.vertices[q].u, call.vertices[q].v};
            for (size_t k = 0; k < 4; ++k) {
                quad.x += call.vertices[q + k].x / 4;
                quad.y += call.vertices[q + k].y / 4;
                quad.u = std::min(quad.u, call.vertices[q + k].u);
                quad.v = std::min(quad.v, call.vertices[q + k].v);
            }
            out.push_back(quad);
        }
    return out;
}

TEST(ItemDraw, TheBombItemShowsEachFrameForFourUpdates) {
    RecordingDevice device;
    ItemStage stage(&device, true);
    auto bomb = stage.Items().SpawnItem({0.0f, 300.0f}, game::kItemBomb);
    ASSERT_TRUE(bomb && bomb->GetTexture());
    // Updates 1..18 make ages 0..17: frames 0 0 0 0 1 1 1 1 2 ... 0 0.
    const int frames[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0};
    // The first Update leaves the age at 0, so the age after each Update equals the loop index.
    // The frame follows as age / 4, wrapping after 3: age 9 shows frame 2, and age 16 is back at
    // frame 0.
    for (int age = 0; age < 18; ++age) {
        bomb->Update(nullptr);
        ASSERT_EQ(bomb->GetAge(), age);
        // The recorder keeps adding calls, so it is emptied before each Draw to leave only this
        // frame's quad.
        device.ClearCalls();
        bomb->Draw(nullptr, game::ItemTask::kDrawKey);
        const auto quads = Quads(device);
        // A fatal check, because quads[0] is read next. Frame 2, for example, must start at texel
        // 128, a u of 0.25.
        ASSERT_EQ(quads.size(), 1u) << age;
        // From the gem sheet, 512 wide.
        EXPECT_NEAR(quads[0].u * 512.0f, 64.0f * static_cast<float>(frames[age]), 0.5f) << age;
        EXPECT_NEAR(quads[0].v * 512.0f, 416.0f, 0.5f) << age;
        // Centred on (x + 240, 640 - y), half a pixel up and left.
        EXPECT_NEAR(quads[0].x, bomb->GetPosition().x + 240.0f, 0.71f) << age;
        // Playfield y grows upward and screen y downward, hence the subtraction: a height of 300
        // lands at 340. The position is read after the Update, so the check holds however the item
        // has moved, and 0.71 leaves room for the half pixel.
        EXPECT_NEAR(quads[0].y, 640.0f - bomb->GetPosition().y, 0.71f) << age;
    }
    device.ClearCalls();
    bomb->Draw(nullptr, game::ItemTask::kHitShapeKey);
    EXPECT_TRUE(Quads(device).empty()) << "the hit shape draws only while the display is on";
}

TEST(ItemDraw, StillItemsShowTheirOwnPictures) {
    struct Case {
        int32_t kind;
        // In texels of the item sheet, which is 256 wide, not the 512 of the gem sheet.
        float u;
    } cases[] = {{game::kItemLifeUp, 0.0f}, {game::kItemPowerUp, 64.0f}};
    RecordingDevice device;
    ItemStage stage(&device, true);
    for (const Case& c : cases) {
        // The spot (-100, 500) maps to -100 + 240 = 140 across and 640 - 500 = 140 down, the
        // centre expected below. The item is drawn without an Update, so its picture must be ready
        // from the spawn.
        auto item = stage.Items().SpawnItem({-100.0f, 500.0f}, c.kind);
        device.ClearCalls();
        item->Draw(nullptr, game::ItemTask::kDrawKey);
        const auto quads = Quads(device);
        ASSERT_EQ(quads.size(), 1u) << c.kind;
        EXPECT_NEAR(quads[0].u * 256.0f, c.u, 0.5f) << c.kind;
        EXPECT_NEAR(quads[0].v * 512.0f, 0.0f, 0.5f) << c.kind;
        EXPECT_NEAR(quads[0].x, 140.0f, 0.71f) << c.kind;
        EXPECT_NEAR(quads[0].y, 140.0f, 0.71f) << c.kind;
    }
}

TEST(ItemDraw, WithoutTheSheetItemsDrawNothing) {
    RecordingDevice device;
    ItemStage stage(&device, false);
    // Each kind is updated before it is drawn, which shows that neither step needs the texture.
    for (int32_t kind : {0, 1, 2}) {
        auto item = stage.Items().SpawnItem({0.0f, 300.0f}, kind);
        EXPECT_FALSE(item->GetTexture());
        item->Update(nullptr);
        device.ClearCalls();
        item->Draw(nullptr, game::ItemTask::kDrawKey);
        EXPECT_TRUE(Quads(device).empty()) << kind;
    }
}

TEST(ConsoleDraw, OneIconPerBombSixAtMost) {
    // Only the bomb icon exists: every quad drawn is an icon.
    struct Case {
        int32_t bombs, icons;
    } cases[] = {{0, 0}, {3, 3}, {6, 6}, {7, 6}, {0x7fff, 6}};
    RecordingDevice device;
    ItemStage stage(&device, false,
                    {{"sys_bomb_icon.sab",
                      "node root\nnode icon parent=root atlas=a cell=c width=32 height=32\n"
                      "atlas a texture=a.png\ncell c 0 0 1 1\n"}});
    game::ConsoleTask* console = nullptr;
    for (const auto& child : stage.Stage().GetChildren())
        if (auto* c = dynamic_cast<game::ConsoleTask*>(child.get())) console = c;
    ASSERT_NE(console, nullptr);
    for (const Case& c : cases) {
        stage.Context().GetPlayerContext()->bombs = c.bombs;
        console->Update(nullptr);
        device.ClearCalls();
        console->Draw(nullptr, game::ConsoleTask::kDrawKey);
        const auto quads = Quads(device);
        ASSERT_EQ(quads.size(), static_cast<size_t>(c.icons)) << c.bombs;
        // Along the bottom, 48 pixels apart from x 24.
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_NEAR(quads[i].x, 24.0f + 48.0f * static_cast<float>(i), 0.71f) << c.bombs;
            EXPECT_NEAR(quads[i].y, 615.0f, 0.71f) << c.bombs;
        }
    }
}

}  // namespace
