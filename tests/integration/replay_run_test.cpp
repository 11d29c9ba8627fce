// Replays through korvane-tool run: a recorded game, its hash lines, and a
// verification that plays it back headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/replay_fixture.h"
#include "tests/integration/tool_root.h"
#include "tools/file_bytes.h"
#include "tools/run/replay_session.h"

namespace fs = std::filesystem;

namespace {

// The fixture gives each test a `ToolRoot` filled with the built content and drives korvane-tool
// from it. Scripts, replays and hash files pass between the steps as files: the tool gets their
// names relative to that folder, and the tests open the same files through `root_`. The usual path
// is to record with `--record` and `--hash`, alter the replay or its hash lines, then run
// `--verify` and check both the exit status and the printed verdict. In these tests 0 means a
// match, 1 a verification that failed, and 2 a run that was refused.
class ReplayRun : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs the tool on
    // half-copied content.
    void SetUp() override { ASSERT_TRUE(root_.CopyBuiltContent()); }
    // Puts the `run` subcommand in front of the arguments, so another subcommand has to go through
    // `root_.Tool` directly.
    int Tool(const std::string& args, std::string* output = nullptr) {
        return root_.Tool("run --root . " + args, output);
    }
    std::vector<std::string> Lines(const fs::path& file) { return itest::ReadLines(file); }
    // Replaces whatever the file held. The stream closes on return, so the lines are on disk
    // before the next tool run reads them.
    void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
        std::ofstream out(file);
        for (const auto& line : lines) out << line << "\n";
    }

    itest::ToolRoot root_{"replay"};
};

TEST_F(ReplayRun, ARecordingCutMidStageVerifiesAndAChangedLineFailsAtItsFrame) {
    // The temporary stream is destroyed at the end of this statement, which flushes the script
    // before the tool opens it. Ranges may overlap: Z stays held while UP and LEFT are pressed
    // from 250 to 300.
    std::ofstream(root_ / "in.txt") << "0-600 Z\n250-300 UP LEFT\n300-340 X\n330-350 C\n360-420 RIGHT DOWN LCTRL\n";
    std::string out;
    ASSERT_EQ(Tool("--unpaced --new-game 0,0,1 --input in.txt --frames 450 --record r.rep --hash", &out), 0) << out;
    ASSERT_TRUE(fs::exists(root_ / "r.rep")) << out;
    // The hash file takes the replay's full name plus `.hash`, and `--verify` finds it by the same
    // rule.
    const std::vector<std::string> lines = Lines(root_ / "r.rep.hash");
    // Past the card and the loading, the stage runs a few hundred frames.
    ASSERT_GT(lines.size(), 100u) << out;
    // `--frames 450` counts the whole run, while hash lines exist for stage frames only, so there
    // must be fewer of them.
    ASSERT_LT(lines.size(), 450u);
    // `rfind` with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(lines[0].rfind("hash 1 0 ", 0), 0u) << lines[0];
    EXPECT_NE(out.find("run: recorded 1 stage(s), " + std::to_string(lines.size()) + " frames"), std::string::npos)
        << out;

    ASSERT_EQ(Tool("--verify r.rep", &out), 0) << out;
    EXPECT_NE(out.find("verify: " + std::to_string(lines.size()) + " frames match"), std::string::npos) << out;

    // One state changed, at the stage's frame 77.
    std::vector<std::string> changed = lines;
    // Frames count from 0 with one line each, so index 77 is frame 77; the check above for more
    // than 100 lines keeps the index valid. The space after 77 rules out a longer number such as
    // 770.
    ASSERT_EQ(changed[77].rfind("hash 1 77 ", 0), 0u);
    // A reference, so the edit lands in `changed` while `lines` stays intact for the next case. A
    // '0' turns into '1' and any other character into '0', so the line always differs from the
    // recorded one.
    char& last = changed[77].back();
    last = last == '0' ? '1' : '0';
    WriteLines(root_ / "r.rep.hash", changed);
    EXPECT_EQ(Tool("--verify r.rep", &out), 1) << out;
    EXPECT_NE(out.find("verify: stage 1 frame 77 differs"), std::string::npos) << out;

    // A recorded line the replay holds no input for: playback stops at the
    // end of the recording, and the line is missing.
    changed = lines;
    // The first two arguments are the stage and the frame, so this line claims a stage 2 frame 0
    // that was never played.
    changed.push_back(tools::run::FormatHashLine(2, 0, 0, 0, 0, 0, 0, 3, 3));
    WriteLines(root_ / "r.rep.hash", changed);
    EXPECT_EQ(Tool("--verify r.rep", &out), 1) << out;
    EXPECT_NE(out.find("verify: stage 2 frame 0 is missing: the replay holds no input for it, after " +
                       std::to_string(lines.size()) + " matching frames"),
              std::string::npos)
        << out;

    // With no recorded lines there is nothing to compare, which is reported as 2, apart from the 1
    // of a real difference.
    fs::remove(root_ / "r.rep.hash");
    EXPECT_EQ(Tool("--verify r.rep", &out), 2) << out;
}

// A game recorded from stage 1 into stage 2, with stage 1 taken out: its
// playback starts at stage 2 from the recorded score, and every line of
// stage 2 verifies, the high score included.
TEST_F(ReplayRun, AReplayThatStartsAtStageTwoVerifies) {
    const std::string script = std::string(KORVANE_SOURCE_DIR) + "/tests/fixtures/playthrough/stage01a.txt";
    std::string out;
    ASSERT_EQ(
        Tool("--unpaced --no-draw --new-game 0,0,1 --input '" + script + "' --until-cleared --record r.rep --hash",
             &out),
        0)
        << out;
    std::vector<uint8_t> file;
    ASSERT_TRUE(tools::ReadFileBytes((root_ / "r.rep").string(), &file));
    // "REP ", then the stage chunks: drop the first (stage 1).
    auto chunkEnd = [&](size_t at) { return at + 8 + fixtures::Get32(file, at + 4); };
    // A chunk is a four-byte tag, a 32-bit size and that many bytes of data, so its end is its
    // start + 8 + size: a size of 100 at offset 0 gives 108. The end of the leading chunk is where
    // stage 1 begins.
    const size_t stage1 = chunkEnd(0);
    ASSERT_EQ(std::string(file.begin() + stage1, file.begin() + stage1 + 4), "REPS");
    // Both iterators are computed before `erase` moves anything, so `chunkEnd` still reads stage
    // 1's own size. Afterwards the same offset holds stage 2's chunk.
    file.erase(file.begin() + stage1, file.begin() + chunkEnd(stage1));
    ASSERT_TRUE(tools::WriteFileBytes((root_ / "two.rep").string(), file));
    std::vector<std::string> lines;
    // Stage 1's lines have to go along with its chunk, because the verifier compares in order and
    // would fail at the first of them.
    for (const std::string& line : Lines(root_ / "r.rep.hash"))
        if (line.rfind("hash 2 ", 0) == 0) lines.push_back(line);
    ASSERT_FALSE(lines.empty()) << out;
    // If stage 2 began with a score of 0, the test could not tell a restored score from a fresh
    // start.
    ASSERT_EQ(lines[0].find("score=0 "), std::string::npos) << "stage 2 starts from what stage 1 scored";
    WriteLines(root_ / "two.rep.hash", lines);
    EXPECT_EQ(Tool("--verify two.rep --no-draw", &out), 0) << out;
    EXPECT_NE(out.find("verify: " + std::to_string(lines.size()) + " frames match"), std::string::npos) << out;
}

// The hash lines of a run's output, in order.
std::vector<std::string> HashLines(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        // A last line without a newline ends at the end of the text; `at` then becomes size + 1
        // and the loop stops.
        if (end == std::string::npos) end = out.size();
        if (out.compare(at, 5, "hash ") == 0) lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST_F(ReplayRun, AReplayTurnedIntoAStageClockedScriptPlaysTheSameGameDrawnOrNot) {
    // Recorded from a script that counts polls, so its stage frames sit
    // wherever the loading put them.
    std::ofstream(root_ / "in.txt") << "0-700 Z\n260-320 UP RIGHT\n330-420 X\n430-470 DOWN LEFT\n480 C\n";
    std::string out;
    ASSERT_EQ(Tool("--unpaced --new-game 1,1,1 --input in.txt --frames 700 --record r.rep --hash", &out), 0) << out;
    const std::vector<std::string> recorded = Lines(root_ / "r.rep.hash");
    ASSERT_GT(recorded.size(), 100u) << out;

    // Calls `root_.Tool` because the fixture's helper would put `run` in front of the `replay`
    // subcommand.
    ASSERT_EQ(root_.Tool("replay script r.rep script.txt", &out), 0) << out;
    const std::vector<std::string> script = Lines(root_ / "script.txt");
    // Fatal, since the next two checks index up to `script[2]`.
    ASSERT_GE(script.size(), 3u);
    EXPECT_EQ(script[1], "# korvane-tool run --unpaced --new-game 1,1,1 --input THIS --hash");
    EXPECT_EQ(script[2], "clock stage");

    // Drawn or not, however the loading goes, the stage frames get the
    // recorded input and the same states.
    for (const char* draw : {"", "--no-draw "}) {
        SCOPED_TRACE(draw);
        // `--stage-frames` ends the run after as many stage frames as were recorded. Without
        // `--record` the hash lines are read from the output instead of a file.
        ASSERT_EQ(Tool(std::string(draw) + "--unpaced --new-game 1,1,1 --input script.txt --hash --stage-frames " +
                           std::to_string(recorded.size()),
                       &out),
                  0)
            << out;
        // Comparing whole vectors also catches a missing, extra or reordered line.
        EXPECT_EQ(HashLines(out), recorded);
    }
}

TEST_F(ReplayRun, ReplayOptionsThatCannotWorkAreRefusedBeforeTheGameRuns) {
    std::ofstream(root_ / "junk.rep") << "not a replay";
    // A hash file is supplied so that the refusal of `junk.rep` comes from the replay itself; a
    // missing hash file would give 2 as well.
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
    // All the cases share one root, so a single one that got as far as writing its saves would
    // show here.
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
    // The arguments that vary are the stage, the frame, the state and the input; the cases below
    // change one or more of them against these three lines.
    const std::vector<std::string> recorded = {FormatHashLine(1, 0, 1, 0x80, 0, 0, 0, 3, 3),
                                               FormatHashLine(1, 1, 2, 0x81, 0, 0, 0, 3, 3),
                                               FormatHashLine(1, 2, 3, 0x00, 0, 0, 0, 3, 3)};
    // How the playback finishes after its lines. `kNone` makes no call of its own, because in
    // those cases the lines alone settle the verdict.
    enum End { kNone, kReplayEnded, kStopped, kInputEnded };
    const struct {
        const char* what;
        std::vector<std::string> played;
        End end;
        // A replay that ends early still counts as matched if its lines agreed, whereas a stopped
        // playback or input that ran out leaves the next recorded line missing and fails.
        bool matched;
        const char* report;
    } cases[] = {
        {"every line", recorded, kNone, true, "verify: 3 frames match"},
        {"every line, then more",
         {recorded[0], recorded[1], recorded[2], FormatHashLine(1, 3, 4, 0, 0, 0, 0, 3, 3)},
         kNone,
         true,
         "verify: 3 frames match"},
        {"a state differs",
         {recorded[0], FormatHashLine(1, 1, 9, 0x81, 0, 0, 0, 3, 3)},
         kNone,
         false,
         "verify: stage 1 frame 1 differs"},
        {"an input differs",
         {FormatHashLine(1, 0, 1, 0x00, 0, 0, 0, 3, 3)},
         kNone,
         false,
         "verify: stage 1 frame 0 differs"},
        {"another stage",
         {recorded[0], FormatHashLine(2, 0, 2, 0x81, 0, 0, 0, 3, 3)},
         kNone,
         false,
         "verify: stage 1 frame 1 differs"},
        {"the replay ends first",
         {recorded[0]},
         kReplayEnded,
         true,
         "verify: 1 frames match; the replay ended there, 2 recorded frames from stage 1 frame 1 on"},
        {"the playback stops first", {recorded[0], recorded[1]}, kStopped, false, "verify: stage 1 frame 2 is missing"},
        {"the replay's input runs out first",
         {recorded[0]},
         kInputEnded,
         false,
         "verify: stage 1 frame 1 is missing: the replay holds no input for it, after 1 matching frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tools::run::HashVerifier v(recorded);
        for (const auto& line : c.played) v.Check(line);
        if (c.end == kReplayEnded) v.PlaybackEnded();
        if (c.end == kStopped) v.PlaybackStopped();
        if (c.end == kInputEnded) v.InputEnded();
        v.PlaybackStopped();  // the run's end changes nothing once it is decided
        EXPECT_TRUE(v.IsDone());
        EXPECT_EQ(v.Matched(), c.matched);
        // Only the start of the report is compared, so it may go on with details after the
        // expected text.
        EXPECT_EQ(v.GetReport().rfind(c.report, 0), 0u) << v.GetReport();
    }
    // An empty recording matches at once, with no `Check` and no end call.
    tools::run::HashVerifier none({});
    EXPECT_TRUE(none.Matched()) << "nothing recorded, nothing to differ";
}

}  // namespace
