// A game started directly in the game scene, through korvane-tool run, with
// debug content: S ends each stage, every stage shows its title card.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/integration/tool_root.h"
#include "tools/png_file.h"

namespace fs = std::filesystem;

namespace {

class NewGameRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.CopyBuiltContent());
        // Debug content, and shorter cards and stage ends than the defaults
        // so the five stages fit a short run.
        ASSERT_TRUE(root_.MakeDebugContent("PARAM_STAGE_DEMO_FRAMES\t90\nPARAM_STAGE_END_WAIT_FRAMES\t10\n"));
    }
    int Tool(const std::string& args, std::string* output = nullptr) { return root_.Tool(args, output); }

    // RGB of the playfield picture at (x, y).
    static std::array<int, 3> Pixel(const fs::path& file, int x, int y) {
        platform::image::Image image;
        if (!tools::ReadPngFile(file.string(), &image) || image.width != 480 || uint32_t(y) >= image.height)
            return {-1, -1, -1};
        const uint8_t* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    itest::ToolRoot root_{"newgame"};
};

TEST_F(NewGameRun, PressingSInEachStageRunsFiveStagesWithTheirCardsAndLeavesTheGameScene) {
    // RETURN cuts the ending short once it plays; UP and Z take EXIT on the
    // replay save list.
    std::ofstream(root_ / "s.txt") << "180 S\n400 S\n620 S\n840 S\n1060 S\n1300 RETURN\n1460 UP\n1470 Z\n";
    std::string out;
    const int rc = Tool(
        "run --root . --unpaced --new-game 0,0,1 --input s.txt --frames 1600 --playfield 140:card1.png "
        "--playfield 325:card2.png",
        &out);
    ASSERT_EQ(rc, 0) << out;
    unsigned long long started = 0, left = 0;
    const size_t a = out.find("run: new game in the game scene at frame ");
    const size_t b = out.find("run: the game scene was left before frame ");
    ASSERT_NE(a, std::string::npos) << out;
    ASSERT_NE(b, std::string::npos) << "the game did not leave the game scene:\n" << out;
    std::sscanf(out.c_str() + a, "run: new game in the game scene at frame %llu", &started);
    std::sscanf(out.c_str() + b, "run: the game scene was left before frame %llu", &left);
    EXPECT_GT(started, 0u);
    // The fifth stage ends with the last S (1060), 10 frames of waiting and
    // a 60-frame fade; the ending plays until RETURN (1300) and fades for 60
    // frames; the replay save list fades out after EXIT (1470).
    EXPECT_GT(left, 1470u + 60u);
    EXPECT_LT(left, 1600u);

    // Stage 1's card is blue, stage 2's green; the title text is white.
    const auto blue = Pixel(root_ / "card1.png", 100, 100);
    const auto green = Pixel(root_ / "card2.png", 100, 100);
    EXPECT_GT(blue[2], blue[1] + 40) << blue[0] << "," << blue[1] << "," << blue[2];
    EXPECT_GT(green[1], green[2] + 40) << green[0] << "," << green[1] << "," << green[2];
    const auto frame = Pixel(root_ / "card1.png", 17, 300);  // the white frame line
    EXPECT_GT(frame[0] + frame[1] + frame[2], 3 * 200);
}

TEST_F(NewGameRun, AClearedGameIsSavedInSlotOneUnderATypedNameAndPlaysBack) {
    // On the save list: Z takes slot 1, Z adds an 'A' to the name, RETURN
    // saves; then UP and Z take EXIT.
    std::ofstream(root_ / "s.txt")
        << "180 S\n400 S\n620 S\n840 S\n1060 S\n1300 RETURN\n1460 Z\n1470 Z\n1480 RETURN\n1500 UP\n1510 Z\n";
    std::string out;
    ASSERT_EQ(Tool("run --root . --unpaced --new-game 0,0,1 --input s.txt --frames 1700", &out), 0) << out;
    ASSERT_NE(out.find("run: the game scene was left before frame "), std::string::npos) << out;
    const fs::path saved = root_ / "save/replay151/krv_0001.rep";
    ASSERT_TRUE(fs::exists(saved)) << out;
    EXPECT_FALSE(fs::exists(root_ / "save/replay151/krv_0002.rep"));

    ASSERT_EQ(Tool("run --root . --unpaced --replay save/replay151/krv_0001.rep --frames 200 --hash", &out), 0) << out;
    EXPECT_NE(out.find("hash 1 0 "), std::string::npos) << "stage 1 plays back:\n" << out;
}

TEST_F(NewGameRun, BadNewGameOptionsAreRefused) {
    for (const char* bad : {"2,0,1", "0,2,1", "0,0,0", "0,0,6", "0,0", "0,0,1x", "a,b,c"})
        EXPECT_EQ(Tool(std::string("run --root . --frames 5 --new-game ") + bad), 2) << bad;
}

}  // namespace
