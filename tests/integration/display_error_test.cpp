// The game started with DISPLAY naming a server that is not there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/fixtures/content_fixtures.h"
#include "tests/integration/tool_root.h"

namespace fs = std::filesystem;

namespace {

TEST(DisplayError, ADisplayThatCannotBeOpenedIsNamed) {
    fixtures::TempDir dir;
    fs::create_directories(dir.File("game/content"));
    // A copy of its own: a failed start still writes its settings beside it.
    fs::copy_file(itest::BinaryDir() + "/korvane", dir.File("game/korvane"));
    const std::string command =
        "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:987 '" + dir.File("game/korvane") + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    std::array<char, 1024> buffer;
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) said.append(buffer.data(), n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("the X display DISPLAY=:987 could not be opened"), std::string::npos) << said;
    EXPECT_EQ(said.find("are not set"), std::string::npos) << said;
}

}  // namespace
