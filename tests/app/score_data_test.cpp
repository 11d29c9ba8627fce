/*
 * Checks the ranking tables and their file image. There are two tables of five rows, and the image
 * is a 32-byte header followed by ten 64-byte rows, 672 bytes in all, with numbers stored low byte
 * first. Write produces that image and Read accepts it only if the tags, sizes, row count and
 * field ranges all fit, then sorts the rows into their tables. The damage tests take a valid
 * image, change one aspect and expect Read to refuse it without touching the tables.
 */
#include "app/score_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A null entry becomes visible text, so a missing row fails as a name mismatch and not as a crash.
std::u16string NameOf(const ScoreEntry* e) { return e ? std::u16string(e->name) : u"<null>"; }

std::vector<uint8_t> Bytes(const qor::BinData& d) { return std::vector<uint8_t>(d.GetData(), d.GetData() + d.GetSize()); }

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
    // Array elements not listed are zero, so the comparison also requires bytes 16 to 31 to be
    // zero. The size field counts what follows the first 8 bytes: 24 here, and 56 in a row of 64.
    // The row count of 10 stands at offset 12.
    const uint8_t head[32] = {'S', 'C', 'O', 'R', 24, 0, 0, 0, '1', '0', '0', ' ', 10, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(img.data(), head, 32));
    // 50000 is 0xC350, stored as 50 C3. Within the payload the score takes 8 bytes, then come the
    // table at 8, the player type at 12, the progress at 16 and the name at 24.
    const uint8_t firstRow[64] = {'S', 'D', 'A', 'T', 56, 0, 0, 0,
                                  0x50, 0xC3, 0, 0, 0, 0, 0, 0,  // 50000
                                  0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0,
                                  'T', 0, 'O', 0, 'L', 0, 'V', 0};
    EXPECT_EQ(0, std::memcmp(img.data() + 32, firstRow, 64));
    // Table 1's first row: the same row with table 1.
    EXPECT_EQ(img[RowAt(5) + 8], 1);
    // Row 9 is the last row of table 1, as the tables follow each other in blocks of five.
    EXPECT_EQ(img[RowAt(9) + 24], 'V');
}

TEST(ScoreDataFile, ImageReadsBackToTheSameTables) {
    ScoreData a;
    a.Insert(1, 1, 12, 999999, u"\u00C5SA");
    ScoreData b;
    // Without clearing, rows that Read failed to fill could still match, because both objects
    // start with the same defaults.
    b.Clear();
    ASSERT_TRUE(b.Read(a.Write()));
    EXPECT_EQ(Bytes(a.Write()), Bytes(b.Write()));
    EXPECT_EQ(NameOf(b.GetEntry(1, 0)), u"\u00C5SA");
}

struct RankCase {
    int table;
    int64_t score;
    int expected;
};

// The position is the number of rows with a score at least as high: 50000 ties with the first row
// and gives 1, while 10001 beats only the last and gives 4. A result of 5 means no place, which is
// also the answer for an unknown table.
TEST(ScoreDataRank, PositionIsBelowEqualScores) {
    ScoreData s;
    const RankCase cases[] = {
        {0, 60000, 0}, {0, 50000, 1}, {0, 50001, 0}, {0, 10001, 4}, {0, 10000, 5},
        {0, 5000, 5},  {1, 45000, 1}, {2, 60000, 5}, {-1, 60000, 5}, {0, -1, 5},
    };
    for (const RankCase& c : cases) EXPECT_EQ(s.GetRankPosition(c.table, c.score), c.expected) << c.table << " " << c.score;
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

struct DamageCase {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
};

// The valid image holds a KEPT row that the defaults lack, so taking over even part of a damaged
// file would show in what is written afterwards.
TEST(ScoreDataDamaged, DamagedFilesKeepTheRankingsTheGameHad) {
    const DamageCase cases[] = {
        {"empty", [](std::vector<uint8_t>& v) { v.clear(); }},
        {"other tag", [](std::vector<uint8_t>& v) { v[0] = 'X'; }},
        {"header only", [](std::vector<uint8_t>& v) { v.resize(32); }},
        {"cut in a row", [](std::vector<uint8_t>& v) { v.resize(600); }},
        {"cut before a head", [](std::vector<uint8_t>& v) { v.resize(4); }},
        {"count beyond the data", [](std::vector<uint8_t>& v) { Put32(v, 12, 11); }},
        // A count below ten would read as emptied tables, written back at shutdown.
        {"no rows", [](std::vector<uint8_t>& v) { Put32(v, 12, 0); }},
        {"no rows, header only",
         [](std::vector<uint8_t>& v) {
             Put32(v, 12, 0);
             v.resize(32);
         }},
        {"nine rows", [](std::vector<uint8_t>& v) { Put32(v, 12, 9); }},
        {"nine rows, cut after them",
         [](std::vector<uint8_t>& v) {
             Put32(v, 12, 9);
             // 608 bytes agree with a count of nine, so a check of the count against the size
             // would pass; the file is refused because the count has to be ten.
             v.resize(32 + 64 * 9);
         }},
        {"eleven rows, all there",
         [](std::vector<uint8_t>& v) {
             Put32(v, 12, 11);
             // The row is copied out first, since inserting a vector's own range into itself is
             // not allowed. Count and size agree here too, at eleven rows and 736 bytes.
             const std::vector<uint8_t> row(v.begin() + 32, v.begin() + 32 + 64);
             v.insert(v.end(), row.begin(), row.end());
         }},
        {"a byte past the rows", [](std::vector<uint8_t>& v) { v.push_back(0); }},
        {"huge count", [](std::vector<uint8_t>& v) { Put32(v, 12, 0xFFFFFFFFu); }},
        {"header size wrong", [](std::vector<uint8_t>& v) { Put32(v, 4, 0x7FFFFFF0u); }},
        {"row size points past the end", [](std::vector<uint8_t>& v) { Put32(v, 32 + 4, 0xFFFFFFF0u); }},
        {"row size short", [](std::vector<uint8_t>& v) { Put32(v, 32 + 4, 8); }},
        {"row tag wrong", [](std::vector<uint8_t>& v) { v[32 + 64 * 3] = 'X'; }},
        {"negative table", [](std::vector<uint8_t>& v) { Put32(v, RowAt(2) + 8, 0x80000000u); }},
        {"table 2", [](std::vector<uint8_t>& v) { Put32(v, RowAt(2) + 8, 2); }},
        {"negative player type", [](std::vector<uint8_t>& v) { Put32(v, RowAt(0) + 12, 0xFFFFFFFFu); }},
        {"player type 2", [](std::vector<uint8_t>& v) { Put32(v, RowAt(0) + 12, 2); }},
        {"negative progress", [](std::vector<uint8_t>& v) { Put32(v, RowAt(7) + 16, 0xFFFFFFFFu); }},
        {"progress 13", [](std::vector<uint8_t>& v) { Put32(v, RowAt(7) + 16, 13); }},
    };
    ScoreData reference;
    reference.Insert(0, 0, 1, 123456, u"KEPT");
    std::vector<uint8_t> good = Bytes(reference.Write());
    for (const DamageCase& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        ScoreData s;
        EXPECT_FALSE(s.Read(FromBytes(bad))) << c.what;
        EXPECT_EQ(Bytes(s.Write()), Bytes(ScoreData().Write())) << c.what;
    }
}

TEST(ScoreDataDamaged, NameWithoutTerminatorIsCut) {
    std::vector<uint8_t> img = Bytes(ScoreData().Write());
    // Fills all 16 units of the first name, two bytes each, leaving no terminator. Unlike the
    // other kinds of damage this is accepted, and the name is cut to 14 characters.
    for (int i = 0; i < 16; ++i) {
        img[RowAt(0) + 24 + 2 * i] = 'A';
        img[RowAt(0) + 25 + 2 * i] = 0;
    }
    ScoreData s;
    ASSERT_TRUE(s.Read(FromBytes(img)));
    EXPECT_EQ(NameOf(s.GetEntry(0, 0)), u"AAAAAAAAAAAAAA");
}

TEST(ScoreDataFile, RowsAreSortedAndUselessRowsDroppedOnRead) {
    ScoreData src;
    // A cleared object still writes all ten rows, with zero scores, so the image passes the row
    // count check.
    src.Clear();
    std::vector<uint8_t> img = Bytes(src.Write());
    // Row 0: low score; row 1: higher score; row 2: negative score (dropped).
    Put32(img, RowAt(0), 100);
    Put32(img, RowAt(1), 900);
    // The score is 64 bits wide. Both halves need all bits set to make -1; the low half alone
    // would be the large positive score 4294967295.
    Put32(img, RowAt(2), 0xFFFFFFFFu);
    Put32(img, RowAt(2) + 4, 0xFFFFFFFFu);
    ScoreData s;
    ASSERT_TRUE(s.Read(FromBytes(img)));
    EXPECT_EQ(s.GetEntry(0, 0)->score, 900);
    EXPECT_EQ(s.GetEntry(0, 1)->score, 100);
    // The dropped row leaves an empty place with score 0 behind the two kept ones.
    EXPECT_EQ(s.GetEntry(0, 2)->score, 0);
    EXPECT_EQ(s.GetEntry(1, 0)->score, 0);
}

}  // namespace
