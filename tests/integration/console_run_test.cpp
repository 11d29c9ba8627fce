// The in-game display drawn by the real game over stage 1, compared with a
// golden picture: the frame, the scores, lives, bombs and the gem counter
// of a new game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/graphics_fixture.h"
#include "tests/integration/tool_root.h"
#include "tools/png_file.h"

namespace {

TEST(ConsoleRun, ANewGameShowsItsDisplayOverTheStage) {
    itest::ToolRoot root("console");
    ASSERT_TRUE(root.CopyBuiltContent());
    std::string out;
    // No input: the stage at this frame, past its title card, has the same
    // pixels in every run.
    ASSERT_EQ(root.Tool("run --root . --unpaced --new-game 0,0,1 --frames 300 --playfield 300:display.png", &out), 0)
        << out;
    platform::image::Image image;
    ASSERT_TRUE(tools::ReadPngFile((root / "display.png").string(), &image)) << out;
    ASSERT_EQ(image.width, 480u);
    ASSERT_EQ(image.height, 640u);
    // Software rasterisers may round a sprite's edge pixels differently.
    EXPECT_EQ(fixtures::CompareWithGolden("console_playfield", image.width, image.height, image.rgba, 8,
                                          image.width * image.height / 200),
              "");
}

}  // namespace
