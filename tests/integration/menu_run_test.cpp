// The menus as a player goes through them, run headless through korvane-tool
// with the input scripts of content-src/input/menus/: every page opens and
// closes on its keys, GAME reaches a recorded game of the mode and shot
// chosen on mode select, that recording plays from the replay list, training
// starts where it was set up, and the options survive a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "tests/integration/tool_root.h"
#include "tools/png_file.h"

namespace fs = std::filesystem;

namespace {

const std::string kScripts = std::string(KORVANE_SOURCE_DIR) + "/content-src/input/menus/";

std::string TestName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return "menus_" + name;
}

struct Picture {
    platform::image::Image image;
    bool IsPlayfield() const { return image.width == 480 && image.height == 640; }
    // The mean colour of a rectangle.
    std::array<int, 3> Mean(int x0, int y0, int x1, int y1) const {
        std::array<long, 3> sum{};
        if (!IsPlayfield()) return {-1, -1, -1};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int k = 0; k < 3; ++k) sum[k] += image.rgba[(size_t(y) * 480 + size_t(x)) * 4 + k];
        const long n = long(x1 - x0) * (y1 - y0);
        return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
    }
    // Pixels of the page's rows (below its title) that differ visibly.
    int RowsDifferFrom(const Picture& other) const {
        if (!IsPlayfield() || !other.IsPlayfield()) return 0;
        int differ = 0;
        for (int y = 45; y < 520; ++y)
            for (int x = 40; x < 480; ++x)
                for (int k = 0; k < 3; ++k) {
                    const size_t i = (size_t(y) * 480 + size_t(x)) * 4 + k;
                    if (std::abs(image.rgba[i] - other.image.rgba[i]) > 30) {
                        ++differ;
                        break;
                    }
                }
        return differ;
    }
};

// The menu's backdrop: its red title bar.
bool IsMenuPage(const Picture& p) {
    const auto c = p.Mean(0, 20, 480, 45);
    return c[0] > c[1] + 30 && c[0] > c[2] + 20;
}
// Mode select: its gold heading and the lit NORMAL answer.
bool IsModeSelect(const Picture& p) {
    const auto title = p.Mean(70, 55, 410, 95);
    const auto normal = p.Mean(240, 125, 440, 175);
    return title[0] > 80 && title[0] > title[2] + 15 && normal[0] + normal[1] + normal[2] > 300;
}

class MenuRun : public ::testing::Test {
protected:
    MenuRun() : root_(TestName()) {}
    void SetUp() override { ASSERT_TRUE(root_.CopyBuiltContent()); }

    // The script from content-src/input/menus/ with the run's other options.
    int Run(const std::string& script, const std::string& args, std::string* out) {
        return root_.Tool("run --root . --unpaced --input '" + kScripts + script + "' " + args, out);
    }
    Picture Shot(const std::string& name) {
        Picture p;
        EXPECT_TRUE(tools::ReadPngFile((root_ / name).string(), &p.image)) << name;
        return p;
    }
    // The stage hash lines of a run's output.
    static std::vector<std::string> HashLines(const std::string& out) {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < out.size()) {
            size_t end = out.find('\n', at);
            if (end == std::string::npos) end = out.size();
            if (out.compare(at, 5, "hash ") == 0) lines.push_back(out.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    // The value of a key in save/KRV.ini ("" when it is not there); its
    // lines end as the profile format's do, in CR LF.
    std::string Setting(const std::string& key) {
        for (std::string line : itest::ReadLines(root_ / "save/KRV.ini")) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        }
        return "";
    }

    itest::ToolRoot root_;
};

TEST_F(MenuRun, EveryPageOpensOnItsRowAndCancelLeadsBackThenGameReachesModeSelect) {
    const char* pages[] = {"main", "training", "replay", "option", "screen", "sound", "controller"};
    const int frames[] = {550, 590, 640, 700, 730, 780, 830};
    std::string shots;
    for (size_t i = 0; i < std::size(pages); ++i)
        shots += " --playfield " + std::to_string(frames[i]) + ":" + pages[i] + ".png";
    std::string out;
    ASSERT_EQ(Run("tour.txt", "--frames 1050 --playfield 1040:mode-select.png" + shots, &out), 0) << out;
    std::vector<Picture> shown;
    for (const char* page : pages) {
        shown.push_back(Shot(std::string(page) + ".png"));
        EXPECT_TRUE(IsMenuPage(shown.back())) << page;
    }
    // Each page shows rows of its own: a page that did not open, or a cancel
    // that did not lead back, would leave two shots alike.
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b)
            EXPECT_GT(shown[a].RowsDifferFrom(shown[b]), 200) << pages[a] << " and " << pages[b];
    EXPECT_TRUE(IsModeSelect(Shot("mode-select.png")));
}

TEST_F(MenuRun, GameRecordsTheModeAndShotChosenAndTheRecordingPlaysFromTheReplayList) {
    std::string out;
    ASSERT_EQ(Run("game.txt", "--frames 1070 --record r.rep --hash", &out), 0) << out;
    auto recorded = replay::ReadReplayFile((root_ / "r.rep").string());
    ASSERT_TRUE(recorded->GetHeader()) << out;
    EXPECT_EQ(recorded->GetHeader()->mode, 1) << "RANKER";
    EXPECT_EQ(recorded->GetHeader()->playerType, 1) << "W-SHOT";
    EXPECT_EQ(recorded->GetHeader()->autoBomb, 0);
    const std::vector<std::string> lines = itest::ReadLines(root_ / "r.rep.hash");
    ASSERT_FALSE(lines.empty()) << "stage 1 never ran:\n" << out;
    EXPECT_EQ(lines[0].rfind("hash 1 0 ", 0), 0u) << lines[0];

    // As a player keeps it: the first slot of the replay list.
    fs::create_directories(root_ / "save/replay151");
    fs::copy_file(root_ / "r.rep", root_ / "save/replay151/krv_0001.rep");
    ASSERT_EQ(Run("replay.txt", "--frames 950 --hash", &out), 0) << out;
    // Each run's stage starts when its archive has loaded, so the runs may
    // reach different numbers of stage frames; those both reached match.
    std::vector<std::string> played = HashLines(out);
    const size_t common = std::min(played.size(), lines.size());
    ASSERT_GE(common, std::min<size_t>(lines.size(), 30)) << out;
    played.resize(common);
    EXPECT_EQ(played, std::vector<std::string>(lines.begin(), lines.begin() + common));
}

TEST_F(MenuRun, TrainingStartsAtTheStageSetUpOnItsPage) {
    std::string out;
    ASSERT_EQ(Run("training.txt", "--frames 1000 --hash", &out), 0) << out;
    const std::vector<std::string> lines = HashLines(out);
    ASSERT_FALSE(lines.empty()) << out;
    EXPECT_EQ(lines[0].rfind("hash 3 0 ", 0), 0u) << lines[0];
}

TEST_F(MenuRun, TheWindowFollowsApplyAndVolumesAndPadButtonsSurviveARestart) {
    std::string out;
    // EXIT GAME ends the run before its last frame, as a player quits.
    EXPECT_EQ(Run("options.txt", "--frames 1400 --screenshot 680:rotated.png --screenshot 770:back.png", &out), 1);
    EXPECT_NE(out.find(" of 1400 frames ran"), std::string::npos) << out;
    const Picture rotated = Shot("rotated.png"), back = Shot("back.png");
    EXPECT_EQ(rotated.image.width, 960u);
    EXPECT_EQ(rotated.image.height, 720u);
    EXPECT_EQ(back.image.width, 480u);
    EXPECT_EQ(back.image.height, 640u);
    struct Stored {
        const char* key;
        const char* value;
    } stored[] = {{"WINDOW SCALE", "100"}, {"WINDOW ROTATION", "NORMAL"},
                  {"BGM VOLUME", "100"},   {"SE VOLUME", "33"},
                  {"JS SHOT", "5"},        {"JS START", "3"}};
    for (const Stored& s : stored) EXPECT_EQ(Setting(s.key), s.value) << s.key;

    // The next start reads them: pad button 5 now decides in the menus.
    ASSERT_EQ(Run("pad-decides.txt", "--frames 720 --playfield 710:mode-select.png", &out), 0) << out;
    EXPECT_TRUE(IsModeSelect(Shot("mode-select.png")));
    for (const Stored& s : stored) EXPECT_EQ(Setting(s.key), s.value) << s.key << " after the second run";
}

}  // namespace
