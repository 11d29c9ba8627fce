// Two games run from one folder at once, each its own korvane-tool process:
// both read every content file, and the one that quits last keeps what the
// other saved.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/score_data.h"
#include "platform/system/read_file.h"
#include "tests/integration/tool_root.h"
#include "tools/file_bytes.h"
#include "tools/png_file.h"

namespace fs = std::filesystem;

namespace {

const std::string kScripts = std::string(KORVANE_SOURCE_DIR) + "/content-src/input/menus/";

// A shell command in the folder, korvane-tool headless as `$K`.
int Shell(const itest::ToolRoot& root, const std::string& command) {
    const std::string line = "cd '" + root.Path().string() + "' && K='" + itest::BinaryDir() +
                             "/korvane-tool' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy sh -c '" + command + "'";
    return std::system(line.c_str());
}

std::string Text(const fs::path& file) {
    std::string text;
    tools::ReadFileText(file.string(), &text);
    return text;
}

std::vector<std::string> HashLines(const fs::path& log) {
    std::vector<std::string> lines;
    for (const std::string& line : itest::ReadLines(log))
        if (line.rfind("hash ", 0) == 0) lines.push_back(line);
    return lines;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The mean colour of the playfield's top band, where the score display stands
// over the sea once game.pac is in.
std::array<double, 3> DisplayBand(const fs::path& png) {
    platform::image::Image image;
    if (!tools::ReadPngFile(png.string(), &image) || image.width != 480 || image.height != 640) return {-1, -1, -1};
    std::array<double, 3> sum{};
    for (size_t y = 0; y < 38; ++y)
        for (size_t x = 0; x < 480; ++x)
            for (size_t k = 0; k < 3; ++k) sum[k] += image.rgba[(y * 480 + x) * 4 + k];
    for (double& v : sum) v /= 38.0 * 480.0;
    return sum;
}

// Two games started together, while a third reader holds every archive open
// the whole time (two starts alone do not always meet on a file): each game
// has its stage, its ship and its display, as a game alone has them.
TEST(TwoGames, StartedTogetherBothLoadAllTheirContent) {
    itest::ToolRoot root("two_content");
    ASSERT_TRUE(root.CopyBuiltContent());
    auto run = [](const std::string& name) {
        return "$K run --root . --unpaced --new-game 0,0,1 --frames 600 --playfield 599:" + name + ".png --hash >" +
               name + ".log 2>&1";
    };
    ASSERT_EQ(Shell(root, run("solo")), 0) << Text(root / "solo.log");
    const std::vector<std::string> solo = HashLines(root / "solo.log");
    ASSERT_GE(solo.size(), 100u) << Text(root / "solo.log");
    const auto band = DisplayBand(root / "solo.png");
    ASSERT_LT(band[2], 100.0) << "the display is dark over the blue sea";

    std::vector<std::unique_ptr<platform::system::ReadFile>> held;
    for (const auto& e : fs::directory_iterator(root / "content")) {
        held.push_back(std::make_unique<platform::system::ReadFile>());
        ASSERT_TRUE(held.back()->Open(e.path().c_str())) << e.path();
    }
    Shell(root, "(" + run("a") + " & " + run("b") + " & wait)");
    for (const std::string name : {"a", "b"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> lines = HashLines(root / (name + ".log"));
        ASSERT_GE(lines.size(), 100u) << Text(root / (name + ".log"));
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 100),
                  std::vector<std::string>(solo.begin(), solo.begin() + 100))
            << "the stage plays as it does alone";
        const auto seen = DisplayBand(root / (name + ".png"));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(seen[k], band[k], 12.0) << "the display is drawn, channel " << k;
    }
}

TEST(TwoGames, TheOneThatQuitsLastKeepsWhatTheOtherSaved) {
    itest::ToolRoot root("two_saves");
    ASSERT_TRUE(root.CopyBuiltContent());
    fs::create_directories(root / "save");
    ASSERT_TRUE(SaveScoreFile((root / "save/score.dat").string(), ScoreData()));

    // The idle game starts first and runs on until it is told to stop.
    ASSERT_EQ(Shell(root, "$K run --root . --frames 100000 >idle.log 2>&1 & echo $! >idle.pid"), 0);
    // It makes save/replay151/ just before it reads the settings and rankings.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(root / "save/replay151"); }, std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const pid_t idle = std::stoi(Text(root / "idle.pid"));
    // However this test ends, the idle game does not run on after it.
    struct Stopper {
        pid_t pid;
        bool stopped = false;
        ~Stopper() {
            if (!stopped) kill(pid, SIGKILL);
        }
    } stopper{idle};

    // The other sets its options and quits with EXIT GAME ...
    std::string out;
    EXPECT_EQ(root.Tool("run --root . --unpaced --frames 1400 --input '" + kScripts + "options.txt'", &out), 1) << out;
    // ... and a third adds a ranking row, while the first still runs.
    ScoreData ranked;
    ranked.Insert(0, 1, 7, 45000, u"THIRD");
    ASSERT_TRUE(SaveScoreFile((root / "save/score.dat").string(), ranked));
    const std::string scores = Text(root / "save/score.dat");

    ASSERT_FALSE(Text(root / "idle.log").find("frames ran") != std::string::npos) << "the idle game ended early";
    ASSERT_EQ(kill(idle, SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return Text(root / "idle.log").find("frames ran") != std::string::npos; },
                        std::chrono::seconds(60)))
        << "the idle game shuts down and saves";
    stopper.stopped = true;

    const std::string settings = Text(root / "save/KRV.ini");
    for (const char* kept : {"BGM VOLUME=100\r\n", "SE VOLUME=33\r\n", "JS SHOT=5\r\n"})
        EXPECT_NE(settings.find(kept), std::string::npos) << kept << " in\n" << settings;
    EXPECT_EQ(Text(root / "save/score.dat"), scores) << "the idle game added no row, so it writes none";
    EXPECT_FALSE(fs::exists(root / "save/score.dat.damaged"));
}

}  // namespace
