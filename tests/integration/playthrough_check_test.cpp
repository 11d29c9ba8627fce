// scripts/check-playthroughs when a change breaks a play-through: it ends
// soon, says what happened and how to mend it, and never waits on the end
// screens.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/integration/tool_root.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = KORVANE_SOURCE_DIR;
const fs::path kFixtures = kSource / "tests" / "fixtures" / "playthrough";

// Runs the check on one script of `folder`; its exit status and what it said.
int Check(const fs::path& folder, const std::string& name, std::string* output) {
    // `2>&1` folds the error stream into the pipe, so a message is found whichever stream it was
    // written to.
    const std::string command = "bash " + (kSource / "scripts" / "check-playthroughs").string() + " " +
                                itest::BinaryDir() + "/korvane-tool --scripts " + folder.string() + " " + name +
                                " 2>&1";
    output->clear();
    FILE* pipe = popen(command.c_str(), "r");
    // -1 is no exit status a process can give, so a shell that could not be started is never taken
    // for a check that failed with 1.
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output->append(buffer.data(), n);
    // The pipe has been read to its end by now, so the child was never held up on a full pipe;
    // pclose then waits for it and hands back its wait status.
    const int status = pclose(pipe);
    // An end by signal also gives -1, so a crash does not pass for an ordinary failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The line comes back without its newline, and empty when the file is missing or empty.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(PlaythroughCheck, ABrokenPlayThroughSaysWhatHappenedAndHowToMendIt) {
    const std::string script = "# stage 1, NORMAL, S-SHOT: --new-game 0,0,1\nclock stage\n";
    const std::string golden = FirstLine(kFixtures / "stage01a.golden");
    // Stops the test when the fixture could not be read: back() below needs a line that is not
    // empty.
    ASSERT_EQ(golden.rfind("hash 1 ", 0), 0u) << golden;
    std::string otherGolden = golden;
    // Changes just the last character, and always to another one: a line ending in `bombs=3` would
    // end in `bombs=0`, one ending in 0 would end in 1.
    otherGolden.back() = otherGolden.back() == '0' ? '1' : '0';
    // The whole fixture script, used as it is by the two cases where only the golden line is at
    // odds with the run.
    const std::string stage01a = [] {
        std::ifstream in(kFixtures / "stage01a.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // In the second case the golden line stands at frame 100 and the run has to give up at 700, a
    // margin of 600 stage frames.
    const struct {
        const char* what;
        std::string script;
        std::string golden;
        std::vector<std::string> said;
    } cases[] = {
        {"the ship loses its last life: the run ends there, naming the stage frame",
         script,
         golden,
         {"the ship lost its last life at stage frame ", "the script no longer clears the stage",
          "scripts/make-playthrough", "tests/fixtures/playthrough/README.md"}},
        {"a stage far longer than its golden line: the run ends at the line and a margin",
         stage01a,
         "hash 1 100 0000000000000000 input=00 enemies=0 gems=0 score=0 lives=3 bombs=3",
         {"stage 1 was not cleared within 700 stage frames (its golden line is at frame 100)",
          "scripts/make-playthrough", "KORVANE_UPDATE_GOLDEN=1"}},
        {"a last line that differs: both lines and how to accept a meant change",
         stage01a,
         otherGolden,
         {"the last line of stage 1 differs from check.golden", "played: " + golden, "golden: " + otherGolden,
          "KORVANE_UPDATE_GOLDEN=1 scripts/check-playthroughs", "tests/fixtures/playthrough/README.md"}},
    };
    itest::ToolRoot folder("playthrough-check");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the files of the one before. The unnamed streams close at the end
        // of their statements, so both files are complete before the check reads them.
        std::ofstream(folder / "check.txt") << c.script;
        std::ofstream(folder / "check.golden") << c.golden << "\n";
        std::string out;
        // Not an ASSERT, so with a wrong status the messages and the golden file are still looked
        // at.
        EXPECT_EQ(Check(folder.Path(), "check", &out), 1) << out;
        for (const std::string& words : c.said) EXPECT_NE(out.find(words), std::string::npos) << words << "\n" << out;
        EXPECT_EQ(FirstLine(folder / "check.golden"), c.golden) << "a failing check writes no golden line";
    }
}

}  // namespace
