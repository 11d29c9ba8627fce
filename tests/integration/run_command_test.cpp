// The real game, headless, through korvane-tool run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/integration/tool_root.h"
#include "tools/png_file.h"

namespace {

// Runs the game for a fixed number of frames over an empty content folder and checks what comes
// out: save files, a screenshot, the line reporting the step rate, and the exit status. Options
// that make no sense must give status 2 and leave no save folder behind.
class RunCommand : public ::testing::Test {
protected:
    // A folder of the game's with no content in it: the picture stays black.
    void SetUp() override { std::filesystem::create_directories(root_ / "content"); }

    // Without an output argument the tool's text goes to the test's own stdout, so a failing run
    // can still be read in the log.
    int Tool(const std::string& args, std::string* output = nullptr) {
        std::string text;
        const int status = root_.Tool(args, &text);
        if (output)
            *output = text;
        else
            std::fputs(text.c_str(), stdout);
        return status;
    }

    itest::ToolRoot root_{"run"};
};

TEST_F(RunCommand, HeadlessRunWritesSavesAndABlackPortraitScreenshot) {
    ASSERT_EQ(Tool("run --unpaced --frames 120 --screenshot 60:shot.png --root ."), 0);
    EXPECT_EQ(std::filesystem::file_size(root_ / "save/score.dat"), 672u);
    // Binary mode and getline, which drops only the newline, keep the '\r', so the comparison
    // proves that lines end in CRLF.
    std::ifstream ini(root_ / "save/KRV.ini", std::ios::binary);
    std::string first;
    std::getline(ini, first);
    EXPECT_EQ(first, "[SYSTEM SETTING]\r");

    platform::image::Image image;
    ASSERT_TRUE(tools::ReadPngFile((root_ / "shot.png").string(), &image));
    EXPECT_EQ(image.width, 480u);
    EXPECT_EQ(image.height, 640u);
    size_t lit = 0;
    // Steps over four bytes a pixel and adds 1 for a pixel with any colour; alpha is not looked
    // at.
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        lit += image.rgba[i] != 0 || image.rgba[i + 1] != 0 || image.rgba[i + 2] != 0;
    EXPECT_EQ(lit, 0u);
}

TEST_F(RunCommand, UnpacedRunEndsWithTheStepRateItReached) {
    std::string out;
    ASSERT_EQ(Tool("run --unpaced --frames 300 --root .", &out), 0) << out;
    const size_t at = out.find("run: 300 steps in ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find("run: ", at + 1), std::string::npos) << "one line: " << out;
    unsigned long long steps = 0;
    double seconds = 0, rate = 0, ratio = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "run: %llu steps in %lf s: %lf steps/s, %lf x real time", &steps, &seconds,
                          &rate, &ratio),
              4)
        << out;
    EXPECT_EQ(steps, 300u);
    ASSERT_GT(seconds, 0.0);
    // Allows 1% plus half a millisecond of rounding in the printed seconds. At 3000 steps/s that
    // is 3 + 1.5 = 4.5 steps.
    EXPECT_NEAR(rate * seconds, 300.0, 300.0 * 0.01 + rate * 0.0005);
    // Real time is 60 steps a second, so 300 steps/s must print as about 5 x.
    EXPECT_NEAR(ratio, rate / 60.0, 0.01);

    std::string paced;
    ASSERT_EQ(Tool("run --frames 2 --root .", &paced), 0) << paced;
    EXPECT_EQ(paced.find("steps/s"), std::string::npos) << "only unpaced runs report a rate: " << paced;
}

TEST_F(RunCommand, BadOptionsAreRefusedBeforeTheGameStarts) {
    EXPECT_EQ(Tool("run --root . --frames 0"), 2);
    // Frame 11 never comes in a run of 10 frames.
    EXPECT_EQ(Tool("run --root . --frames 10 --screenshot 11:late.png"), 2);
    EXPECT_EQ(Tool("run --root . --screenshot nopath"), 2);
    EXPECT_EQ(Tool("run --root . --bogus"), 2);
    EXPECT_FALSE(std::filesystem::exists(root_ / "save"));
}

}  // namespace
