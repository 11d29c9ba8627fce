// The debug layer in the real game, through korvane-tool run with debug
// content: the widgets over a stage, and key 4 taking the profile away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/integration/tool_root.h"
#include "tools/png_file.h"

namespace fs = std::filesystem;

namespace {

class DebugLayerRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.CopyBuiltContent());
        ASSERT_TRUE(root_.MakeDebugContent());
        // A quiet stage 1, its timeline empty and without its background, so
        // only the widgets light the screen.
        const std::string stage = (root_ / "stage01").string();
        ASSERT_EQ(Tool("pack extract " + (root_ / "content/stage01.pac").string() + " " + stage), 0);
        fs::remove(root_ / "stage01/map01.sab");
        ASSERT_EQ(Tool("stage build " + std::string(KORVANE_SOURCE_DIR) + "/content-src/stages/minimal.txt " + stage +
                       "/stage01a.bstg"),
                  0);
        ASSERT_EQ(Tool("pack create " + (root_ / "content/stage01.pac").string() + " " + stage + " --packed"), 0);
    }
    int Tool(const std::string& args) { return root_.Tool(args); }

    // Brightness (r + g + b) of each pixel of a 480 x 640 shot, row by row.
    std::vector<int> Read(const char* name) {
        platform::image::Image image;
        if (!tools::ReadPngFile((root_ / name).string(), &image) || image.width != 480) return {};
        std::vector<int> out(image.rgba.size() / 4);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = image.rgba[4 * i] + image.rgba[4 * i + 1] + image.rgba[4 * i + 2];
        return out;
    }
    static int At(const std::vector<int>& shot, int x, int y) { return shot[size_t(y) * 480 + size_t(x)]; }
    static bool AnyLit(const std::vector<int>& shot, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(shot, x, y) > 0) return true;
        return false;
    }

    itest::ToolRoot root_{"debuglayer"};
};

TEST_F(DebugLayerRun, WidgetsShowOverTheStageAndKeyFourHidesTheProfile) {
    // The title card shows for 180 frames from about frame 60; D and 4 come in the stage.
    std::ofstream(root_ / "keys.txt") << "320 D\n360 4\n";
    ASSERT_EQ(Tool("run --root . --new-game 0,0,1 --input keys.txt --frames 380 --screenshot 340:before.png "
                   "--screenshot 370:after.png"),
              0);
    const auto before = Read("before.png"), after = Read("after.png");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    for (const auto* shot : {&before, &after}) {
        EXPECT_TRUE(AnyLit(*shot, 8, 8, 120, 24)) << "the FPS line";
        EXPECT_GT(At(*shot, 7, 34), 3 * 150) << "the frame of the first pool's bar";
    }
    // The profile's last tick line, 320 pixels right of the widget at (8, 568).
    EXPECT_GT(At(before, 8 + 320, 570), 3 * 100);
    EXPECT_EQ(At(after, 8 + 320, 570), 0);
}

}  // namespace
