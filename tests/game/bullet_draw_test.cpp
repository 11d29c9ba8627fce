// How the bullet manager draws: each type's rectangle, frames, turn and
// slowed look on the sheet, every bullet of a large pool in passes the
// batch can hold, and the sheet itself drawn headless against its golden
// picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"
#include "engine/math/deterministic.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/game_context.h"
#include "game/stage_task.h"
#include "platform/gfx/recording_device.h"
#include "tests/fixtures/graphics_fixture.h"
#include "tests/fixtures/stage_fixtures.h"
#include "tools/file_bytes.h"
#include "tools/texture/svg_texture.h"

namespace {

using fixtures::Centre;
using fixtures::QuadCentres;
using game::BulletManagerTask;
using game::BulletNode;
using Sprite = BulletManagerTask::Sprite;
constexpr float kPi = qor::math::kPi;

TEST(BulletSprite, EachTypeShowsItsRectangleFramesAndTurn) {
    struct Case {
        const char* what;
        int32_t type, age;
        bool slowed;
        uint16_t angle;
        Sprite sprite;
    } cases[] = {
        // The spinning types turn by a 16th of a half turn a frame, over 32 frames.
        {"type 0", 0, 0, false, 0, {0, 0, 32, 32, 16, 16, 0}},
        {"type 0 spun", 0, 8, false, 0, {0, 0, 32, 32, 16, 16, kPi / 2}},
        {"type 1 spun and heading right", 1, 40, false, 16384, {36, 0, 32, 32, 16, 16, kPi}},
        {"type 9 spun", 9, 33, false, 0, {36, 128, 32, 32, 16, 16, kPi / 16}},
        // Three frames, each held two frames.
        {"type 2 frame 0", 2, 1, false, 0, {0, 64, 8, 32, 4, 16, 0}},
        {"type 2 frame 1", 2, 2, false, 0, {8, 64, 8, 32, 4, 16, 0}},
        {"type 2 frame 2", 2, 5, false, 0, {16, 64, 8, 32, 4, 16, 0}},
        {"type 2 round again", 2, 6, false, 0, {0, 64, 8, 32, 4, 16, 0}},
        {"type 3 frame 2, 4 apart", 3, 4, false, 0, {112, 0, 16, 16, 8, 8, 0}},
        {"type 4 frame 1", 4, 3, false, 0, {40, 80, 16, 24, 8, 12, 0}},
        {"type 5 frame 2", 5, 10, false, 0, {120, 64, 24, 40, 12, 20, 0}},
        {"type 6 frame 1", 6, 2, false, 0x8000, {160, 64, 16, 24, 8, 12, kPi}},
        {"type 7 frame 2, 4 apart", 7, 4, false, 0, {224, 64, 8, 24, 4, 12, 0}},
        // 8..15 are 0..7 128 lower.
        {"type 8", 8, 0, false, 0, {0, 128, 32, 32, 16, 16, 0}},
        {"type 10 frame 1", 10, 2, false, 0, {8, 192, 8, 32, 4, 16, 0}},
        {"type 11", 11, 0, false, 0, {72, 128, 16, 16, 8, 8, 0}},
        {"type 12", 12, 0, false, 0, {24, 208, 16, 24, 8, 12, 0}},
        {"type 13", 13, 0, false, 0, {72, 192, 24, 40, 12, 20, 0}},
        {"type 14", 14, 0, false, 0, {144, 192, 16, 24, 8, 12, 0}},
        {"type 15 frame 2", 15, 4, false, 0, {224, 192, 8, 24, 4, 12, 0}},
        // Slowed: the same 256 to the right.
        {"type 3 slowed", 3, 0, true, 0, {328, 0, 16, 16, 8, 8, 0}},
        {"type 13 slowed, frame 1", 13, 2, true, 0, {352, 192, 24, 40, 12, 20, 0}},
        // Vanishing: frame age mod 8 of its strip, turned by its heading only.
        {"vanish of 0..7 at age 5", BulletManagerTask::kVanishLow, 5, false, 0, {160, 32, 32, 32, 16, 16, 0}},
        {"vanish of 8..15 at age 7",
         BulletManagerTask::kVanishHigh,
         7,
         false,
         16384,
         {224, 160, 32, 32, 16, 16, kPi / 2}},
        {"vanish slowed", BulletManagerTask::kVanishHigh, 0, true, 0, {256, 160, 32, 32, 16, 16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BulletNode b;
        b.type = c.type;
        b.age = c.age;
        b.slowed = c.slowed ? 1 : 0;
        b.angle = c.angle;
        const Sprite s = BulletManagerTask::SpriteOf(b);
        EXPECT_EQ(s.x, c.sprite.x);
        EXPECT_EQ(s.y, c.sprite.y);
        EXPECT_EQ(s.width, c.sprite.width);
        EXPECT_EQ(s.height, c.sprite.height);
        EXPECT_EQ(s.originX, c.sprite.originX);
        EXPECT_EQ(s.originY, c.sprite.originY);
        EXPECT_NEAR(s.rotation, c.sprite.rotation, 1e-5f);
    }
}

// The rig's stage with its services and a sprite batch over `device`, and
// "bullet.png" from the PNG given (none when empty).
class DrawnStage {
public:
    DrawnStage(platform::gfx::Device* device, const std::vector<uint8_t>& bulletPng)
        : rig_(fixtures::DrawingRigOptions(device)) {
        if (!bulletPng.empty()) rig_.AddTexture("bullet.png", bulletPng);
        white_ = rig_.AddWhiteTexture("white.png", 4, 4);
        rig_.AddStageSource("[timeline]\nset 0\n  Nop\n");
        rig_.Start();
    }

    AppGame& App() { return rig_.App(); }
    game::StageTask& Stage() { return *rig_.Stage(); }
    BulletManagerTask& Bullets() { return *Stage().GetBulletManager(); }
    // A bullet manager of another pool size beside the stage's own.
    BulletManagerTask& AddBullets(int32_t poolSize) {
        return *Stage().AddChild(new BulletManagerTask(&App(), &Stage(), poolSize));
    }
    // A flat rectangle on the playfield picture.
    void Fill(float x, float y, float w, float h, uint32_t colour) {
        qor::graphics::SpriteBatch* batch = App().GetSpriteBatch();
        batch->Begin();
        batch->DrawRect(white_.get(), {x, y, w, h}, colour);
        batch->End();
    }

private:
    rig::StageRig rig_;
    std::shared_ptr<qor::graphics::Texture2D> white_;
};

TEST(BulletDraw, EveryBulletOfALargePoolReachesTheBatchInPassesItCanHold) {
    platform::gfx::RecordingDevice device;
    DrawnStage stage(&device, fixtures::SolidPng(512, 256, 0xFFFFFFFFu));
    BulletManagerTask& bullets = stage.AddBullets(4096);
    // 2500 still bullets of every type, each in a place of its own.
    std::vector<std::vector<Centre>> byType(16);
    for (int i = 0; i < 2500; ++i) {
        const float x = -200.0f + static_cast<float>(i % 50) * 8.0f, y = 70.0f + static_cast<float>(i / 50) * 10.0f;
        ASSERT_TRUE(bullets.Spawn({i % 16, static_cast<uint16_t>(i * 97), 0.0f, 0.0f}, 0, {x, y}));
        byType[static_cast<size_t>(i % 16)].push_back({x + 240.0f, 640.0f - y});
    }
    bullets.Update(nullptr);
    device.ClearCalls();
    bullets.Draw();

    const auto calls = device.CallsOf(platform::gfx::RecordingDevice::Kind::DrawIndexedTriangleList);
    ASSERT_EQ(calls.size(), 2u) << "a full pass of 2048 and the rest";
    EXPECT_EQ(calls[0].primitiveCount, 2u * 2048u);
    EXPECT_EQ(calls[1].primitiveCount, 2u * 452u);
    // In the order of the lists, each at (x + 240, 640 - y): the quad's
    // centre is half a pixel up and left of it before the turn.
    std::vector<Centre> drawn = QuadCentres(calls[0]);
    for (const Centre& c : QuadCentres(calls[1])) drawn.push_back(c);
    std::vector<Centre> expected;
    for (const auto& list : byType) expected.insert(expected.end(), list.begin(), list.end());
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_NEAR(drawn[i].x, expected[i].x, 0.71f) << "sprite " << i;
        ASSERT_NEAR(drawn[i].y, expected[i].y, 0.71f) << "sprite " << i;
    }
    for (const auto& v : calls[0].vertices) ASSERT_EQ(v.color, 0xFFFFFFFFu) << "white";
    EXPECT_EQ(device.SamplerStateValue(0, platform::gfx::SamplerState::MagFilter), platform::gfx::value::kFilterPoint);
}

TEST(BulletDraw, WithoutTheSheetNothingIsDrawnAndNothingFails) {
    platform::gfx::RecordingDevice device;
    DrawnStage stage(&device, {});
    ASSERT_TRUE(stage.Bullets().Spawn({0, 0, 0.0f, 0.0f}, 0, {0.0f, 300.0f}));
    device.ClearCalls();
    stage.Bullets().Draw();
    EXPECT_TRUE(device.CallsOf(platform::gfx::RecordingDevice::Kind::DrawIndexedTriangleList).empty());
}

std::vector<uint8_t> BulletSheetPng() {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../../content-src/art/game/bullet.svg";
    std::vector<uint8_t> svg;
    EXPECT_TRUE(tools::ReadFileBytes(path.string(), &svg)) << path;
    tools::texture::SvgPicture picture;
    std::string error;
    EXPECT_TRUE(tools::texture::RasterizeSvg(svg, "bullet.svg", &picture, &error)) << error;
    EXPECT_EQ(picture.width, 512u);
    EXPECT_EQ(picture.height, 256u);
    return fixtures::PngFromRgba(picture.width, picture.height, picture.rgba);
}

TEST(BulletGolden, EveryTypeFrameSlowedLookAndVanishFrameOnDarkAndLightGround) {
    // Each type in a row: frames 0 and 1 over the sea, frame 2 and the
    // slowed look over the sand (ages 0, 2, 4 and 0; a spinning type a little
    // further turned each). Then the vanish strips, four frames a row: both
    // halves of the sheet plain, and every other frame of both slowed.
    constexpr uint32_t kWidth = 160, kHeight = 748;
    constexpr float kColumns[4] = {20.0f, 56.0f, 104.0f, 140.0f};
    fixtures::GlScene scene(kWidth, kHeight);
    ASSERT_TRUE(scene.Ok()) << "no OpenGL 3.3 context";
    const std::vector<uint8_t> png = BulletSheetPng();
    {
        DrawnStage stage(&scene.Device(), png);
        BulletManagerTask& bullets = stage.Bullets();
        ASSERT_TRUE(bullets.GetTexture());
        // Placed where the picture wants them (outside the spawn area too):
        // the draw is what is seen.
        auto place = [&](int32_t shownType, int32_t age, bool slowed, float screenX, float screenY) {
            const int32_t type = shownType < 16 ? shownType : (shownType == BulletManagerTask::kVanishLow ? 0 : 8);
            ASSERT_TRUE(bullets.Spawn({type, 0, 0.0f, 0.0f}, 0, {0.0f, 300.0f}));
            BulletNode& b = bullets.GetList(type).Back();
            b.type = shownType;
            b.age = age;
            b.slowed = slowed ? 1 : 0;
            b.x = screenX - 240.0f;
            b.y = 640.0f - screenY;
        };
        for (int32_t t = 0; t < 16; ++t) {
            const float y = 20.0f + 34.0f * static_cast<float>(t);
            for (int frame = 0; frame < 3; ++frame) place(t, 2 * frame, false, kColumns[frame], y);
            place(t, 0, true, kColumns[3], y);
        }
        struct VanishRow {
            int32_t type;
            bool slowed;
            int32_t firstAge, ageStep;
        } rows[] = {{BulletManagerTask::kVanishLow, false, 0, 1},  {BulletManagerTask::kVanishLow, false, 4, 1},
                    {BulletManagerTask::kVanishHigh, false, 0, 1}, {BulletManagerTask::kVanishHigh, false, 4, 1},
                    {BulletManagerTask::kVanishLow, true, 0, 2},   {BulletManagerTask::kVanishHigh, true, 0, 2}};
        for (int r = 0; r < 6; ++r)
            for (int k = 0; k < 4; ++k)
                place(rows[r].type, rows[r].firstAge + k * rows[r].ageStep, rows[r].slowed, kColumns[k],
                      564.0f + 36.0f * static_cast<float>(r));
        auto& g = *stage.App().GetGraphicsDevice();
        g.ApplyStates();
        g.GetDevice()->Clear(platform::gfx::kClearTarget | platform::gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        // The sea and the sand: every bullet has to read on both.
        stage.Fill(0, 0, 80, kHeight, 0xFF1D4F8Fu);
        stage.Fill(80, 0, 80, kHeight, 0xFFECE4C8u);
        bullets.Draw();
    }
    const std::vector<uint8_t> pixels = scene.ReadBackBuffer();
    // Software rasterisers may round a turned sprite's edge pixels differently.
    EXPECT_EQ(fixtures::CompareWithGolden("bullet_sheet", kWidth, kHeight, pixels, 8, kWidth * kHeight / 200), "");
}

}  // namespace
