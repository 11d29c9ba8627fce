// The real game, headless, through korvane-tool run.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (root_ / "shot.png").c_str()));
    EXPECT_EQ(image.width, 480u);
    EXPECT_EQ(image.height, 640u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    size_t lit = 0;
    for (uint8_t p : pixels) lit += p != 0;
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
