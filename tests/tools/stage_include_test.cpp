// include "FILE" in stage sources: files read from memory, so each case
// shows the files it builds from.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/stage_data.h"
#include "tests/fixtures/stage_fixtures.h"
#include "tools/stage/stage_assembler.h"

namespace {

using Files = std::map<std::string, std::string>;

// Wraps a map as the callback the assembler reads files through. The lambda holds the map by
// reference, so the map must outlive the callback; a map that is a member of a table row or a
// constant does. The lookup is by exact string, so a case passes only if the assembler asks for
// the resolved path: "../common/c.txt" included from stages/parts/b.txt has to arrive here as
// "stages/common/c.txt".
tools::ReadStageSource Reader(const Files& files) {
    return [&files](const std::string& path, std::string* text) {
        const auto it = files.find(path);
        // A path not in the map counts as an unreadable file, and the output text is left
        // untouched.
        if (it == files.end()) return false;
        *text = it->second;
        return true;
    };
}

// Shared waves of two modes: the tables of enemies, spawns and groups, the
// code and the timeline, over bullet rows each mode gives itself.
const Files kModes = {
    {"stages/normal.txt",
     "[bullets]\nshot type=1 speed=2\n[patterns]\naimed bullet=shot aim=2\ninclude \"shared/waves.txt\"\n"},
    {"stages/ranker.txt",
     "[bullets]\nshot type=1 speed=3\n[patterns]\naimed bullet=shot aim=2 volleys=2\ninclude \"shared/waves.txt\"\n"},
    {"stages/shared/waves.txt",
     "[enemies]\ndrone hp=10 model=\"drone.sab\"\n[spawns]\ns_drone type=drone main=fly death=gone\n"
     "[groups]\ngroup pair\n  member spawn=s_drone x=-32\n  member frame=20 spawn=s_drone x=32\n"
     "include \"code.txt\"\n"
     "[timeline]\nset 60\n  StartGroup pair\n"},
    {"stages/shared/code.txt", "[code]\n  Wait 3\nfly:\n  Bullet aimed 0\n  Wait 30\ngone:\n  End\n"},
};

// Each build against the same source written out in one file: the lines of
// an included file stand where its include stands.
struct Build {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in its table.
    const char* what;
    Files files;
    // The key in files where assembly starts; the other entries are reached only through include
    // lines.
    const char* top;
    const char* flat;
};

// One row copies kModes, so kModes has to stay defined above this table: globals of one file are
// initialised in the order they are defined. In eightLevelsDeep the top file 0.txt counts as level
// 0 and 8.txt as level 8, the deepest nesting accepted; nineLevelsDeep among the refusals takes
// the step beyond. Including step.txt twice is fine because it defines no label or row name that
// could clash with itself.
const Build kBuilds[] = {
    {"nestedIncludesJoinInPlace",
     {{"a.txt", "[code]\nWait 1\ninclude \"b.txt\"\nWait 4\n"},
      {"b.txt", "Wait 2\ninclude \"c.txt\"\n"},
      {"c.txt", "Wait 3\n"}},
     "a.txt",
     "[code]\nWait 1\nWait 2\nWait 3\nWait 4\n"},
    {"aSectionOpenedInAnIncludeStaysOpenAfterIt",
     {{"a.txt", "[bullets]\nb\ninclude \"b.txt\"\nWait 2\n"}, {"b.txt", "[code]\nWait 1\n"}},
     "a.txt",
     "[bullets]\nb\n[code]\nWait 1\nWait 2\n"},
    {"rowsOfOneTableFromTwoFilesAreNumberedInOrder",
     {{"a.txt", "[bullets]\nfirst type=1\ninclude \"b.txt\"\nthird type=3\n[patterns]\np bullet=third\n"},
      {"b.txt", "second type=2\n"}},
     "a.txt",
     "[bullets]\nfirst type=1\nsecond type=2\nthird type=3\n[patterns]\np bullet=third\n"},
    {"pathsAreRelativeToTheIncludingFile",
     {{"stages/a.txt", "include \"parts/b.txt\"\n"},
      {"stages/parts/b.txt", "include \"../common/c.txt\"\n"},
      {"stages/common/c.txt", "[code]\nEnd\n"}},
     "stages/a.txt",
     "[code]\nEnd\n"},
    {"aFileWithoutNamesMayBeIncludedTwice",
     {{"a.txt", "[code]\ninclude \"step.txt\"\ninclude \"step.txt\"\n"}, {"step.txt", "Wait 5\n"}},
     "a.txt",
     "[code]\nWait 5\nWait 5\n"},
    {"eightLevelsDeep",
     {{"0.txt", "[code]\ninclude \"1.txt\"\n"},
      {"1.txt", "include \"2.txt\"\n"},
      {"2.txt", "include \"3.txt\"\n"},
      {"3.txt", "include \"4.txt\"\n"},
      {"4.txt", "include \"5.txt\"\n"},
      {"5.txt", "include \"6.txt\"\n"},
      {"6.txt", "include \"7.txt\"\n"},
      {"7.txt", "include \"8.txt\"\n"},
      {"8.txt", "End\n"}},
     "0.txt",
     "[code]\nEnd\n"},
    {"aLabelInASharedFileServesTheModeThatIncludesIt", kModes, "stages/ranker.txt",
     "[bullets]\nshot type=1 speed=3\n[patterns]\naimed bullet=shot aim=2 volleys=2\n"
     "[enemies]\ndrone hp=10 model=\"drone.sab\"\n[spawns]\ns_drone type=drone main=fly death=gone\n"
     "[groups]\ngroup pair\nmember spawn=s_drone x=-32\nmember frame=20 spawn=s_drone x=32\n"
     "[code]\nWait 3\nfly:\nBullet aimed 0\nWait 30\ngone:\nEnd\n[timeline]\nset 60\nStartGroup pair\n"},
};

// The plain TEST cases further down use the same suite name with another base class. They don't
// collide, because the parameterised cases run as Table/StageInclude.
class StageInclude : public ::testing::TestWithParam<Build> {};

// The flat text goes through the assembler without any include, and the results are compared byte
// by byte. File names, line positions and indentation therefore must leave no trace in the output.
TEST_P(StageInclude, BuildsWhatTheFlatSourceBuilds) {
    const Build& b = GetParam();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::AssembleStageFile(b.top, Reader(b.files), &bytes, &error)) << error;
    EXPECT_EQ(bytes, fixtures::AssembleStageOrFail(b.flat));
}

// gtest calls the lambda for each row to name its case, giving for example
// Table/StageInclude.BuildsWhatTheFlatSourceBuilds/eightLevelsDeep instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Table, StageInclude, ::testing::ValuesIn(kBuilds),
                         [](const auto& test) { return std::string(test.param.what); });

struct Refusal {
    const char* what;
    Files files;
    const char* error;  // the whole error text, its file and line first
};

// A message gives the file that holds the faulty line and the line's number within that file, not
// within the joined text. In labelInTwoFiles the second label is reported at a.txt:3, although
// three lines of b.txt were joined in before it. Paths appear resolved: "./a.txt" is recognised as
// a.txt, which is how the cycle is found. An empty group is reported at its own header, a.txt:2,
// even though it is the [code] line in b.txt that ends it.
const Refusal kRefusals[] = {
    {"missingFile",
     {{"a.txt", "[code]\nEnd\ninclude \"gone.txt\"\n"}},
     "a.txt:3: cannot read the included file gone.txt"},
    {"missingFileInAFolder",
     {{"a.txt", "include \"parts/b.txt\"\n"}, {"parts/b.txt", "\n\ninclude \"../waves/c.txt\"\n"}},
     "parts/b.txt:3: cannot read the included file waves/c.txt"},
    {"fileIncludesItself", {{"a.txt", "# a loop\ninclude \"a.txt\"\n"}}, "a.txt:2: include cycle: a.txt -> a.txt"},
    {"cycleThroughTwoFiles",
     {{"a.txt", "include \"b.txt\"\n"}, {"b.txt", "[code]\nEnd\ninclude \"./a.txt\"\n"}},
     "b.txt:3: include cycle: a.txt -> b.txt -> a.txt"},
    {"nineLevelsDeep",
     {{"a.txt", "include \"1.txt\"\n"},
      {"1.txt", "include \"2.txt\"\n"},
      {"2.txt", "include \"3.txt\"\n"},
      {"3.txt", "include \"4.txt\"\n"},
      {"4.txt", "include \"5.txt\"\n"},
      {"5.txt", "include \"6.txt\"\n"},
      {"6.txt", "include \"7.txt\"\n"},
      {"7.txt", "include \"8.txt\"\n"},
      {"8.txt", "include \"9.txt\"\n"},
      {"9.txt", "[code]\nEnd\n"}},
     "8.txt:1: includes nest more than 8 levels deep: "
     "a.txt -> 1.txt -> 2.txt -> 3.txt -> 4.txt -> 5.txt -> 6.txt -> 7.txt -> 8.txt -> 9.txt"},
    {"rowNameInTwoFiles",
     {{"a.txt", "[bullets]\nshot\ninclude \"b.txt\"\n"}, {"b.txt", "[bullets]\nother\nshot type=2\n"}},
     "b.txt:3: name 'shot' used twice (first at a.txt:2)"},
    {"groupNameInTwoFiles",
     {{"a.txt",
       "[enemies]\ne\n[spawns]\ns type=e main=0 death=0\n[groups]\ngroup g\nmember spawn=s\n"
       "include \"b.txt\"\n[code]\nEnd\n"},
      {"b.txt", "group g\nmember spawn=s\n"}},
     "b.txt:1: name 'g' used twice (first at a.txt:6)"},
    {"labelInTwoFiles",
     {{"a.txt", "include \"b.txt\"\n[code]\nloop: Wait 1\n"}, {"b.txt", "[code]\nloop:\nEnd\n"}},
     "a.txt:3: label 'loop' defined twice (first at b.txt:2)"},
    {"errorInsideAnIncludedFile",
     {{"a.txt", "[code]\ninclude \"b.txt\"\n"}, {"b.txt", "End\n\nWait x\n"}},
     "b.txt:3: 'x' is not an integer"},
    {"unknownNameInAnIncludedFile",
     {{"a.txt", "[bullets]\nb\ninclude \"b.txt\"\n"}, {"b.txt", "[patterns]\np bullet=nothing\n"}},
     "b.txt:2: unknown bullet definition 'nothing'"},
    {"includeWithoutQuotes", {{"a.txt", "include b.txt\n"}}, "a.txt:1: include \"FILE\""},
    {"includeWithMoreText", {{"a.txt", "include \"b.txt\" \"c.txt\"\n"}}, "a.txt:1: include \"FILE\""},
    {"absolutePath",
     {{"a.txt", "include \"/etc/passwd\"\n"}},
     "a.txt:1: include takes a path relative to this file, not '/etc/passwd'"},
    {"emptyGroupClosedByAnotherFile",
     {{"a.txt", "[groups]\ngroup g\ninclude \"b.txt\"\n"}, {"b.txt", "[code]\nEnd\n"}},
     "a.txt:2: group 'g' has no members"},
};

class StageIncludeRefuses : public ::testing::TestWithParam<Refusal> {};

// Each row starts at a.txt, so a new case must name its top file so.
TEST_P(StageIncludeRefuses, NamingFileAndLine) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(tools::AssembleStageFile("a.txt", Reader(GetParam().files), &bytes, &error));
    // The whole text is compared, so a change of wording in the assembler has to be repeated in
    // the table.
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Table, StageIncludeRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(StageInclude, BothModesShareTheWavesAndDifferInTheirOwnRows) {
    std::vector<uint8_t> normal, ranker;
    std::string error;
    std::vector<std::string> read;
    ASSERT_TRUE(tools::AssembleStageFile("stages/normal.txt", Reader(kModes), &normal, &error, &read)) << error;
    // The list follows the order in which the files are reached: the top file, then waves.txt,
    // then the code.txt it includes.
    EXPECT_EQ(read,
              (std::vector<std::string>{"stages/normal.txt", "stages/shared/waves.txt", "stages/shared/code.txt"}))
        << "every file read, for the build's dependencies";
    ASSERT_TRUE(tools::AssembleStageFile("stages/ranker.txt", Reader(kModes), &ranker, &error)) << error;
    // The bytes go through the game's own loader, so the values below are what the game would see
    // and not what the assembler believes it wrote.
    const auto a = game::LoadStageData(fixtures::MakeBinData(normal));
    const auto b = game::LoadStageData(fixtures::MakeBinData(ranker));
    ASSERT_TRUE(a && b);
    // Rows are numbered from 0 in source order, so definition 0 is "shot", which each mode's top
    // file writes with its own speed.
    EXPECT_EQ(a->GetBulletDefinition(0)->speed, 2.0f);
    EXPECT_EQ(b->GetBulletDefinition(0)->speed, 3.0f);
    EXPECT_EQ(b->GetBulletPattern(0)->volleys, 2);
    // The shared label "fly" lands on the same address in both.
    for (const auto& stage : {a, b}) {
        // "Wait 3" takes words 0 and 1, one for the instruction and one for its operand, so the
        // label after it stands at word 2.
        EXPECT_EQ(stage->GetSpawnRecord(0)->mainEntry, 2);
        // This 2 is the instruction's code for Bullet, not the address again: it shows that the
        // entry points at the instruction following the label.
        EXPECT_EQ(*stage->GetCodeWord(2), 2) << "Bullet";
    }
}

// Disassembly works from the loaded stage, where nothing tells which file a row came from, so the
// listing has to be complete in itself. Assembling it again must give the same bytes.
TEST(StageInclude, ADumpOfAnIncludedBuildIsOneFileThatBuildsTheSameBytes) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::AssembleStageFile("stages/normal.txt", Reader(kModes), &bytes, &error)) << error;
    const auto stage = game::LoadStageData(fixtures::MakeBinData(bytes));
    ASSERT_TRUE(stage);
    const std::string listing = tools::DisassembleStage(*stage);
    EXPECT_EQ(listing.find("include"), std::string::npos) << listing;
    EXPECT_EQ(fixtures::AssembleStageOrFail(listing), bytes) << listing;
}

TEST(StageInclude, ATextOfNoFileOrAMissingFileIncludesNothing) {
    std::vector<uint8_t> bytes;
    std::string error;
    // AssembleStage gets bare text with no path, so there is no folder to resolve "b.txt" against,
    // and the message can give only a line number.
    EXPECT_FALSE(tools::AssembleStage("[code]\ninclude \"b.txt\"\n", &bytes, &error));
    EXPECT_EQ(error, "line 2: include needs a source file to be relative to");
    const Files none;
    // No include line is to blame when the top file itself is missing, so this message carries no
    // file and line in front, unlike that of a missing included file.
    EXPECT_FALSE(tools::AssembleStageFile("stages/a.txt", Reader(none), &bytes, &error));
    EXPECT_EQ(error, "cannot read stages/a.txt");
}

}  // namespace
