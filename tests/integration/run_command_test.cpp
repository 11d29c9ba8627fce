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
#include "tools/run/run_driver.h"

namespace {

// The fixture runs the tool in a folder of its own and judges it by its exit status, its printed
// text and the files it leaves under `root_`. Its empty content folder is enough for tests of
// saves, pacing and refused options. Tests that need a playable stage use the derived fixture,
// which replaces that setup with the built content. Option rules that need no game are tested on
// the parser directly.
class RunCommand : public ::testing::Test {
protected:
    // A folder of the game's with no content in it: the picture stays black.
    void SetUp() override { std::filesystem::create_directories(root_ / "content"); }

    // The text is always captured; a caller that passes no `output` gets it printed to the test's
    // log, so a failing run can still be diagnosed.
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
    // `getline` strips only the "\n", so the "\r" expected below proves that the file is written
    // with CRLF line ends.
    std::ifstream ini(root_ / "save/KRV.ini", std::ios::binary);
    std::string first;
    std::getline(ini, first);
    EXPECT_EQ(first, "[SYSTEM SETTING]\r");

    platform::image::Image image;
    ASSERT_TRUE(tools::ReadPngFile((root_ / "shot.png").string(), &image));
    EXPECT_EQ(image.width, 480u);
    EXPECT_EQ(image.height, 640u);
    size_t lit = 0;
    // Four bytes make a pixel. Only red, green and blue count, so an opaque black pixel, whose
    // alpha is not zero, is not lit.
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        lit += image.rgba[i] != 0 || image.rgba[i + 1] != 0 || image.rgba[i + 2] != 0;
    EXPECT_EQ(lit, 0u);
}

TEST_F(RunCommand, UnpacedRunEndsWithTheStepRateItReached) {
    std::string out;
    ASSERT_EQ(Tool("run --unpaced --frames 300 --root .", &out), 0) << out;
    const size_t at = out.find("run: 300 steps in ");
    ASSERT_NE(at, std::string::npos) << out;
    // Searching from `at + 1` steps past the line already found, so any hit is a second report.
    EXPECT_EQ(out.find("run: ", at + 1), std::string::npos) << "one line: " << out;
    unsigned long long steps = 0;
    double seconds = 0, rate = 0, ratio = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "run: %llu steps in %lf s: %lf steps/s, %lf x real time", &steps, &seconds,
                          &rate, &ratio),
              4)
        << out;
    EXPECT_EQ(steps, 300u);
    ASSERT_GT(seconds, 0.0);
    // The printed figures are rounded, so their product only comes close to 300. The allowance is
    // 3 steps plus a share that grows with the rate, where rounding the seconds costs more steps:
    // at 6000 steps/s it is 3 + 3 = 6.
    EXPECT_NEAR(rate * seconds, 300.0, 300.0 * 0.01 + rate * 0.0005);
    // Real time is 60 steps a second, so 6000 steps/s must be reported as 100 x.
    EXPECT_NEAR(ratio, rate / 60.0, 0.01);

    std::string paced;
    // Two frames keep this run short, since a paced run takes real time.
    ASSERT_EQ(Tool("run --frames 2 --root .", &paced), 0) << paced;
    EXPECT_EQ(paced.find("steps/s"), std::string::npos) << "only unpaced runs report a rate: " << paced;
}

TEST_F(RunCommand, BadOptionsAreRefusedBeforeTheGameStarts) {
    EXPECT_EQ(Tool("run --root . --frames 0"), 2);
    // Frame 11 can never come in a run of 10 frames, so the picture is refused up front.
    EXPECT_EQ(Tool("run --root . --frames 10 --screenshot 11:late.png"), 2);
    EXPECT_EQ(Tool("run --root . --screenshot nopath"), 2);
    EXPECT_EQ(Tool("run --root . --bogus"), 2);
    // A game that runs writes its saves here, so a missing folder shows that none of the four got
    // that far.
    EXPECT_FALSE(std::filesystem::exists(root_ / "save"));
}

// A verification compares state lines, which drawing leaves alone: it
// draws only when asked to or to take its pictures; other runs draw unless
// told not to.
TEST(RunOptions, AVerificationDrawsOnlyWhenAskedOrForItsPictures) {
    // The arguments go straight to the parser, so `r.rep` need not exist. Where `ok` is false,
    // `draw` is only a filler and is not compared.
    const struct {
        std::vector<std::string> args;
        bool ok;
        bool draw;
    } cases[] = {
        {{"--verify", "r.rep"}, true, false},
        {{"--verify", "r.rep", "--draw"}, true, true},
        {{"--verify", "r.rep", "--playfield", "5:p.png"}, true, true},
        {{"--verify", "r.rep", "--screenshot", "5:s.png"}, true, true},
        {{"--verify", "r.rep", "--no-draw"}, true, false},
        {{"--frames", "5"}, true, true},
        {{"--frames", "5", "--draw"}, true, true},
        {{"--frames", "5", "--no-draw"}, true, false},
        {{"--verify", "r.rep", "--draw", "--no-draw"}, false, false},
        {{"--verify", "r.rep", "--no-draw", "--playfield", "5:p.png"}, false, false},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        SCOPED_TRACE(what);
        tools::run::RunOptions options;
        std::string error;
        // Fatal, so the first wrong verdict ends the loop.
        ASSERT_EQ(tools::run::ParseRunOptions(c.args, &options, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(options.draw, c.draw);
        }
    }
}

class RunWithContent : public RunCommand {
protected:
    // Does not call the base `SetUp`: the copied content takes the place of the empty folder.
    void SetUp() override { ASSERT_TRUE(root_.CopyBuiltContent()); }
};

// A run that ends where --until-cleared or --stage-frames asked has done
// what it was asked, however many --frames it was allowed.
TEST_F(RunWithContent, EndingWhereAskedSucceedsBeforeTheFramesRunOut) {
    const std::string script = std::string(KORVANE_SOURCE_DIR) + "/tests/fixtures/playthrough/stage05a.txt";
    // The limit of 100000 frames is there to be left unused: the first case should end after 30
    // stage frames, the second when the script clears the game.
    const struct {
        std::string args;
        const char* said;
    } cases[] = {
        {"--new-game 0,0,1 --stage-frames 30 --frames 100000", "steps in"},
        {"--new-game 0,0,5 --input " + script + " --until-cleared --frames 100000", "run: the game's end began"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        EXPECT_EQ(Tool("run --root . --unpaced --no-draw " + c.args, &out), 0) << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        // This text belongs to a run that used up its frames, so it must not appear when the run
        // ended where asked.
        EXPECT_EQ(out.find("frames ran"), std::string::npos) << out;
    }
}

// Drawn or not, a verification plays the same game; drawn, it can take the
// pictures of its frames.
TEST_F(RunWithContent, AVerificationMatchesDrawnOrNotAndDrawsItsPictures) {
    std::ofstream(root_ / "in.txt") << "0-400 Z\n250-300 UP LEFT\n300-340 X\n";
    std::string out;
    ASSERT_EQ(Tool("run --root . --unpaced --new-game 0,0,1 --input in.txt --frames 400 --record r.rep --hash", &out),
              0)
        << out;
    // Each entry is appended right after `r.rep`, hence the leading spaces. The first verifies
    // without drawing, the second draws, and the third draws because a picture is wanted.
    for (const char* how : {"", " --draw", " --playfield 200:p.png"}) {
        SCOPED_TRACE(how);
        EXPECT_EQ(Tool(std::string("run --root . --verify r.rep") + how, &out), 0) << out;
        EXPECT_NE(out.find(" frames match"), std::string::npos) << out;
    }
    // Only the last of the three runs names `p.png`, so the file must come from it.
    EXPECT_TRUE(std::filesystem::exists(root_ / "p.png"));
}

}  // namespace
