// korvane-tool content check over the built content with one fault put into
// it at a time: each entry the game fetches by name and does not find, each
// name a stage file, a model or a demonstration gives that no archive it
// plays with holds, is named with where it comes from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/replay_fixture.h"
#include "tests/integration/tool_root.h"
#include "tools/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// Gives a test its own copy of the built content and the stage sources, with helpers that put a
// fault into it and run the check. The members are public because the case functions are plain
// lambdas that reach the fixture through a reference.
class ContentCheck : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(root_.CopyBuiltContent());
        // A plain recursive copy fails on files that exist already, so a test that calls SetUp
        // again must remove content and src first.
        fs::copy(std::string(KORVANE_SOURCE_DIR) + "/content-src/stages", root_ / "src", fs::copy_options::recursive);
    }
    // The archive unpacked, changed, and packed again in its place.
    void Repack(const std::string& archive, const std::function<void(const fs::path&)>& change) {
        const fs::path dir = root_ / ("unpacked-" + archive);
        // Clears what an earlier case unpacked; otherwise its files would be packed into this
        // archive too.
        fs::remove_all(dir);
        ASSERT_EQ(root_.Tool("pack extract content/" + archive + ".pac " + dir.string()), 0);
        // Runs between unpacking and packing, so whatever the callback removes or writes in the
        // folder is what the new archive holds.
        change(dir);
        ASSERT_EQ(root_.Tool("pack create content/" + archive + ".pac " + dir.string() + " --packed"), 0);
    }
    // stage01a.bstg built again from its source with one line replaced.
    void RebuildStage(const std::string& file, const std::string& from, const std::string& to) {
        const fs::path path = root_ / "src" / file;
        std::string text;
        ASSERT_TRUE(tools::ReadFileText(path.string(), &text));
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        ASSERT_TRUE(tools::WriteFileBytes(path.string(), text.data(), text.size()));
        // Where the check must point: found in the source, so a stage edited
        // for play does not move the expectation.
        changedSource =
            "(src/" + file + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + at, '\n')) + ")";
        // The file changed may be one that stage01a.txt includes, such as stage01/waves.txt, so
        // the stage is always rebuilt from its main source.
        Repack("stage01", [&](const fs::path& dir) {
            ASSERT_EQ(root_.Tool("stage build src/stage01a.txt " + (dir / "stage01a.bstg").string()), 0);
        });
    }
    std::string changedSource;  // "(src/FILE:LINE)" of the last RebuildStage
    // Gives the exit status, 0 for a pass and 1 for a fault found, with the tool's output in out.
    // The sources are passed along so that messages can point to a line in them.
    int Check(const std::string& archive, std::string* out) {
        return root_.Tool("content check content/" + archive + ".pac --sources src", out);
    }

protected:
    itest::ToolRoot root_{"content_check"};
};

// Puts together a replay of a header, one stage and the end chunk, in that order. The two
// arguments are independent, so a case can make the header contradict the stage.
std::vector<uint8_t> Demo(fixtures::ReplayHeaderFields header, fixtures::ReplayStageFields stage) {
    using namespace fixtures;
    return Concat({ReplayChunk("REP ", ReplayHeaderBytes(header)), ReplayChunk("REPS", ReplayStagePayload(stage)),
                   ReplayEndChunk()});
}

// Returns nothing because ASSERT_TRUE can only be used in a void function.
void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(tools::WriteFileBytes(file.string(), bytes));
}

TEST_F(ContentCheck, EachMissingOrDamagedThingIsNamedAndFailsTheCheck) {
    // The lambdas below capture this by reference, so it has to live as long as the cases do.
    const std::vector<uint8_t> frames(4000, 0);
    // One fault, the archive to check after it and the lines the check must print. In a line,
    // "@SOURCE" stands for the place the last RebuildStage changed, so it may be used only by
    // cases that call RebuildStage.
    const struct Case {
        const char* what;
        const char* archive;
        std::function<void(ContentCheck&)> change;
        std::vector<std::string> lines;  // each must appear, after "content/ARCHIVE.pac: "
    } cases[] = {
        {"a stage archive without its NORMAL stage file",
         "stage01",
         [](ContentCheck& t) { t.Repack("stage01", [](const fs::path& d) { fs::remove(d / "stage01a.bstg"); }); },
         {"stage01a.bstg is missing: the game fetches it from this archive"}},
        {"a damaged stage file",
         "stage01",
         [](ContentCheck& t) {
             // The file ends after these four letters, leaving nothing to read as a stage.
             t.Repack("stage01", [](const fs::path& d) { Write(d / "stage01b.bstg", {'B', 'S', 'T', 'G'}); });
         },
         {"stage01b.bstg: bstg: "}},
        {"a misspelt model",
         "stage01",
         [](ContentCheck& t) { t.RebuildStage("stage01a.txt", "model=\"wasp.sab\"", "model=\"sacuer.sab\""); },
         {"stage01a.bstg: model \"sacuer.sab\" (enemy type 1) is in none of stage01.pac, static.pac, common.pac or "
          "game.pac @SOURCE"}},
        {"a path model no archive holds",
         "stage01",
         [](ContentCheck& t) { t.RebuildStage("stage01/waves.txt", "\"path_l.sab\"", "\"path_q.sab\""); },
         {"stage01a.bstg: model \"path_q.sab\" (MovePath at code word ", "@SOURCE"}},
        {"a sound effect no archive holds",
         "stage01",
         [](ContentCheck& t) { t.RebuildStage("stage01/waves.txt", "PlaySound 21", "PlaySound 5"); },
         {"stage01a.bstg: sound effect 5 (se005.wav) (PlaySound at code word ", "@SOURCE"}},
        {"an effect no archive holds",
         "stage01",
         [](ContentCheck& t) { t.RebuildStage("stage01/waves.txt", "PlayEffect 3 0 0 0 1", "PlayEffect 99 0 0 0 1"); },
         {"stage01a.bstg: effect 99 (eff099.sab) (PlayEffect at code word ", "@SOURCE"}},
        {"a model's picture taken out",
         "stage01",
         [](ContentCheck& t) { t.Repack("stage01", [](const fs::path& d) { fs::remove(d / "enemy01.png"); }); },
         {"wasp.sab: texture \"enemy01.png\" (atlas 1) is in none of"}},
        {"the ship's model taken out of game.pac",
         "game",
         [](ContentCheck& t) { t.Repack("game", [](const fs::path& d) { fs::remove(d / "player_01.sab"); }); },
         {"player_01.sab is missing: the game fetches it from this archive"}},
        {"a menu sound taken out of common.pac",
         "common",
         [](ContentCheck& t) { t.Repack("common", [](const fs::path& d) { fs::remove(d / "se001.wav"); }); },
         {"sound effect 1 (se001.wav) is missing: the game plays it from this archive"}},
        {"a demonstration taken out",
         "advertise",
         [](ContentCheck& t) { t.Repack("advertise", [](const fs::path& d) { fs::remove(d / "krv_0003.rep"); }); },
         {"krv_0003.rep is missing: the game fetches it from this archive"}},
        {"a demonstration cut inside its stage",
         "advertise",
         [&](ContentCheck& t) {
             t.Repack("advertise", [&](const fs::path& d) {
                 auto demo = Demo({}, {.stage = 1, .input = frames});
                 // Takes 116 bytes off the end, which reaches back past the end chunk into the
                 // stage itself, so no whole stage is left.
                 demo.resize(demo.size() - 16 - 100);
                 Write(d / "krv_0001.rep", demo);
             });
         },
         {"krv_0001.rep: the demonstration cannot be played: it holds no whole stage"}},
        {"a demonstration whose header says RANKER over a NORMAL stage",
         "advertise",
         [&](ContentCheck& t) {
             t.Repack("advertise", [&](const fs::path& d) {
                 // The stage number is the right one for this file; only the mode in the header
                 // disagrees with the stage, so no other complaint can explain the failure.
                 Write(d / "krv_0002.rep", Demo({.mode = 1}, {.stage = 2, .input = frames}));
             });
         },
         {"krv_0002.rep: the demonstration cannot be played: it has stages whose shot type or mode differ"}},
        {"a demonstration of the wrong stage",
         "advertise",
         [&](ContentCheck& t) {
             t.Repack("advertise",
                      [&](const fs::path& d) { Write(d / "krv_0002.rep", Demo({}, {.stage = 1, .input = frames})); });
         },
         {"krv_0002.rep: the demonstration holds no stage 2, which it shows"}},
        {"a stage archive checked without the game archive beside it",
         "stage01",
         [](ContentCheck&) { fs::remove(fs::path("content") / "game.pac"); },
         {"cannot check what its entries name: game.pac is not beside it nor given with --with"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh copies, so the fault of one cannot show up in the next. The
        // first pass repeats what the framework's own SetUp has just done.
        fs::remove_all(root_ / "content");
        fs::remove_all(root_ / "src");
        SetUp();
        const fs::path here = fs::current_path();
        // A change may use paths relative to the root, as the last case does when it removes
        // game.pac. The working folder belongs to the whole process, so it is put back before the
        // check runs.
        fs::current_path(root_.Path());
        c.change(*this);
        fs::current_path(here);
        std::string out;
        EXPECT_EQ(Check(c.archive, &out), 1) << out;
        // Taken by value because the marker is replaced in place. The 7 is the length of
        // "@SOURCE", which might become "(src/stage01a.txt:12)".
        for (std::string line : c.lines) {
            if (const size_t at = line.find("@SOURCE"); at != std::string::npos) line.replace(at, 7, changedSource);
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        }
        // The first ten characters of the expected line are enough to tie it to its archive, as in
        // "content/stage01.pac: stage01a.b".
        EXPECT_NE(out.find("content/" + std::string(c.archive) + ".pac: " + c.lines[0].substr(0, 10)),
                  std::string::npos)
            << "lines begin with the archive checked\n"
            << out;
    }
}

// The build checks the stage archives side by side, each with the same
// companions beside it: the game reads an archive for one reader at a time,
// so each check reads copies of its own and finds every name.
TEST_F(ContentCheck, ChecksSideBySideFindTheCompanionsTheyShare) {
    // Starts the five checks in the background of one shell and waits for them, so they overlap.
    // Each writes to a file of its own, which keeps their outputs apart.
    std::string command = "cd '" + root_.Path().string() + "' && (";
    for (int s = 1; s <= 5; ++s)
        command += "'" + itest::BinaryDir() + "/korvane-tool' content check content/stage0" + std::to_string(s) +
                   ".pac >out" + std::to_string(s) + ".txt 2>&1 & ";
    command += "wait)";
    // A bare wait gives 0 whatever the jobs returned, so this shows only that the shell ran. The
    // verdict on each check comes from its output below.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int s = 1; s <= 5; ++s) {
        std::string out;
        ASSERT_TRUE(tools::ReadFileText((root_ / ("out" + std::to_string(s) + ".txt")).string(), &out));
        EXPECT_NE(out.find("every one usable"), std::string::npos) << out;
        EXPECT_EQ(out.find("missing"), std::string::npos) << out;
        EXPECT_EQ(out.find("none of"), std::string::npos) << out;
    }
}

// What the build made passes as it is, with the sources' lines at hand.
TEST_F(ContentCheck, TheBuiltContentPasses) {
    // Stages 2 to 4 are left to the test above. Here the exit status counts as well as the text.
    for (const char* archive : {"static", "common", "game", "stage01", "stage05", "advertise", "ending"}) {
        std::string out;
        EXPECT_EQ(Check(archive, &out), 0) << out;
        EXPECT_NE(out.find("every one usable"), std::string::npos) << out;
        EXPECT_EQ(out.find("missing"), std::string::npos) << out;
    }
}

}  // namespace
