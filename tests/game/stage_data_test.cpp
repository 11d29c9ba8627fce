/*
 * Checks how a binary stage file is loaded: damaged input must be refused, and intact input must
 * be readable through bounds-checked accessors. The damage tests start from one assembled stage,
 * locate its parts with LayoutOf, overwrite a word or change the length, and expect the load to
 * fail. The other tests build or reuse whole files and look at what a loaded stage hands out, who
 * owns the bytes and what remains after Clear. Offsets count bytes from the start of the file
 * unless added to the start of a chunk.
 */
#include "game/stage_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/fixtures/stage_fixtures.h"

namespace {

using fixtures::MakeBinData;
using Bytes = std::vector<uint8_t>;

// Copies the word out with memcpy because an offset need not be aligned for a uint32_t. The offset
// is not checked, so at + 4 must not exceed the size of b; Set has the same precondition.
uint32_t Get(const Bytes& b, uint32_t at) {
    uint32_t w;
    std::memcpy(&w, b.data() + at, 4);
    return w;
}
void Set(Bytes& b, uint32_t at, uint32_t w) { std::memcpy(b.data() + at, &w, 4); }

// Where the parts of the full fixture stage lie.
struct Layout {
    uint32_t chunk[9];
    uint32_t reloc;
    uint32_t size;
};

// Assembled once on first use and shared by the tests, so a test that changes bytes has to work on
// its own copy.
const Bytes& FullStage() {
    static const Bytes bytes = fixtures::AssembleStageOrFail(fixtures::kFullStageSource);
    return bytes;
}

// Reads without bounds checks, so it may only be given an intact file.
Layout LayoutOf(const Bytes& b) {
    Layout l{};
    uint32_t at = Get(b, 4);
    // The word at +4 of a chunk is its whole size, its 16-byte header included, so adding it gives
    // the start of the next one: a chunk at 32 with size 16 is followed by one at 48.
    for (auto& c : l.chunk) {
        c = at;
        at += Get(b, at + 4);
    }
    l.reloc = Get(b, 24);
    l.size = static_cast<uint32_t>(b.size());
    return l;
}

// Uses a fresh stage each time, so the result cannot depend on an earlier load.
bool Loads(const Bytes& b) {
    game::StageData stage;
    return stage.Load(MakeBinData(b));
}

// One way to spoil an intact file. The text also becomes the test's name, and the function edits
// the bytes in place.
struct Damage {
    const char* what;
    std::function<void(Bytes&, const Layout&)> apply;
};

class DamagedStageFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStageFile, IsRejectedAtLoad) {
    Bytes b = FullStage();
    // Proves that the undamaged copy loads, so a refusal further down comes from the damage alone.
    ASSERT_TRUE(Loads(b));
    // The layout is computed before the damage is applied; afterwards the bytes may be too short
    // or inconsistent to walk.
    GetParam().apply(b, LayoutOf(b));
    game::ContentReaderStageData reader;
    EXPECT_FALSE(reader.Read("stage01a.bstg", MakeBinData(b)));
}

// Sizes and counts near the top of the 32-bit range test the arithmetic as well as the limits. A
// chunk size of 0xFFFFFFF0 added to the chunk's offset wraps to 16 bytes before it, and 0x40000000
// relocation entries of 4 bytes multiply to 0. A size of 0 would keep a walk on the same chunk.
const Damage kDamages[] = {
    {"Empty", [](Bytes& b, const Layout&) { b.clear(); }},
    {"ShorterThanTheHeader", [](Bytes& b, const Layout&) { b.resize(31); }},
    {"OnlyTheTag", [](Bytes& b, const Layout&) { b.resize(4); }},
    {"WrongTag", [](Bytes& b, const Layout&) { b[3] = 'X'; }},
    {"HeaderSizeBelow32", [](Bytes& b, const Layout&) { Set(b, 4, 16); }},
    {"FirstChunkPastTheEnd", [](Bytes& b, const Layout& l) { Set(b, 4, l.size - 8); }},
    {"ChunkShorterThanItsHeader", [](Bytes& b, const Layout& l) { Set(b, l.chunk[0] + 4, 8); }},
    {"ChunkSizeZero", [](Bytes& b, const Layout& l) { Set(b, l.chunk[3] + 4, 0); }},
    {"LastChunkPastTheEnd", [](Bytes& b, const Layout& l) { Set(b, l.chunk[8] + 4, l.size); }},
    {"ChunkSizeWrapsAround", [](Bytes& b, const Layout& l) { Set(b, l.chunk[1] + 4, 0xFFFFFFF0u); }},
    {"MoreRowsThanTheChunkHolds", [](Bytes& b, const Layout& l) { Set(b, l.chunk[0] + 16, 3); }},
    {"RowCountOverflowsTheSize", [](Bytes& b, const Layout& l) { Set(b, l.chunk[5] + 16, 0x10000000u); }},
    {"NegativeRowCount", [](Bytes& b, const Layout& l) { Set(b, l.chunk[7] + 16, 0xFFFFFFFFu); }},
    {"MembersPastTheChunk", [](Bytes& b, const Layout& l) { Set(b, l.chunk[6] + 16, 5); }},
    {"RelocationChunkPastTheEnd", [](Bytes& b, const Layout& l) { Set(b, 24, l.size - 8); }},
    {"RelocationChunkOffsetHuge", [](Bytes& b, const Layout&) { Set(b, 24, 0xFFFFFFF8u); }},
    {"RelocationCountPastTheChunk", [](Bytes& b, const Layout& l) { Set(b, l.reloc + 8, 6); }},
    {"RelocationCountOverflows", [](Bytes& b, const Layout& l) { Set(b, l.reloc + 8, 0x40000000u); }},
    {"RelocationEntryPastTheEnd", [](Bytes& b, const Layout& l) { Set(b, l.reloc + 16, l.size - 2); }},
    {"RelocatedFieldPointsPastTheEnd", [](Bytes& b, const Layout& l) { Set(b, Get(b, l.reloc + 16), l.size); }},
    {"UnterminatedString",
     [](Bytes& b, const Layout& l) {
         // Four characters without a closing zero become the new end of the file. l.size is still
         // the old length, so the field named by the second relocation entry points at the 'a':
         // inside the file, but with no terminator before its end.
         const char tail[] = {'a', 'b', 'c', 'd'};
         b.insert(b.end(), tail, tail + 4);
         Set(b, Get(b, l.reloc + 20), l.size);
     }},
    {"FieldListedTwice", [](Bytes& b, const Layout& l) { Set(b, l.reloc + 20, Get(b, l.reloc + 16)); }},
};

// GoogleTest accepts only letters, digits and underscores here and needs the names to be unique,
// which binds the texts in the table.
INSTANTIATE_TEST_SUITE_P(Table, DamagedStageFile, ::testing::ValuesIn(kDamages),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(StageData, EveryTruncationOfAStageFileIsRejected) {
    const Bytes& full = FullStage();
    // Runs from 0 to one byte short of the full size, so cuts inside the header, a chunk and the
    // relocation list are all tried.
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes b(full.begin(), full.begin() + static_cast<long>(n));
        EXPECT_FALSE(Loads(b)) << n << " bytes";
    }
}

TEST(StageData, LoadLeavesTheSharedBytesAsTheyWere) {
    auto data = MakeBinData(FullStage());
    game::StageData stage;
    ASSERT_TRUE(stage.Load(data));
    // Two stages can share one entry, so resolving names must not write into it; otherwise the
    // second load would start from altered offsets.
    EXPECT_EQ(0, std::memcmp(data->GetData(), FullStage().data(), FullStage().size()));
    // A second stage over the same entry reads the same names.
    game::StageData again;
    ASSERT_TRUE(again.Load(data));
    EXPECT_STREQ(again.GetEnemyType(0)->modelName, "enemy01");
    const char* name = stage.GetEnemyType(1)->modelName;
    // The name points into the shared bytes instead of a copy, so it is valid only while those
    // bytes live.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(name), data->GetData());
    EXPECT_LT(reinterpret_cast<const uint8_t*>(name), data->GetData() + data->GetSize());
}

TEST(StageData, RelocatedFlagSkipsTheRelocationList) {
    Bytes b = FullStage();
    const Layout l = LayoutOf(b);
    Set(b, 28, 1);
    Set(b, 24, 0xFFFFFFF8u);  // would be rejected without the flag
    game::StageData stage;
    ASSERT_TRUE(stage.Load(MakeBinData(b)));
    EXPECT_TRUE(stage.IsRelocatedFlagSet());
    EXPECT_STREQ(stage.GetEnemyType(0)->modelName, "enemy01");
    // Unchecked at load, a damaged name field still reads as no name.
    Set(b, l.chunk[3] + 32 + 40, l.size + 100);
    // Loads over the already loaded stage without a Clear. The flag is still set, so the bad
    // offset gets past the load and the accessor has to turn it into null.
    ASSERT_TRUE(stage.Load(MakeBinData(b)));
    EXPECT_EQ(stage.GetEnemyType(0)->modelName, nullptr);
}

// Header, nine chunks of 16 bytes (no body at all), an empty relocation list.
Bytes EmptyChunksFile() {
    // 192 bytes in all, zero-filled, which leaves the relocated flag at 28 and the relocation
    // count at 0.
    Bytes b(32 + 9 * 16 + 16, 0);
    std::memcpy(b.data(), "BCHK", 4);
    Set(b, 4, 32);
    for (uint32_t c = 0; c < 9; ++c) Set(b, 32 + 16 * c + 4, 16);
    // The relocation list starts at 176, right behind the ninth chunk, which begins at 160.
    Set(b, 24, 32 + 9 * 16);
    Set(b, 32 + 9 * 16 + 4, 16);
    return b;
}

TEST(StageData, ChunksOfSixteenBytesAreEmptyAndFollowOneAnother) {
    game::StageData stage;
    ASSERT_TRUE(stage.Load(MakeBinData(EmptyChunksFile())));
    // The body of an empty chunk begins where the next chunk starts: 48 for chunk 0, and 176, the
    // relocation list, for chunk 8.
    for (int c = 0; c < 9; ++c) EXPECT_EQ(stage.GetBodyOffset(c), 32u + 16u * static_cast<uint32_t>(c) + 16u);
    EXPECT_EQ(stage.GetBulletDefinitionCount(), 0);
    EXPECT_EQ(stage.GetEnemyTypeCount(), 0);
    EXPECT_EQ(stage.GetCodeSize(), 0);
    EXPECT_EQ(stage.GetTimelineSize(), 0);
    EXPECT_FALSE(stage.GetTimelineWord(0));
    EXPECT_FALSE(stage.GetCodeWord(0));
    EXPECT_FALSE(stage.GetEnemyType(0));
}

TEST(StageData, EveryAccessorRefusesIndicesOutsideItsTable) {
    game::StageData stage;
    ASSERT_TRUE(stage.Load(MakeBinData(FullStage())));
    // INT32_MIN joins -1 because scaling it by a row size could wrap round to an offset that looks
    // valid.
    for (int i : {-1, INT32_MIN}) {
        EXPECT_FALSE(stage.GetBulletDefinition(i));
        EXPECT_FALSE(stage.GetBulletPattern(i));
        EXPECT_FALSE(stage.GetEnemyType(i));
        EXPECT_FALSE(stage.GetSpawnRecord(i));
        EXPECT_FALSE(stage.GetGroupMember(i));
        EXPECT_FALSE(stage.GetGroup(i));
        EXPECT_FALSE(stage.GetCodeWord(i));
        EXPECT_FALSE(stage.GetTimelineWord(i));
    }
    // The last row is accepted and the index equal to the count is refused, which pins the limit
    // exactly. This needs a fixture with at least one row in the table.
    EXPECT_TRUE(stage.GetBulletDefinition(stage.GetBulletDefinitionCount() - 1));
    EXPECT_FALSE(stage.GetBulletDefinition(stage.GetBulletDefinitionCount()));
    EXPECT_FALSE(stage.GetBulletPattern(stage.GetBulletPatternCount()));
    EXPECT_FALSE(stage.GetEnemyType(stage.GetEnemyTypeCount()));
    EXPECT_TRUE(stage.GetSpawnRecord(stage.GetSpawnRecordCount() - 1));
    EXPECT_FALSE(stage.GetSpawnRecord(stage.GetSpawnRecordCount()));
    EXPECT_FALSE(stage.GetGroupMember(stage.GetGroupMemberCount()));
    EXPECT_FALSE(stage.GetGroup(stage.GetGroupCount()));
    EXPECT_FALSE(stage.GetCodeWord(stage.GetCodeSize()));
    EXPECT_EQ(stage.GetCodeString(stage.GetCodeSize()), nullptr);
    EXPECT_FALSE(stage.GetTimelineWord(stage.GetTimelineSize()));
    EXPECT_EQ(stage.GetString(static_cast<uint32_t>(FullStage().size())), nullptr);
}

TEST(StageData, ClearReleasesTheFile) {
    auto data = MakeBinData(FullStage());
    game::StageData stage;
    ASSERT_TRUE(stage.Load(data));
    // One reference is the local one and the other is the stage's, so the stage keeps the file
    // alive by itself until Clear.
    EXPECT_EQ(data.use_count(), 2);
    stage.Clear();
    EXPECT_EQ(data.use_count(), 1);
    EXPECT_FALSE(stage.IsLoaded());
    EXPECT_EQ(stage.GetSpawnRecordCount(), 0);
    EXPECT_FALSE(stage.GetTimelineWord(0));
}

TEST(StageData, NullOrEmptyBytesAreRejected) {
    game::StageData stage;
    EXPECT_FALSE(stage.Load(nullptr));
    // An entry that exists but holds no bytes is a separate case from a null pointer.
    EXPECT_FALSE(stage.Load(std::make_shared<qor::BinData>()));
    game::ContentReaderStageData reader;
    EXPECT_FALSE(reader.Read("stage01a.bstg", nullptr));
    EXPECT_STREQ(game::ContentReaderStageData::kExtensions[0], ".bstg");
    EXPECT_EQ(game::ContentReaderStageData::kTypeId, 7);
}

}  // namespace
