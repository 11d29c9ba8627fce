// Replays through korvane-tool run: a recorded game, its hash lines, and a
// verification that plays it back headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/integration/tool_root.h"
#include "tools/run/replay_session.h"

namespace fs = std::filesystem;

namespace {

class ReplayRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.CopyBuiltContent()); }
    int Tool(const std::string& args, std::string* output = nullptr) {
        return root_.Tool("run --root . " + args, output);
    }
    std::vector<std::string> Lines(const fs::path& file) { return itest::ReadLines(file); }
    void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
        std::ofstream out(file);
        for (const auto& line : lines) out << line << "\n";
    }

    itest::ToolRoot root_{"replay"};
};

TEST_F(ReplayRun, ARecordingCutMidStageVerifiesAndAChangedLineFailsAtItsFrame) {
    std::ofstream(root_ / "in.txt") << "0-600 Z\n250-300 UP LEFT\n300-340 X\n330-350 C\n360-420 RIGHT DOWN LCTRL\n";
    std::string out;
    ASSERT_EQ(Tool("--unpaced --new-game 0,0,1 --input in.txt --frames 450 --record r.rep --hash", &out), 0) << out;
    ASSERT_TRUE(fs::exists(root_ / "r.rep")) << out;
    const std::vector<std::string> lines = Lines(root_ / "r.rep.hash");
    // Past the card and the loading, the stage runs a few hundred frames.
    ASSERT_GT(lines.size(), 100u) << out;
    ASSERT_LT(lines.size(), 450u);
    EXPECT_EQ(lines[0].rfind("hash 1 0 ", 0), 0u) << lines[0];
    EXPECT_NE(out.find("run: recorded 1 stage(s), " + std::to_string(lines.size()) + " frames"), std::string::npos)
        << out;

    ASSERT_EQ(Tool("--verify r.rep", &out), 0) << out;
    EXPECT_NE(out.find("verify: " + std::to_string(lines.size()) + " frames match"), std::string::npos) << out;

    // One state changed, at the stage's frame 77.
    std::vector<std::string> changed = lines;
    ASSERT_EQ(changed[77].rfind("hash 1 77 ", 0), 0u);
    char& last = changed[77].back();
    last = last == '0' ? '1' : '0';
    WriteLines(root_ / "r.rep.hash", changed);
    EXPECT_EQ(Tool("--verify r.rep", &out), 1) << out;
    EXPECT_NE(out.find("verify: stage 1 frame 77 differs"), std::string::npos) << out;

    // A recorded line the playback does not make: the stage goes on past its
    // recording with no input, and its next frame is what differs.
    changed = lines;
    changed.push_back(tools::run::FormatHashLine(2, 0, 0, 0, 0, 0, 0, 3, 3));
    WriteLines(root_ / "r.rep.hash", changed);
    EXPECT_EQ(Tool("--verify r.rep", &out), 1) << out;
    EXPECT_NE(out.find("verify: stage 2 frame 0 differs"), std::string::npos) << out;

    fs::remove(root_ / "r.rep.hash");
    EXPECT_EQ(Tool("--verify r.rep", &out), 2) << out;
}

TEST_F(ReplayRun, ReplayOptionsThatCannotWorkAreRefusedBeforeTheGameRuns) {
    std::ofstream(root_ / "junk.rep") << "not a replay";
    std::ofstream(root_ / "junk.rep.hash") << "hash 1 0 0000000000000000 input=00 enemies=0\n";
    const struct {
        const char* args;
        int status;
    } cases[] = {
        {"--verify r.rep --new-game 0,0,1", 2},
        {"--verify r.rep --replay r.rep", 2},
        {"--verify r.rep --record x.rep", 2},
        {"--verify r.rep --window", 2},
        {"--replay r.rep --new-game 0,0,1", 2},
        {"--replay r.rep --record x.rep", 2},
        {"--record", 2},
        {"--verify junk.rep", 2},
        {"--replay junk.rep --frames 5", 2},
        {"--verify missing.rep", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(Tool(c.args), c.status) << c.args;
    EXPECT_FALSE(fs::exists(root_ / "save")) << "no game ran";
}

TEST_F(ReplayRun, ARunWithoutANormalGameRecordsNothingAndSaysSo) {
    std::string out;
    EXPECT_EQ(Tool("--frames 5 --record r.rep", &out), 1);
    EXPECT_FALSE(fs::exists(root_ / "r.rep"));
    EXPECT_NE(out.find("no normal game was played"), std::string::npos) << out;
}

// The verdicts of a verification, from the lines a playback produces.
TEST(HashVerifier, ComparesInOrderAndTellsTheEndFromAMissingFrame) {
    using tools::run::FormatHashLine;
    const std::vector<std::string> recorded = {FormatHashLine(1, 0, 1, 0x80, 0, 0, 0, 3, 3), FormatHashLine(1, 1, 2, 0x81, 0, 0, 0, 3, 3),
                                               FormatHashLine(1, 2, 3, 0x00, 0, 0, 0, 3, 3)};
    enum End { kNone, kReplayEnded, kStopped };
    const struct {
        const char* what;
        std::vector<std::string> played;
        End end;
        bool matched;
        const char* report;
    } cases[] = {
        {"every line", recorded, kNone, true, "verify: 3 frames match"},
        {"every line, then more", {recorded[0], recorded[1], recorded[2], FormatHashLine(1, 3, 4, 0, 0, 0, 0, 3, 3)}, kNone, true,
         "verify: 3 frames match"},
        {"a state differs", {recorded[0], FormatHashLine(1, 1, 9, 0x81, 0, 0, 0, 3, 3)}, kNone, false,
         "verify: stage 1 frame 1 differs"},
        {"an input differs", {FormatHashLine(1, 0, 1, 0x00, 0, 0, 0, 3, 3)}, kNone, false, "verify: stage 1 frame 0 differs"},
        {"another stage", {recorded[0], FormatHashLine(2, 0, 2, 0x81, 0, 0, 0, 3, 3)}, kNone, false,
         "verify: stage 1 frame 1 differs"},
        {"the replay ends first", {recorded[0]}, kReplayEnded, true,
         "verify: 1 frames match; the replay ended there, 2 recorded frames from stage 1 frame 1 on"},
        {"the playback stops first", {recorded[0], recorded[1]}, kStopped, false,
         "verify: stage 1 frame 2 is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tools::run::HashVerifier v(recorded);
        for (const auto& line : c.played) v.Check(line);
        if (c.end == kReplayEnded) v.PlaybackEnded();
        if (c.end == kStopped) v.PlaybackStopped();
        v.PlaybackStopped();  // the run's end changes nothing once it is decided
        EXPECT_TRUE(v.IsDone());
        EXPECT_EQ(v.Matched(), c.matched);
        EXPECT_EQ(v.GetReport().rfind(c.report, 0), 0u) << v.GetReport();
    }
    tools::run::HashVerifier none({});
    EXPECT_TRUE(none.Matched()) << "nothing recorded, nothing to differ";
}

}  // namespace
