#include "app/score_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A null entry becomes visible text, so a missing row fails as a name mismatch and not as a crash.
std::u16string NameOf(const ScoreEntry* e) { return e ? std::u16string(e->name) : u"<null>"; }

std::vector<uint8_t> Bytes(const qor::BinData& d) {
    return std::vector<uint8_t>(d.GetData(), d.GetData() + d.GetSize());
}

// An empty vector may have a null data pointer, so it appends nothing and gives an empty BinData.
qor::BinData FromBytes(const std::vector<uint8_t>& v) {
    qor::BinData d;
    if (!v.empty()) d.Append(v.data(), static_cast<uint32_t>(v.size()));
    return d;
}

// Writes the low byte first. There is no bounds check: the caller must make sure that four bytes
// from the offset exist.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// Offset of row i's payload in a written file.
size_t RowAt(int i) { return 32 + 64 * static_cast<size_t>(i) + 8; }

TEST(ScoreDataDefaults, BothTablesHoldTheFiveDefaultRows) {
    ScoreData s;
    const char16_t* names[] = {u"TOLV", u"PERIKS", u"DUNMERAY", u"HOLVAN", u"VUK"};
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 5; ++i) {
            const ScoreEntry* e = s.GetEntry(t, i);
            ASSERT_NE(e, nullptr);
            // Scores fall from 50000 to 10000 and progress from 10 to 2, so the rows start out
            // sorted.
            EXPECT_EQ(e->score, 50000 - 10000 * i);
            EXPECT_EQ(e->progress, 10 - 2 * i);
            EXPECT_EQ(e->table, t);
            EXPECT_EQ(e->playerType, 0);
            EXPECT_EQ(NameOf(e), names[i]);
        }
    }
    // An index outside the tables, on either side, gives null rather than a neighbouring row.
    EXPECT_EQ(s.GetEntry(2, 0), nullptr);
    EXPECT_EQ(s.GetEntry(0, 5), nullptr);
    EXPECT_EQ(s.GetEntry(-1, 0), nullptr);
    EXPECT_EQ(s.GetEntry(0, -1), nullptr);
}

TEST(ScoreDataFile, DefaultImageIsTheGoldenLayout) {
    ScoreData s;
    std::vector<uint8_t> img = Bytes(s.Write());
    ASSERT_EQ(img.size(), 672u);
    const uint8_t head[32] = {'S', 'C', 'O', 'R', 24, 0, 0, 0, '1', '0', '0', ' ', 10, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(img.data(), head, 32));
    const uint8_t firstRow[64] = {'S', 'D', 'A', 'T', 56,  0, 0,   0, 0x50, 0xC3, 0, 0, 0, 0, 0, 0,  // 50000
                                  0,   0,   0,   0,   0,   0, 0,   0, 10,   0,    0, 0, 0, 0, 0, 0,
                                  'T', 0,   'O', 0,   'L', 0, 'V', 0};
    EXPECT_EQ(0, std::memcmp(img.data() + 32, firstRow, 64));
    // Table 1's first row: the same row with table 1.
    EXPECT_EQ(img[RowAt(5) + 8], 1);
    EXPECT_EQ(img[RowAt(9) + 24], 'V');
}

TEST(ScoreDataFile, ImageReadsBackToTheSameTables) {
    ScoreData a;
    a.Insert(1, 1, 12, 999999, u"\u00C5SA");
    ScoreData b;
    b.Clear();
    ASSERT_EQ(b.Read(a.Write()), ScoreData::ReadResult::kWhole);
    EXPECT_EQ(Bytes(a.Write()), Bytes(b.Write()));
    EXPECT_EQ(NameOf(b.GetEntry(1, 0)), u"\u00C5SA");
}

struct RankCase {
    int table;
    int64_t score;
    int expected;
};

TEST(ScoreDataRank, PositionIsBelowEqualScores) {
    ScoreData s;
    // clang-format off
    const RankCase cases[] = {
        {0, 60000, 0}, {0, 50000, 1}, {0, 50001, 0}, {0, 10001, 4}, {0, 10000, 5},
        {0, 5000, 5},  {1, 45000, 1}, {2, 60000, 5}, {-1, 60000, 5}, {0, -1, 5},
    };
    // clang-format on
    for (const RankCase& c : cases)
        EXPECT_EQ(s.GetRankPosition(c.table, c.score), c.expected) << c.table << " " << c.score;
}

TEST(ScoreDataInsert, NewRowTakesItsPlaceAndTheLastRowGoes) {
    ScoreData s;
    EXPECT_TRUE(s.Insert(0, 1, 3, 50000, u"NEW"));
    EXPECT_EQ(NameOf(s.GetEntry(0, 0)), u"TOLV");
    EXPECT_EQ(NameOf(s.GetEntry(0, 1)), u"NEW");
    EXPECT_EQ(s.GetEntry(0, 1)->playerType, 1);
    EXPECT_EQ(NameOf(s.GetEntry(0, 4)), u"HOLVAN");
    EXPECT_EQ(NameOf(s.GetEntry(1, 4)), u"VUK");  // the other table is untouched

    ScoreData t;
    // 5000 is below the last row. Insert still returns true, but the written image is the same as
    // the default one.
    EXPECT_TRUE(t.Insert(0, 0, 0, 5000, u"LOW"));
    EXPECT_EQ(Bytes(t.Write()), Bytes(ScoreData().Write()));
}

// The name field has room for 16 units, but a name gets at most 14, so at least two zeros follow
// it.
TEST(ScoreDataInsert, NameIsCutToFourteenCharacters) {
    ScoreEntry e = ScoreData::MakeEntry(u"ABCDEFGHIJKLMNOPQRST", 0, 0, 0, 1);
    EXPECT_EQ(std::u16string(e.name), u"ABCDEFGHIJKLMN");
    EXPECT_EQ(e.name[14], 0);
    EXPECT_EQ(e.name[15], 0);
}

// Ten rows that can be told apart: table 0's file rows 0 to 4, table 1's 5 to 9.
ScoreData TenDistinctRows() {
    ScoreData s;
    s.Clear();
    const char16_t* names[] = {u"A0", u"A1", u"A2", u"A3", u"A4", u"B0", u"B1", u"B2", u"B3", u"B4"};
    for (int i = 0; i < 10; ++i) s.Insert(i / 5, i % 2, i, 9000 - 1000 * (i % 5) + 100 * (i / 5), names[i]);
    return s;
}

struct DamageCase {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    ScoreData::ReadResult result;
    std::vector<int> lost;  // file rows that do not survive
};

// A damaged file costs the rows that are damaged and no others: each table
// keeps its good rows in order, an empty row in place of each lost one, and
// a table without one good row keeps what it had. Only a file with no good
// row at all is not read.
TEST(ScoreDataDamaged, EveryWholeGoodRowIsKeptAndOnlyTheBadOnesAreLost) {
    using R = ScoreData::ReadResult;
    const DamageCase cases[] = {
        {"undamaged", [](std::vector<uint8_t>&) {}, R::kWhole, {}},
        {"empty", [](std::vector<uint8_t>& v) { v.clear(); }, R::kNotRead, {}},
        {"other tag", [](std::vector<uint8_t>& v) { v[0] = 'X'; }, R::kNotRead, {}},
        {"cut in the tag", [](std::vector<uint8_t>& v) { v.resize(3); }, R::kNotRead, {}},
        {"cut before the rows", [](std::vector<uint8_t>& v) { v.resize(32); }, R::kNotRead, {}},
        {"every row tag wrong",
         [](std::vector<uint8_t>& v) {
             for (int i = 0; i < 10; ++i) v[32 + 64 * i] = 'X';
         },
         R::kNotRead,
         {}},
        {"cut in row 8", [](std::vector<uint8_t>& v) { v.resize(600); }, R::kPartly, {8, 9}},
        {"cut after nine rows", [](std::vector<uint8_t>& v) { v.resize(32 + 64 * 9); }, R::kPartly, {9}},
        {"a newline after the rows", [](std::vector<uint8_t>& v) { v.push_back('\n'); }, R::kPartly, {}},
        {"count 9", [](std::vector<uint8_t>& v) { Put32(v, 12, 9); }, R::kPartly, {}},
        {"count 11", [](std::vector<uint8_t>& v) { Put32(v, 12, 11); }, R::kPartly, {}},
        // A count below ten must not read as emptied tables, written back at shutdown.
        {"count 0", [](std::vector<uint8_t>& v) { Put32(v, 12, 0); }, R::kPartly, {}},
        {"huge count", [](std::vector<uint8_t>& v) { Put32(v, 12, 0xFFFFFFFFu); }, R::kPartly, {}},
        {"header size wrong", [](std::vector<uint8_t>& v) { Put32(v, 4, 0x7FFFFFF0u); }, R::kPartly, {}},
        {"row 3's tag wrong", [](std::vector<uint8_t>& v) { v[32 + 64 * 3] = 'X'; }, R::kPartly, {3}},
        {"row 0's size past the end", [](std::vector<uint8_t>& v) { Put32(v, 32 + 4, 0xFFFFFFF0u); }, R::kPartly, {0}},
        {"row 6's size short", [](std::vector<uint8_t>& v) { Put32(v, 32 + 64 * 6 + 4, 8); }, R::kPartly, {6}},
        {"row 2's table 2", [](std::vector<uint8_t>& v) { Put32(v, RowAt(2) + 8, 2); }, R::kPartly, {2}},
        {"row 7's table negative",
         [](std::vector<uint8_t>& v) { Put32(v, RowAt(7) + 8, 0x80000000u); },
         R::kPartly,
         {7}},
        {"table 1 all damaged",
         [](std::vector<uint8_t>& v) {
             for (int i = 5; i < 10; ++i) Put32(v, RowAt(i) + 8, 7);
         },
         R::kPartly,
         {5, 6, 7, 8, 9}},
        // What the labels do not know is drawn as nothing, and kept.
        {"row 0's player type 2", [](std::vector<uint8_t>& v) { Put32(v, RowAt(0) + 12, 2); }, R::kWhole, {}},
        {"row 4's player type negative",
         [](std::vector<uint8_t>& v) { Put32(v, RowAt(4) + 12, 0xFFFFFFFFu); },
         R::kWhole,
         {}},
        {"row 7's progress 13", [](std::vector<uint8_t>& v) { Put32(v, RowAt(7) + 16, 13); }, R::kWhole, {}},
        {"row 9's progress negative",
         [](std::vector<uint8_t>& v) { Put32(v, RowAt(9) + 16, 0xFFFFFFFFu); },
         R::kWhole,
         {}},
    };
    const std::vector<uint8_t> good = Bytes(TenDistinctRows().Write());
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        ScoreData s;  // the defaults, as at start-up
        EXPECT_EQ(s.Read(FromBytes(bad)), c.result);

        // The rows that should be there: the file's own bytes, less the lost.
        std::vector<uint8_t> expected = Bytes(ScoreData().Write());
        if (c.result != ScoreData::ReadResult::kNotRead) {
            for (int t = 0; t < 2; ++t) {
                std::vector<int> kept;
                for (int i = 5 * t; i < 5 * t + 5; ++i)
                    if (std::find(c.lost.begin(), c.lost.end(), i) == c.lost.end()) kept.push_back(i);
                if (kept.empty()) continue;  // the defaults stay
                for (int k = 0; k < 5; ++k) {
                    uint8_t* row = expected.data() + 32 + 64 * (5 * t + k) + 8;
                    if (k < static_cast<int>(kept.size()))
                        std::copy_n(bad.data() + RowAt(kept[k]), 56, row);
                    else
                        std::fill_n(row, 56, 0);
                }
            }
        }
        EXPECT_EQ(Bytes(s.Write()), expected);
    }
}

// A row is kept as the file stores it: a name of all 16 units, a score of 0
// or below, the order sorted as Insert would rank them.
TEST(ScoreDataFile, RowsAreKeptAsStoredAndSorted) {
    std::vector<uint8_t> img = Bytes(TenDistinctRows().Write());
    for (int i = 0; i < 16; ++i) img[RowAt(0) + 24 + 2 * i] = static_cast<uint8_t>('A' + i);  // 16 units, no end
    for (int i = 0; i < 15; ++i) img[RowAt(1) + 24 + 2 * i] = static_cast<uint8_t>('a' + i);  // 15 units
    Put32(img, RowAt(3), 0);  // score 0, with its name: not an empty row
    Put32(img, RowAt(4), 0xFFFFFFFFu);
    Put32(img, RowAt(4) + 4, 0xFFFFFFFFu);  // -1
    Put32(img, RowAt(5), 100);              // table 1's first row, now its last
    ScoreData s;
    ASSERT_EQ(s.Read(FromBytes(img)), ScoreData::ReadResult::kWhole);
    EXPECT_EQ(std::u16string(s.GetEntry(0, 0)->name, 16), u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(NameOf(s.GetEntry(0, 1)), u"abcdefghijklmno");
    EXPECT_EQ(NameOf(s.GetEntry(0, 3)), u"A3");
    EXPECT_EQ(s.GetEntry(0, 3)->score, 0);
    EXPECT_EQ(s.GetEntry(0, 4)->score, -1);
    EXPECT_EQ(NameOf(s.GetEntry(1, 4)), u"B0");
    EXPECT_EQ(NameOf(s.GetEntry(1, 0)), u"B1");

    // Written back, it reads as the same file.
    ScoreData again;
    ASSERT_EQ(again.Read(s.Write()), ScoreData::ReadResult::kWhole);
    EXPECT_EQ(Bytes(again.Write()), Bytes(s.Write()));
    std::vector<uint8_t> sorted = img;
    std::rotate(sorted.begin() + 32 + 64 * 5, sorted.begin() + 32 + 64 * 6, sorted.begin() + 32 + 64 * 10);
    EXPECT_EQ(Bytes(s.Write()), sorted) << "byte for byte, only table 1's first row moved to its end";
}

TEST(ScoreDataInsert, OnlyRowsThatEnterAreNewAndReadingForgetsThem) {
    ScoreData s;
    EXPECT_TRUE(s.GetNewRows().empty()) << "the defaults are not new";
    s.Insert(0, 1, 3, 45000, u"NEW");
    s.Insert(1, 0, 0, 5, u"LOW");  // does not enter
    ASSERT_EQ(s.GetNewRows().size(), 1u);
    EXPECT_EQ(NameOf(&s.GetNewRows()[0]), u"NEW");
    EXPECT_EQ(s.GetNewRows()[0].playerType, 1);
    EXPECT_EQ(s.Read(ScoreData().Write()), ScoreData::ReadResult::kWhole);
    EXPECT_TRUE(s.GetNewRows().empty());
}

// Two games in one folder, each adding a row: the one that quits last
// merges its row into the file as the other left it.
TEST(ScoreFile, EachGameAddsItsOwnRowsToTheFileAsItIsAtShutdown) {
    const fs::path dir = fs::temp_directory_path() / ("krv_scores_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "score.dat").string();
    ASSERT_TRUE(SaveScoreFile(path, ScoreData()));
    ScoreData first, second, idle;
    ASSERT_EQ(LoadScoreFile(path, &first), ScoreFileState::kWhole);
    ASSERT_EQ(LoadScoreFile(path, &second), ScoreFileState::kWhole);
    ASSERT_EQ(LoadScoreFile(path, &idle), ScoreFileState::kWhole);
    first.Insert(0, 1, 4, 45000, u"FIRST");
    second.Insert(0, 0, 2, 35000, u"SECOND");
    second.Insert(1, 0, 6, 60000, u"RANKER");
    ASSERT_TRUE(SaveScoreFile(path, first));
    ASSERT_TRUE(SaveScoreFile(path, second));
    struct stat before {};
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(SaveScoreFile(path, idle));
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a run that added nothing writes nothing";

    ScoreData next;
    ASSERT_EQ(LoadScoreFile(path, &next), ScoreFileState::kWhole);
    const std::u16string table0[] = {u"TOLV", u"FIRST", u"PERIKS", u"SECOND", u"DUNMERAY"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(NameOf(next.GetEntry(0, i)), table0[i]) << i;
    EXPECT_EQ(NameOf(next.GetEntry(1, 0)), u"RANKER");
    EXPECT_EQ(next.GetEntry(0, 1)->playerType, 1);
    EXPECT_EQ(next.GetEntry(0, 1)->progress, 4);
    fs::remove_all(dir);
}

}  // namespace
