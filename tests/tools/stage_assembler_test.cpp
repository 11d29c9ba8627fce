/*
 * Assembles stage source text into the binary the game loads and reads it back through the game's
 * own StageData. The FullStage tests share one large source and check each table, the code words,
 * the timeline and the relocation list against expected values. A table of short sources then
 * covers what the assembler must refuse, and a further test takes the values right at the limits.
 * The last large test walks the game's opcode table, so assembler, disassembler and game have to
 * agree on every command.
 */
#include "tools/stage/stage_assembler.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <map>

#include "game/enemy_script_table.h"
#include "game/stage_data.h"
#include "tests/fixtures/stage_fixtures.h"
#include "tools/file_bytes.h"

namespace {

using fixtures::AssembleStageOrFail;
using fixtures::MakeBinData;

// The bytes go through the same loader the game uses. The result can be null when loading fails,
// so callers assert on it before reading anything.
std::shared_ptr<game::StageData> LoadStage(const std::vector<uint8_t>& bytes) {
    return game::LoadStageData(MakeBinData(bytes));
}

// Copies the bit pattern where a cast would convert the value: 2.5f becomes 0x40200000, not 2.
// Code words are integers, so float operands are compared in this form.
uint32_t Bits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// gtest builds a new fixture object for each test, so every test assembles and loads the source
// afresh. The raw bytes are kept next to the loaded stage because the relocation and dump tests
// need the file itself.
class FullStage : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = AssembleStageOrFail(fixtures::kFullStageSource);
        stage = LoadStage(bytes);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the stage
        // without checking it again.
        ASSERT_TRUE(stage);
    }
    std::vector<uint8_t> bytes;
    std::shared_ptr<game::StageData> stage;
};

TEST_F(FullStage, BulletDefinitionsAndPatternsReadBackFieldByField) {
    ASSERT_EQ(stage->GetBulletDefinitionCount(), 2);
    const auto s = *stage->GetBulletDefinition(0);
    EXPECT_EQ(s.type, 2);
    EXPECT_EQ(s.stackCount, 1.0f);
    // These floats are sums of powers of two and so exact in binary, which is why plain equality
    // is enough.
    EXPECT_EQ(s.speed, 3.5f);
    EXPECT_EQ(s.speedPerVolley, 0.5f);
    EXPECT_EQ(s.speedPerStack, 0.25f);
    EXPECT_EQ(s.acceleration, -0.125f);
    EXPECT_EQ(s.accelerationPerVolley, 0.0625f);
    EXPECT_EQ(s.stackAcceleration, 2.0f);
    EXPECT_EQ(stage->GetBulletDefinition(1)->type, 15);
    // Valid indices are 0 and 1. Index 2, equal to the count, must give an empty result and not
    // the memory behind the table.
    EXPECT_FALSE(stage->GetBulletDefinition(2));

    ASSERT_EQ(stage->GetBulletPatternCount(), 2);
    const auto p = *stage->GetBulletPattern(0);
    EXPECT_EQ(p.definition, 1);
    EXPECT_EQ(p.aimMode, 2);
    EXPECT_EQ(p.angle, -16384);
    EXPECT_EQ(p.spread, 5.5f);
    EXPECT_EQ(p.angleStep, 4096);
    EXPECT_EQ(p.rows, 2);
    EXPECT_EQ(p.columns, 16);
    EXPECT_EQ(p.gap, 1);
    EXPECT_EQ(p.volleys, 3);
    EXPECT_EQ(p.interval, 10);
    EXPECT_EQ(p.volleyAimMode, 1);
    EXPECT_EQ(p.volleyAngle, 512);
    EXPECT_EQ(stage->GetBulletPattern(1)->definition, 0);
}

TEST_F(FullStage, EnemyTypesCarryTheirModelNameAndHitShapes) {
    ASSERT_EQ(stage->GetEnemyTypeCount(), 2);
    const auto pop = *stage->GetEnemyType(0);
    EXPECT_EQ(pop.kind, 0);
    EXPECT_FALSE(pop.ground);
    EXPECT_EQ(pop.hitPoints, 100);
    EXPECT_EQ(pop.score, 300);
    EXPECT_EQ(pop.crystals, 3);
    EXPECT_STREQ(pop.modelName, "enemy01");
    EXPECT_EQ(pop.drawLayer, 2);
    EXPECT_EQ(pop.slots[1].node, 1);
    EXPECT_EQ(pop.slots[1].kind, 3);
    EXPECT_EQ(pop.slots[1].radius, 8.5f);
    // A slot the source does not fill reads back as zero, so the shape in slot 1 must not spill
    // into its neighbour.
    EXPECT_EQ(pop.slots[2].kind, 0);

    const auto boss = *stage->GetEnemyType(1);
    EXPECT_EQ(boss.kind, 3);
    EXPECT_TRUE(boss.ground);
    EXPECT_EQ(boss.bulletCancelFrames, 60);
    EXPECT_STREQ(boss.modelName, "boss01");
    EXPECT_EQ(boss.slots[3].node, 5);
    EXPECT_EQ(boss.slots[3].kind, 3);
    EXPECT_EQ(boss.slots[3].radius, 1.5f);
}

TEST_F(FullStage, SpawnsMembersAndGroupsResolveNamesToIndices) {
    ASSERT_EQ(stage->GetSpawnRecordCount(), 2);
    const auto boss = *stage->GetSpawnRecord(1);
    EXPECT_EQ(boss.index, 1);
    EXPECT_EQ(boss.type, 1);
    // Entry points are labels resolved to code word indices, not line numbers. Word 20 is the lone
    // End at the label die, and word 21 starts the boss's main code, as the code test lists them.
    EXPECT_EQ(boss.mainEntry, 21);
    EXPECT_EQ(boss.deathEntry, 20);
    EXPECT_EQ(stage->GetSpawnRecord(0)->mainEntry, 0);
    EXPECT_FALSE(stage->GetSpawnRecord(-1));
    EXPECT_FALSE(stage->GetSpawnRecord(2));

    ASSERT_EQ(stage->GetGroupCount(), 2);
    ASSERT_EQ(stage->GetGroupMemberCount(), 4);
    // All groups share one flat member list, and each holds a start and a count. Group 0 covers
    // members 0 to 2, so group 1 starts at 0 + 3 = 3, and the counts add up to the total of 4.
    EXPECT_EQ(stage->GetGroup(0)->firstMember, 0);
    EXPECT_EQ(stage->GetGroup(0)->memberCount, 3);
    EXPECT_EQ(stage->GetGroup(1)->firstMember, 3);
    EXPECT_EQ(stage->GetGroup(1)->memberCount, 1);
    const auto m = *stage->GetGroupMember(2);
    EXPECT_EQ(m.frameOffset, 10);
    EXPECT_EQ(m.spawn, 0);
    EXPECT_EQ(m.x, 0.5f);
    EXPECT_EQ(m.y, -32.0f);
    EXPECT_EQ(stage->GetGroupMember(3)->spawn, 1);
}

TEST_F(FullStage, CodeEncodesOperandsLabelsCallsAndSubThreads) {
    // Word by word: opcode, then its operands (floats as their bits).
    // clang-format off
    const std::vector<std::pair<int, uint32_t>> expected = {
        {0, 21}, {1, Bits(2.5f)}, {2, 0}, {3, 0},     // pop_main: SetAbsVel 2.5 0 false
        {4, 2}, {5, 0}, {6, 0},                       // Bullet ring 0
        {7, 5}, {8, 10},                              // loop: Wait 10
        {9, 40}, {10, 0}, {11, Bits(-1.0f)},          // AddVar 0 -1
        {12, 43}, {13, 7}, {14, 0},                   // JumpNZ loop 0
        {15, 15}, {17, 0}, {18, 1},                   // MovePath "path01" 0 true
        {19, 6}, {20, 6},                             // End, die: End
        {21, 60}, {22, 38}, {23, 2500},               // SetHitPointJump phase2 2500
        {24, 47}, {25, 1}, {26, 49},                  // CreateSubTask 1 sub
        {27, 7},                                      // DebugOut "boss"
        {29, 44}, {30, 42},                           // Call routine
        {31, 29}, {32, Bits(90.0f)}, {33, 30}, {34, 1},
        {35, 5}, {36, 7},                             // op 5 7
        {37, 6}, {38, 3}, {39, 0}, {40, 1}, {41, 6},  // phase2: CreateEnemy s_pop 1
        {42, 58}, {43, 4}, {44, 0}, {45, Bits(1.5f)}, {46, Bits(-2.0f)}, {47, Bits(0.75f)},
        {48, 6}, {49, 28}, {50, Bits(1.5f)}, {51, 60}, {52, 1}, {53, 6},
    };
    // clang-format on
    ASSERT_EQ(stage->GetCodeSize(), 54);
    // Words 16 and 28 are left out of the list because they hold string offsets, which depend on
    // where the strings are placed; they are read as text below. Labels appear as the index of the
    // word they stand before. The jump back to loop holds 7, where Wait begins, and the jump to
    // phase2 holds 38, although that label is defined later in the source.
    for (const auto& [pc, word] : expected)
        EXPECT_EQ(static_cast<uint32_t>(*stage->GetCodeWord(pc)), word) << "pc " << pc;
    EXPECT_STREQ(stage->GetCodeString(16), "path01");
    EXPECT_STREQ(stage->GetCodeString(28), "boss");
    EXPECT_EQ(*stage->GetCodeFloat(32), 90.0f);
    // The code has words 0 to 53, so one past the end and a negative index both give nothing.
    EXPECT_FALSE(stage->GetCodeWord(54));
    EXPECT_FALSE(stage->GetCodeWord(-1));
}

TEST_F(FullStage, TimelineHoldsSetsInOrderAndEndsWithASentinel) {
    // clang-format off
    const std::vector<int32_t> expected = {
        -1, 0,   1, 0, 6, 60, 7, 12,                        // set 0
        -1, 0,   0,                                         // set 0
        -1, 600, 8, 0 /* string */, 2, 1, 1, 3, 100, 5, 1, 600, 4, 9, 10, 3, 2,
        -1, INT_MAX,                                        // never reached
    };
    // clang-format on
    ASSERT_EQ(stage->GetTimelineSize(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        // Each set opens with -1 and its frame. The first two sets take 8 and 3 words, so the
        // third starts at word 11 and its music name is at 11 + 3 = 14. The offset there depends
        // on the string layout, so the text is compared instead.
        if (i == 14) continue;  // the music name's offset
        EXPECT_EQ(*stage->GetTimelineWord(static_cast<int>(i)), expected[i]) << "word " << i;
    }
    EXPECT_STREQ(stage->GetTimelineString(14), "stage01.ogg");
}

TEST_F(FullStage, EveryStringFieldIsListedForRelocationOnce) {
    // Header word 6 names the relocation chunk; word 2 of it is the count.
    uint32_t reloc, count;
    // Header words are 4 bytes each, so word 6 is at byte 24, and the count at word 2 of the chunk
    // is 8 bytes into it. The listed fields start 16 bytes in. memcpy is used because a byte
    // vector read through a cast pointer would break the aliasing rules.
    std::memcpy(&reloc, bytes.data() + 24, 4);
    std::memcpy(&count, bytes.data() + reloc + 8, 4);
    EXPECT_EQ(count, 5u);  // two model names, MovePath, DebugOut, the music name
    std::vector<uint32_t> fields(count);
    std::memcpy(fields.data(), bytes.data() + reloc + 16, 4 * count);
    const uint32_t code = stage->GetBodyOffset(game::stage_file::kCode) + 16;
    const uint32_t timeline = stage->GetBodyOffset(game::stage_file::kTimeline);
    const uint32_t types = stage->GetBodyOffset(game::stage_file::kEnemyTypes) + 16;
    // The enemy types and the code have 16 bytes before their first entry, while the timeline
    // starts right at its body. An enemy type takes 112 bytes with its model name at byte 40, so
    // the second name is at 112 + 40. Comparing whole vectors also fixes the order of the fields
    // and rules out duplicates.
    EXPECT_EQ(fields,
              (std::vector<uint32_t>{types + 40, types + 112 + 40, code + 4 * 16, code + 4 * 28, timeline + 4 * 14}));
    uint32_t flag;
    std::memcpy(&flag, bytes.data() + 28, 4);
    EXPECT_EQ(flag, 0u);
}

TEST_F(FullStage, DumpBuildsBackToTheSameBytes) {
    // The listing is made from the loaded stage and not from the source, so names and comments
    // written in the source are not available to it. It only has to assemble to the same bytes.
    const std::string listing = tools::DisassembleStage(*stage);
    EXPECT_EQ(AssembleStageOrFail(listing), bytes) << listing;
}

TEST(StageAssembler, MinimalStageSourceBuildsALoadableStage) {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../../content-src/stages/minimal.txt";
    std::string source;
    ASSERT_TRUE(tools::ReadFileText(path.string(), &source)) << path;
    const auto stage = LoadStage(AssembleStageOrFail(source));
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->GetEnemyTypeCount(), 0);
    EXPECT_EQ(stage->GetSpawnRecordCount(), 0);
    EXPECT_EQ(stage->GetGroupCount(), 0);
    EXPECT_EQ(stage->GetCodeSize(), 0);
    // Five words: -1 and frame 0 open the only set, one word follows, and -1 with INT_MAX closes
    // the timeline. Even the smallest stage needs that closing pair.
    ASSERT_EQ(stage->GetTimelineSize(), 5);
    EXPECT_EQ(*stage->GetTimelineWord(0), -1);
    EXPECT_EQ(*stage->GetTimelineWord(1), 0);
    EXPECT_EQ(*stage->GetTimelineWord(3), -1);
    EXPECT_EQ(*stage->GetTimelineWord(4), INT_MAX);
}

// One row of the refusal table. The first field also becomes the gtest test name, so it must be
// unique and made of letters and digits without spaces.
struct Refusal {
    const char* what;
    const char* source;
    const char* message;  // part of the error text
};

class StageAssemblerRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(StageAssemblerRefuses, WhatTheGameCannotRun) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The arithmetic cases sit just past a bound or well beyond it. 257 x 256 is 65792 bullets,
    // over the 65536 allowed. A gap of 2000000000 gives 2000000001 x 3 - 2000000000 = 4000000003.
    // An interval of 1073741825 gives 2147483648, one more than an int holds, and -1073741824
    // gives -2147483650, two below the lowest int.
    EXPECT_FALSE(tools::AssembleStage(GetParam().source, &bytes, &error));
    // Some messages include the line of the pattern even where its bullet is defined further down.
    // The volume of a volley can only be judged once the whole source is read, so the pattern's
    // line has to be remembered until then.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// clang-format off
const Refusal kRefusals[] = {
    {"separator", "[code]\nBasicSeparator\n", "cannot be executed"},
    {"signal", "[code]\nop 49\n", "cannot be executed"},
    {"opcode64", "[code]\nop 64\n", "not below 64"},
    {"negativeOpcode", "[code]\nop -1\n", "not below 64"},
    {"unknownCommand", "[code]\nFly 3\n", "unknown command"},
    {"operandCount", "[code]\nWait\n", "takes 1 operands"},
    {"patternIndex", "[code]\nBullet 0 0\n", "bullet pattern index 0 is out of range"},
    {"spawnIndex", "[enemies]\ne\n[spawns]\ns type=e main=0 death=0\n[code]\nCreateEnemy 1 0\n", "spawn record index 1"},
    {"enemyTypeIndex", "[spawns]\ns type=0 main=0 death=0\n[code]\nEnd\n", "enemy type index 0"},
    {"definitionName", "[patterns]\np bullet=nothing\n", "unknown bullet definition 'nothing'"},
    {"codeAddress", "[code]\nJump 2\n", "code address 2 is outside the code"},
    {"labelAtEnd", "[code]\nJump there\nthere:\n", "at the end of the code"},
    {"unknownLabel", "[code]\nCall nowhere\n", "unknown label"},
    {"memberSpawn", "[groups]\ngroup g\nmember spawn=0\n", "spawn record index 0"},
    {"groupIndex", "[timeline]\nset 0\nStartGroup 0\n", "group index 0"},
    {"killSlot0", "[enemies]\ne\n[spawns]\ns type=e main=0 death=0\n[groups]\ngroup g\nmember spawn=s\n"
                  "[code]\nEnd\n[timeline]\nset 0\nStartCountedGroup g 0\n", "kill slot '0' is not 1..255"},
    {"killSlot256", "[timeline]\nset 0\nWaitKills 256 10\n", "kill slot '256'"},
    {"emptyGroup", "[groups]\ngroup g\n", "group 'g' has no members"},
    {"unsortedMembers", "[enemies]\ne\n[spawns]\ns type=e main=0 death=0\n[groups]\ngroup g\n"
                        "member frame=10 spawn=s\nmember frame=5 spawn=s\n", "in order of frame"},
    {"bulletType16", "[bullets]\nb type=16\n", "bullet type is 0..15"},
    {"bulletTypeNegative", "[bullets]\nb type=-1\n", "bullet type is 0..15"},
    // The generator's bounds, named on the pattern's line.
    {"volleyOfManyRows", "[bullets]\nb stack=1\n[patterns]\np bullet=b rows=257 columns=256\n",
     "line 4: a volley of more than 65536 bullets"},
    {"volleyOfAHugeStack", "[patterns]\np bullet=b rows=1 columns=1\n[bullets]\nb stack=1e9\n",
     "line 2: a volley of more than 65536 bullets"},
    {"volleyOfTheLargestStack", "[bullets]\nb stack=3e38\n[patterns]\np bullet=b rows=1 columns=1\n",
     "a volley of more than 65536"},
    {"positionsPastTheInts", "[bullets]\nb\n[patterns]\np bullet=b rows=3 columns=1 gap=2000000000\n",
     "(gap + columns) x rows - gap is outside the int range"},
    {"fanPastTheInts", "[bullets]\nb\n[patterns]\np bullet=b rows=1 columns=3 step=1100000000\n",
     "(positions - 1) x step is outside the int range"},
    {"intervalPastTheInts", "[bullets]\nb\n[patterns]\np bullet=b interval=1073741825\n",
     "interval x 2 - 2 is outside the int range"},
    {"negativeIntervalPastTheInts", "[bullets]\nb\n[patterns]\np bullet=b interval=-1073741824\n",
     "interval x 2 - 2"},
    {"threadSlot", "[code]\nx: CreateSubTask 4 x\n", "thread slot '4' is not 0..3"},
    {"negativeVariable", "[code]\nSetVar -1 0\n", "variable '-1'"},
    {"unsortedSets", "[timeline]\nset 10\nset 5\n", "sets must be in order of frame"},
    {"sentinelFrame", "[timeline]\nset 2147483647\n", "set frame is 0..2147483646"},
    {"hitShapes", "[enemies]\ne shape=0,1,1 shape=0,1,1 shape=0,1,1 shape=0,1,1 shape=0,1,1\n", "at most four"},
    {"unterminatedString", "[code]\nDebugOut \"oops\n", "unterminated string"},
    {"floatForInt", "[code]\nWait 1.5\n", "not an integer"},
    {"duplicateName", "[bullets]\nb\nb\n", "used twice"},
    {"duplicateLabel", "[code]\na: End\na: End\n", "defined twice"},
    {"unknownKey", "[bullets]\nb speeed=1\n", "unknown key"},
    {"textOutsideSection", "Wait 1\n", "before the first section"},
    {"negativeBulletNodeSlot", "[bullets]\nb\n[patterns]\np bullet=b\n[code]\nBullet p -1\n",
     "line 6: node slot '-1' is not 0 or more"},
    {"negativeEnemyNodeSlot", "[enemies]\ne\n[spawns]\ns type=e main=0 death=0\n[code]\nEnd\nCreateChild s -2\n",
     "line 7: node slot '-2' is not 0 or more"},
    {"boolOver255", "[code]\nSetExclusiveAttack 256\n", "line 2: '256' is not true, false or 0..255"},
    {"negativeBool", "[code]\nMovePath \"p\" 0 -1\n", "line 2: '-1' is not true, false or 0..255"},
    {"groundOver255", "[enemies]\ne ground=0x100\n", "line 2: '0x100' is not true, false or 0..255"},
    {"airLayer129", "[enemies]\ne layer=129\n", "line 2: layer 129 is not 0..128"},
    {"groundLayer130", "[enemies]\ne ground=true layer=130\n", "line 2: layer 130 is not 0..129 for a ground enemy"},
    {"negativeLayer", "[enemies]\ne layer=-1\n", "layer -1 is not 0..128"},
    {"crystalsAboveAnyPool", "[enemies]\ne crystals=65537\n", "line 2: crystals 65537 is more than 65536"},
    {"sound64", "[code]\nPlaySound 64\n", "line 2: sound effect '64' is not 0..63"},
    {"negativeSound", "[timeline]\nset 0\nPlaySound -1\n", "line 3: sound effect '-1' is not 0..63"},
    {"effect128", "[code]\nPlayEffect 128 0 0 0 1\n", "line 2: effect '128' is not 0..127"},
    {"negativeEffect", "[timeline]\nset 0\nPlayEffect -1 1\n", "line 3: effect '-1' is not 0..127"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, StageAssemblerRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.what); });

// The edges of each operand's range are taken as they are written.
TEST(StageAssembler, TakesTheLimitsOfEachOperandRange) {
    // The refusal table holds the neighbours of these values: ground 256, air layer 129, ground
    // layer 130, thread slot 4, sound 64, effect 128 and kill slot 256. A bound that moves by one
    // in either direction therefore breaks one of the two tests.
    const auto stage = LoadStage(AssembleStageOrFail(
        "[bullets]\nb\n[patterns]\np bullet=b\n[enemies]\ne ground=255 layer=129\nf layer=128\n[spawns]\ns type=e "
        "main=0 death=0\n"
        "[groups]\ngroup g\nmember spawn=s\n"
        "[code]\nBullet p 0\nCreateEnemy s 2147483647\nSetExclusiveAttack 255\nCreateSubTask 3 0\nSetVar 16 1\n"
        "PlaySound 63\nPlayEffect 127 0 0 0 1\n"
        "[timeline]\nset 0\nStartCountedGroup g 255\n"));
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->GetEnemyType(0)->ground);
    // Word indices follow from the command sizes. Bullet fills words 0 to 2, CreateEnemy 3 to 5,
    // SetExclusiveAttack 6 and 7, CreateSubTask 8 to 10, SetVar 11 to 13, PlaySound 14 and 15, and
    // PlayEffect starts at 16. Adding a command in the middle of the source shifts every index
    // after it.
    EXPECT_EQ(*stage->GetCodeWord(2), 0);
    EXPECT_EQ(*stage->GetCodeWord(5), INT32_MAX);
    EXPECT_EQ(*stage->GetCodeWord(7), 255);
    EXPECT_EQ(*stage->GetCodeWord(9), 3);
    EXPECT_EQ(*stage->GetCodeWord(12), 16);
    EXPECT_EQ(*stage->GetCodeWord(15), 63);
    EXPECT_EQ(*stage->GetCodeWord(17), 127);
    EXPECT_EQ(stage->GetEnemyType(0)->drawLayer, 129);
    EXPECT_EQ(stage->GetEnemyType(1)->drawLayer, 128);
    // Words 0 and 1 open the set, 2 is the command, 3 the group and 4 the kill slot.
    EXPECT_EQ(*stage->GetTimelineWord(4), 255);

    // Patterns right at the generator's bounds.
    const auto patterns = LoadStage(AssembleStageOrFail(
        "[bullets]\nb stack=1\nc stack=65536\n[patterns]\np bullet=b rows=256 columns=256\n"
        "q bullet=c rows=1 columns=1 interval=1073741824\nr bullet=b interval=-1073741823\n"
        "s bullet=b rows=1 columns=2 step=2147483647\nt bullet=b rows=65536 columns=1 gap=32767\n"));
    // 256 x 256 x 1 and 1 x 1 x 65536 are both exactly 65536 bullets. The intervals give
    // 2147483646 and -2147483648, the latter the lowest int. For pattern t, (32767 + 1) x 65536 is
    // 2147483648, one past the int range, but taking off the gap leaves 2147450881, which fits.
    // The check must therefore judge the final result and do the product in a wider type.
    ASSERT_TRUE(patterns);
    EXPECT_EQ(patterns->GetBulletPattern(4)->gap, 32767);
}

// Every opcode against the game's table: the executable ones take one
// operand of each kind the game lists, fill exactly the words the game
// skips, read the same by number and by name, and dump back to the same
// bytes; the others are refused both ways.
TEST(StageAssembler, EveryOpcodeTakesTheOperandsOfTheGamesTable) {
    // clang-format off
    const std::map<char, std::string> sample = {
        {game::operand::kInt, "-7"},     {game::operand::kFloat, "1.5"},    {game::operand::kBool, "true"},
        {game::operand::kString, "\"t\""}, {game::operand::kPattern, "p"},   {game::operand::kSpawn, "s"},
        {game::operand::kNodeSlot, "1"}, {game::operand::kLabel, "top"},    {game::operand::kVariable, "2"},
        {game::operand::kThreadSlot, "3"}, {game::operand::kSoundId, "21"}, {game::operand::kEffectId, "5"},
    };
    // clang-format on
    const std::string tables =
        "[bullets]\nb\n[patterns]\np bullet=b\n[enemies]\ne\n[spawns]\ns type=e main=0 death=0\n[code]\ntop:\n";
    for (int32_t op = 0; op < game::kEnemyCommandCount; ++op) {
        SCOPED_TRACE(game::GetEnemyCommandName(op));
        // The game's names carry the prefix "Command_", and the source text uses what comes after
        // it. The pointer is moved without a check, so every name in the table has to begin with
        // that prefix.
        const std::string name = game::GetEnemyCommandName(op) + std::strlen("Command_");
        const char* kinds = game::GetEnemyCommandOperandKinds(op);
        std::vector<uint8_t> bytes;
        std::string error;
        // A null kinds string marks an opcode that cannot be executed. That is not the same as an
        // empty string, which means a command without operands and goes through the full check.
        if (!kinds) {
            EXPECT_FALSE(tools::AssembleStage(tables + name + "\n", &bytes, &error));
            EXPECT_NE(error.find("cannot be executed"), std::string::npos) << error;
            EXPECT_FALSE(tools::AssembleStage(tables + "op " + std::to_string(op) + "\n", &bytes, &error));
            EXPECT_NE(error.find("cannot be executed"), std::string::npos) << error;
            continue;
        }
        std::string operands;
        for (const char* k = kinds; *k; ++k) {
            // A new operand kind in the game's table stops the test here until a sample value is
            // added for it, so it cannot go untested unnoticed.
            ASSERT_TRUE(sample.count(*k)) << "no sample for operand kind " << *k;
            operands += " " + sample.at(*k);
        }
        const auto byName = AssembleStageOrFail(tables + name + operands + "\nEnd\n");
        // The numeric form goes through the same operand kinds as the named one, so names such as
        // p and s must resolve in both.
        EXPECT_EQ(AssembleStageOrFail(tables + "op " + std::to_string(op) + operands + "\nEnd\n"), byName);
        const auto stage = LoadStage(byName);
        ASSERT_TRUE(stage);
        const int32_t count = game::GetEnemyCommandOperandCount(op);
        // One word for the opcode, one for each operand and one for the End added after it. With a
        // single operand the opcode is word 0, the operand word 1 and End word 2, for a size of 3.
        ASSERT_EQ(stage->GetCodeSize(), count + 2);
        EXPECT_EQ(*stage->GetCodeWord(0), op);
        EXPECT_EQ(*stage->GetCodeWord(count + 1), 6) << "End must follow where the game looks for it";
        const std::string listing = tools::DisassembleStage(*stage);
        // The listing has to use the command's name. The byte comparison below would also pass for
        // a listing written entirely in the "op" form.
        EXPECT_NE(listing.find("  " + name), std::string::npos) << listing;
        EXPECT_EQ(AssembleStageOrFail(listing), byName) << listing;
    }
}

TEST(StageAssembler, IntegersAreDecimalOrHex) {
    // Each Wait takes two words, so its operand is at an odd index. A leading zero does not mean
    // octal: 010 is ten. Hex may spell any 32-bit pattern, so 0xffffffff is -1.
    const auto stage = LoadStage(AssembleStageOrFail("[code]\nWait 010\nWait 0x10\nWait 0xffffffff\nWait -7\n"));
    ASSERT_TRUE(stage);
    EXPECT_EQ(*stage->GetCodeWord(1), 10);
    EXPECT_EQ(*stage->GetCodeWord(3), 16);
    EXPECT_EQ(*stage->GetCodeWord(5), -1);
    EXPECT_EQ(*stage->GetCodeWord(7), -7);
    std::vector<uint8_t> bytes;
    std::string error;
    // The same number in decimal is a value above INT_MAX and not a bit pattern, so it is refused.
    EXPECT_FALSE(tools::AssembleStage("[code]\nWait 4294967295\n", &bytes, &error));
}

TEST(StageAssembler, ErrorsNameTheSourceLine) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(tools::AssembleStage("[code]\n# comment\n  End\n  Wait x\n", &bytes, &error));
    EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
}

}  // namespace
