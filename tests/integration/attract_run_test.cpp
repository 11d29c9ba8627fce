// The built game greeting a player, run headless through korvane-tool: the
// logo, the title, a demonstration, both rankings and the logo again; START
// on the title leads into a game; and every built demonstration plays back
// as it was recorded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/param_table.h"
#include "engine/content/content_startup.h"
#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "tools/file_bytes.h"
#include "tools/png_file.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KORVANE_BINARY_DIR;

class AttractRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per test: ctest runs them side by side.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root_ = fs::temp_directory_path() / ("krv_attract_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(root_);
        fs::create_directories(root_ / "content");
        for (const auto& e : fs::directory_iterator(kBin + "/content"))
            if (e.path().extension() == ".pac") fs::copy_file(e.path(), root_ / "content" / e.path().filename());
    }
    void TearDown() override { fs::remove_all(root_); }

    int Tool(const std::string& args, std::string* output = nullptr) {
        const std::string log = (root_ / "tool.log").string();
        std::string cmd = "cd '" + root_.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + kBin +
                          "/korvane-tool' " + args + " >'" + log + "' 2>&1";
        int status = std::system(cmd.c_str());
        if (output) tools::ReadFileText(log, output);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Shorter demonstrations than the built ones, so the whole loop fits a
    // short run; the replays themselves stay as built.
    void ShortDemonstrations() {
        const std::string unpacked = (root_ / "static").string();
        ASSERT_EQ(Tool("pack extract " + (root_ / "content/static.pac").string() + " " + unpacked), 0);
        std::ofstream(root_ / "params.txt") << "NAME\tVALUE\nPARAM_DEMO_PLAY_FRAMES_STAGE1\t300\n";
        ASSERT_EQ(Tool("tsv " + (root_ / "params.txt").string() + " " + unpacked + "/params.tsv"), 0);
        ASSERT_EQ(Tool("pack create " + (root_ / "content/static.pac").string() + " " + unpacked + " --packed"), 0);
    }

    struct Picture {
        platform::image::Image image;
        std::array<int, 3> At(int x, int y) const {
            if (image.width != 480 || image.height != 640) return {-1, -1, -1};
            const uint8_t* p = &image.rgba[(size_t(y) * 480 + size_t(x)) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    Picture Shot(const std::string& name) {
        Picture p;
        EXPECT_TRUE(tools::ReadPngFile((root_ / name).string(), &p.image)) << name;
        return p;
    }
    // What a shot shows, by a few pixels each screen has and the others lack.
    static bool IsLogo(const Picture& p) {  // the gold star
        const auto c = p.At(240, 235);
        return c[0] > 150 && c[1] > 100 && c[0] > c[2] + 60;
    }
    static bool IsTitle(const Picture& p) {  // the planet's cyan rim against the night above it
        const auto c = p.At(240, 580);
        const auto sky = p.At(240, 570);
        return c[2] > c[0] + 60 && sky[0] + sky[1] + sky[2] < 150;
    }
    static bool IsRanking(const Picture& p) {  // the red badge of the first row
        const auto c = p.At(100, 180);
        return c[0] > c[1] + 30 && c[0] > c[2] + 20;
    }
    static bool IsDemonstration(const Picture& p) {  // the caption across the middle
        int light = 0;
        for (int x = 80; x < 400; ++x) {
            const auto c = p.At(x, 320);
            if (c[0] > 150 && c[1] > 150 && c[2] > 150) ++light;
        }
        return light > 20 && !IsTitle(p) && !IsLogo(p) && !IsRanking(p);
    }

    fs::path root_;
};

TEST_F(AttractRun, ZOnTheLogoThenTheTitleADemonstrationBothRankingsAndTheLogoAgain) {
    ShortDemonstrations();
    // The jingle ends on the audio clock, which a fast run outpaces: Z ends
    // the first logo. The shots fall well inside each screen, and the second
    // logo is taken just after its fade-in, before any jingle could end.
    std::ofstream(root_ / "z.txt") << "200 Z\n";
    std::string out;
    ASSERT_EQ(Tool("run --root . --unpaced --input z.txt --frames 3200 --playfield 190:logo.png "
                   "--playfield 800:title.png --playfield 1520:demo.png --playfield 2000:normal.png "
                   "--playfield 2700:ranker.png --playfield 3170:again.png",
                   &out),
              0)
        << out;
    EXPECT_TRUE(IsLogo(Shot("logo.png")));
    EXPECT_TRUE(IsTitle(Shot("title.png")));
    EXPECT_TRUE(IsDemonstration(Shot("demo.png")));
    const Picture normal = Shot("normal.png"), ranker = Shot("ranker.png");
    EXPECT_TRUE(IsRanking(normal));
    EXPECT_TRUE(IsRanking(ranker));
    // The same rows under another table's name.
    int differ = 0;
    for (int y = 72; y < 104; ++y)
        for (int x = 220; x < 470; ++x) differ += normal.At(x, y) != ranker.At(x, y);
    EXPECT_GT(differ, 50) << "the RANKER table follows the NORMAL one";
    EXPECT_TRUE(IsLogo(Shot("again.png")));
}

TEST_F(AttractRun, ReturnOnTheTitleThenGameAndThreeAnswersReachStageOnesTitleCard) {
    // The title, GAME on the main menu once it has faded in, then NORMAL,
    // S-SHOT and automatic bombing on mode select.
    std::ofstream(root_ / "start.txt") << "200 Z\n500 RETURN\n700 Z\n900 Z\n940 Z\n980 Z\n";
    std::string out;
    ASSERT_EQ(Tool("run --root . --unpaced --input start.txt --frames 1260 --playfield 1250:card.png", &out), 0) << out;
    // Stage 1's card is blue.
    const auto c = Shot("card.png").At(100, 100);
    EXPECT_GT(c[2], c[1] + 40) << c[0] << "," << c[1] << "," << c[2];
}

// Every built demonstration plays back as the build recorded it, over the
// built archives, and holds the frames of its stage that it shows.
class BuiltDemonstration : public AttractRun, public ::testing::WithParamInterface<int> {};

TEST_P(BuiltDemonstration, VerifiesAgainstItsBuildTimeHashLines) {
    const int k = GetParam();
    // Copies, so the build's own stay as they are.
    const std::string name = "krv_000" + std::to_string(k) + ".rep";
    const std::string rep = (root_ / name).string();
    for (const std::string ext : {"", ".hash"})
        fs::copy_file(kBin + "/content-generated/demos/" + name + ext, rep + ext);
    auto replay = replay::ReadReplayFile(rep);
    ASSERT_TRUE(replay->GetHeader());
    ASSERT_TRUE(replay->LoadStages());
    const auto* slot = replay->GetSlot(k);
    ASSERT_TRUE(slot);
    // The frames the built parameters let the demonstration show.
    qor::content::ContentManager content(nullptr);
    ASSERT_TRUE(content.Start());
    qor::content::RegisterCoreReaders(content);
    const auto tables = qor::content::LoadStaticContent(content, (root_ / "content/static.pac").string());
    ASSERT_TRUE(tables.params);
    game::ParamVector params;
    game::BuildParamVector(&params, game::PARAM_COUNT, game::GetParamDefinitions(), tables.params.get());
    const int shown = game::ParamValue(params, game::PARAM_DEMO_PLAY_STAGES + k);
    EXPECT_GT(shown, 0);
    EXPECT_GE(slot->frameCount, static_cast<uint32_t>(shown)) << "PARAM_DEMO_PLAY_FRAMES_STAGE" << k;
    std::string out;
    ASSERT_EQ(Tool("run --root . --verify " + rep, &out), 0) << out;
    EXPECT_NE(out.find(" frames match"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Krv, BuiltDemonstration, ::testing::Values(1, 2, 3),
                         [](const auto& test) { return "demo" + std::to_string(test.param); });

}  // namespace
