// The real game, headless, through korvane-tool run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/png_file.h"

namespace {

class RunCommand : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("krv_run_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    int Tool(const std::string& args) {
        std::string cmd = "cd '" + root_.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                          std::string(KORVANE_BINARY_DIR) + "/korvane-tool' " + args + " 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path root_;
};

TEST_F(RunCommand, HeadlessRunWritesSavesAndABlackPortraitScreenshot) {
    ASSERT_EQ(Tool("run --frames 120 --screenshot 60:shot.png --root ."), 0);
    EXPECT_EQ(std::filesystem::file_size(root_ / "save/score.dat"), 672u);
    std::ifstream ini(root_ / "save/KRV.ini", std::ios::binary);
    std::string first;
    std::getline(ini, first);
    EXPECT_EQ(first, "[SYSTEM SETTING]\r");

    platform::image::Image image;
    ASSERT_TRUE(tools::ReadPngFile((root_ / "shot.png").string(), &image));
    EXPECT_EQ(image.width, 480u);
    EXPECT_EQ(image.height, 640u);
    size_t lit = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        lit += image.rgba[i] != 0 || image.rgba[i + 1] != 0 || image.rgba[i + 2] != 0;
    EXPECT_EQ(lit, 0u);
}

TEST_F(RunCommand, BadOptionsAreRefusedBeforeTheGameStarts) {
    EXPECT_EQ(Tool("run --root . --frames 0"), 2);
    EXPECT_EQ(Tool("run --root . --frames 10 --screenshot 11:late.png"), 2);
    EXPECT_EQ(Tool("run --root . --screenshot nopath"), 2);
    EXPECT_EQ(Tool("run --root . --bogus"), 2);
    EXPECT_FALSE(std::filesystem::exists(root_ / "save"));
}

}  // namespace
