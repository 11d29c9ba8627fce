// The real game drawing through its playfield picture into a real (offscreen)
// window: scaled and rotated as the screen settings say.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app_game.h"
#include "app/app_game_task.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/content_readers.h"
#include "engine/graphics/sprite_batch.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/content_fixtures.h"

namespace {

// Two flat rectangles on the playfield: red at (100..140, 60..100), blue at
// (400..440, 560..600), in playfield pixels (y downward).
class RectTask : public AppGameTask {
public:
    explicit RectTask(AppGame* game) : AppGameTask("RectTask", game) {}
    void Start() override {
        // Registered in `Start`, once the task is part of the game's task tree, so that `Draw`
        // gets called.
        RegisterDraw(2000);
        white_ = GetAppGame()->GetContentManager()->Get<qor::graphics::Texture2D>("white_texture.png");
    }
    void Draw(qor::GameTime*, int) override {
        auto* batch = GetAppGame()->GetSpriteBatch();
        batch->Begin();
        // Colours are 0xAARRGGBB and tint the white texture, so 0xFFFF0000 is opaque red and reads
        // back as 0xFF0000.
        batch->DrawRect(white_.get(), {100, 60, 40, 40}, 0xFFFF0000u);
        batch->DrawRect(white_.get(), {400, 560, 40, 40}, 0xFF0000FFu);
        batch->End();
    }

private:
    std::shared_ptr<qor::graphics::Texture2D> white_;
};

class ScreenGame : public AppGame {
public:
    void LoadContent() override {
        AppGame::LoadContent();
        // Looked up after the base class has loaded its content. The result is kept so that a
        // missing texture fails by itself instead of showing up as wrong pixels.
        hadTexture = GetContentManager()->Get<qor::graphics::Texture2D>("white_texture.png") != nullptr;
        GetTaskManager()->GetRootTask()->AddChild(new RectTask(this));
    }
    bool hadTexture = false;
};

class Grab : public platform::app::FrameObserver {
public:
    explicit Grab(AppGame* game) : game_(game) {}
    // Copies the window's pixels at frame 3, then asks the game to exit, which is what lets `Run`
    // return in this test. If that frame never came, the size would stay 0 x 0 and the size checks
    // would stop the test before `Pixel` indexed an empty buffer.
    void AfterRender(uint64_t frame) override {
        if (frame == 3) {
            game_->GetFramework()->ReadBackBuffer(&rgb, &width, &height);
            qor::Game::Exit();
        }
    }
    // Rows are packed from the top with three bytes a pixel and no padding: at width 480, (120,
    // 80) starts at byte (80 * 480 + 120) * 3 = 115560. The point must lie inside the picture, as
    // nothing checks it here.
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;

private:
    AppGame* game_;
};

struct ScreenCase {
    const char* settings;
    int width, height;
    // Window pixels expected inside the red and the blue rectangle.
    int redX, redY, blueX, blueY;
};

class Screen : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        // SDL reads its driver choice when it starts, so both variables must be set before the
        // game runs. The 1 overrides values already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::create_directories(root_.Path() + "/content");
        std::filesystem::create_directories(root_.Path() + "/save");
        std::filesystem::copy_file(std::string(KORVANE_BINARY_DIR) + "/content/static.pac",
                                   root_.File("content/static.pac"));
    }
    // Goes back to the starting folder before `root_` is destroyed. `saved_` is filled when the
    // fixture is constructed, ahead of anything the game does to the working folder.
    void TearDown() override { std::filesystem::current_path(saved_); }
    std::filesystem::path saved_ = std::filesystem::current_path();
    fixtures::TempDir root_;
};

TEST_P(Screen, PlayfieldIsCentredScaledAndRotated) {
    const ScreenCase& c = GetParam();
    // The settings must be on disk before `Run`; binary mode keeps the "\r\n" as written.
    std::ofstream(root_.File("save/KRV.ini"), std::ios::binary) << "[SCREEN SETTING]\r\n" << c.settings;
    auto* game = new ScreenGame;
    Grab grab(game);
    game->SetProgramFolder(root_.Path());
    game->SetFrameObserver(&grab);
    game->SetUnpaced(true);
    game->Run();
    // Copied out because the game is deleted next. Deleting it before the assertions means a fatal
    // one, which returns at once, cannot leak it, and `grab` outlives the game that points to it.
    const bool hadTexture = game->hadTexture;
    delete game;
    ASSERT_TRUE(hadTexture);
    ASSERT_EQ(grab.width, c.width);
    ASSERT_EQ(grab.height, c.height);
    // For the rotated case, red's offset from the centre is (-120, -240), scaled to (-180, -360)
    // and turned to (360, -180); added to the window's centre (480, 360) this gives (840, 180).
    EXPECT_EQ(grab.Pixel(c.redX, c.redY), 0xFF0000u);
    EXPECT_EQ(grab.Pixel(c.blueX, c.blueY), 0x0000FFu);
    // Neither rectangle reaches the centre, so black here shows that the colours did not flood the
    // window.
    EXPECT_EQ(grab.Pixel(c.width / 2, c.height / 2), 0x000000u);
}

// Centres: red (120, 80), blue (420, 580) on the playfield; the picture's
// centre (240, 320) lands on the window's centre, offsets scaled and, for
// CLOCKWISE, turned by 90 degrees: (dx, dy) -> (-dy, dx).
INSTANTIATE_TEST_SUITE_P(Settings, Screen,
                         ::testing::Values(ScreenCase{"WINDOW SCALE=100\r\n", 480, 640, 120, 80, 420, 580},
                                           ScreenCase{"WINDOW SCALE=150\r\n", 720, 960, 180, 120, 630, 870},
                                           ScreenCase{"WINDOW SCALE=150\r\nWINDOW ROTATION=CLOCKWISE\r\n", 960, 720,
                                                      840, 180, 90, 630}),
                         [](const auto& test) { return fixtures::CaseName(test.param.settings); });

}  // namespace
