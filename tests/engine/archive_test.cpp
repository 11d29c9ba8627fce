/*
 * Builds archives in memory with the tool-side writer, reads them back through the engine's
 * reader, and checks names, bytes, zero padding and the refusal of damaged files. Data runs from
 * ArchiveWriter through a byte vector, which some tests alter at known positions, into Load, whose
 * callback collects the entries as they arrive. LayoutOf finds those positions and has to be given
 * bytes that are not yet damaged. The two file list tests leave Load aside and question the
 * directory directly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/archive_file_list.h"
#include "engine/content/archive_reader.h"
#include "tools/content/archive_writer.h"
#include "tools/content/packed_block_writer.h"

namespace {

// GoogleTest accepts only letters, digits and underscores in the names of parameterised cases, so
// "packed entries" becomes "packed_entries". Descriptions that differ only in punctuation would
// collide, and duplicate names are refused.
template <class Info>
std::string CaseName(const Info& info) {
    std::string name;
    for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

using Packing = tools::ArchiveWriter::Packing;

// names[i] and bytes[i] belong to the same entry, because the callback in Load appends to both.
struct Loaded {
    bool valid = false;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<qor::BinData>> bytes;
};

// Reads from a heap copy of exactly the file's size, so that any read past
// the end is caught by the sanitizer build.
Loaded Load(const std::vector<uint8_t>& file) {
    // For an empty file one byte is allocated and the copy is skipped, as data() of an empty
    // vector may be null. The source is still told the true size, 0.
    auto copy = std::make_unique<uint8_t[]>(file.size() ? file.size() : 1);
    if (!file.empty()) std::memcpy(copy.get(), file.data(), file.size());
    qor::content::MemoryArchiveSource source(copy.get(), file.size());
    Loaded out;
    out.valid = qor::content::ReadArchive(source, nullptr, [&](const std::string& name, auto bytes) {
        out.names.push_back(name);
        out.bytes.push_back(std::move(bytes));
    });
    return out;
}

// The caller passes the length because the buffer's own size may include zero pad bytes; n must
// not exceed that size.
std::string Text(const qor::BinData& b, size_t n) { return std::string(reinterpret_cast<const char*>(b.GetData()), n); }

// The rows repeat after 17 lines, which gives the packer long matches. A row takes 12 bytes, or 13
// with a two-digit number, so 40 lines make 2 * 211 + 6 * 12 = 494 bytes, which is not a multiple
// of four and needs padding.
std::string Compressible(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += "row " + std::to_string(i % 17) + "\tvalue\n";
    return s;
}

struct RoundTrip {
    const char* what;
    Packing packing;
    bool packedDirectory;
};

class ArchiveRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ArchiveRoundTripTest, EntriesComeBackInOrderWithNamesAndBytes) {
    // The two "same.bin" entries differ in length, so a reader that merged duplicates or looked
    // data up by name would fail. The name with both kinds of slash must come back unaltered.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"params.tsv", Compressible(40)},
        {"tex/title.png", Compressible(90)},
        {"same.bin", Compressible(20)},
        {"same.bin", Compressible(30)},
        {"deep/er/folder\\mixed.txt", Compressible(10)},
    };
    tools::ArchiveWriter writer;
    writer.SetPackedDirectory(GetParam().packedDirectory);
    for (const auto& [name, text] : entries) writer.Add(name, text, GetParam().packing);
    const auto loaded = Load(writer.Build());
    ASSERT_TRUE(loaded.valid);
    ASSERT_EQ(loaded.names.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(loaded.names[i], entries[i].first);
        const auto& b = *loaded.bytes[i];
        EXPECT_FALSE(b.IsCompressed());
        // This has to end the test before Text reads the full original length from a shorter
        // buffer. For the 494-byte text, sizes of 494 to 497 pass.
        ASSERT_GE(b.GetSize(), entries[i].second.size());
        // Unpacked entries are rounded up to whole words with zero bytes.
        EXPECT_LT(b.GetSize(), entries[i].second.size() + 4);
        EXPECT_EQ(Text(b, entries[i].second.size()), entries[i].second);
        for (uint32_t k = static_cast<uint32_t>(entries[i].second.size()); k < b.GetSize(); ++k)
            EXPECT_EQ(b.GetData()[k], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ArchiveRoundTripTest,
                         ::testing::Values(RoundTrip{"plain", Packing::kPlain, false},
                                           RoundTrip{"packed entries", Packing::kPacked, false},
                                           RoundTrip{"packed directory", Packing::kPlain, true},
                                           RoundTrip{"all packed", Packing::kPacked, true}),
                         [](const auto& test) { return CaseName(test); });

// An archive without entries still has a directory that parses, unlike the directory of length
// zero in the damage table, which must be refused.
TEST(ArchiveFileListTest, CountZeroParsesValidPlainOrPacked) {
    for (bool packed : {false, true}) {
        tools::ArchiveWriter writer;
        writer.SetPackedDirectory(packed);
        const auto file = writer.Build();
        qor::content::MemoryArchiveSource source(file.data(), file.size());
        libarchive::ArchiveFileList list;
        ASSERT_TRUE(qor::content::ReadArchiveDirectory(source, nullptr, list)) << packed;
        EXPECT_TRUE(list.IsValid());
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST(ArchiveFileListTest, OutOfRangeIndexGivesNullAndMinusOne) {
    tools::ArchiveWriter writer;
    writer.Add("a.bin", std::string("abc"));
    const auto file = writer.Build();
    // The list is built straight over the file image: the header, then the directory from byte 16.
    // The length given runs to the end of the file and so covers the entry data too.
    libarchive::ArchiveFileList list(file.data(), file.data() + 16, static_cast<uint32_t>(file.size() - 16));
    ASSERT_EQ(list.GetCount(), 1);
    // Starts at 99 so that the 0 expected after the failed lookup must have been written by
    // GetEntry.
    uint32_t size = 99;
    EXPECT_EQ(list.GetName(1), nullptr);
    EXPECT_EQ(list.GetEntry(1, &size), -1);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(list.GetName(-1), nullptr);
    EXPECT_STREQ(list.GetName(0), "a.bin");
    EXPECT_EQ(list.GetEntry(0, &size), static_cast<int64_t>(list.GetDataBase()));
    EXPECT_EQ(size, 3u);
}

// Field positions of a pristine two-entry archive with a plain directory.
struct Layout {
    // name and info are the positions of chunk tags, table that of the first entry record. A
    // record takes eight bytes: the start relative to the data base, then the length.
    size_t name, info, table;  // file positions
    uint32_t dirSize;
};

// Little-endian: the bytes 78 56 34 12 give 0x12345678. The last byte is widened to unsigned
// first, because 0x80 or more shifted by 24 does not fit in an int. The range is not checked, so
// at + 3 must lie inside f.
uint32_t Get32(const std::vector<uint8_t>& f, size_t at) {
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<uint32_t>(f[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Works only for a plain directory. The header keeps the directory start at byte 8 and the data
// base at byte 12. The chunk offsets at 24 and 28 count from the directory start, taken as 16,
// while the table offset inside the INFO chunk counts from that chunk.
Layout LayoutOf(const std::vector<uint8_t>& f) {
    Layout l;
    l.dirSize = Get32(f, 12) - Get32(f, 8);
    l.name = 16 + Get32(f, 24);
    l.info = 16 + Get32(f, 28);
    l.table = l.info + Get32(f, l.info + 12);
    return l;
}

struct DamagedArchive {
    const char* what;
    std::function<void(std::vector<uint8_t>&, const Layout&)> damage;
    // Entries that reach the callback: 0 where the header or directory is refused, 1 where just
    // one of the two entries is unusable.
    size_t entriesLoaded;
};

// Cases that swap in this file can use only fixed positions, since the layout passed to them
// describes the plain one.
std::vector<uint8_t> PackedDirectoryArchive() {
    tools::ArchiveWriter w;
    w.SetPackedDirectory(true);
    w.Add("one.bin", Compressible(5));
    w.Add("two.bin", Compressible(6));
    return w.Build();
}

// clang-format off
const DamagedArchive kDamaged[] = {
    {"wrong tag", [](auto& f, auto&) { f[0] = 'X'; }, 0},
    {"wrong version", [](auto& f, auto&) { f[7] = '1'; }, 0},
    {"shorter than its header", [](auto& f, auto&) { f.resize(12); }, 0},
    {"directory after data base", [](auto& f, auto&) { Put32(f, 8, Get32(f, 12) + 4); }, 0},
    {"data base past the file", [](auto& f, auto&) { Put32(f, 12, static_cast<uint32_t>(f.size()) + 1); }, 0},
    {"data base far past the file", [](auto& f, auto&) { Put32(f, 12, 0xFFFF'FFF0u); }, 0},
    {"empty directory", [](auto& f, auto&) { Put32(f, 12, Get32(f, 8)); }, 0},
    {"LIST tag missing", [](auto& f, auto&) { f[16] = 'l'; }, 0},
    {"NAME chunk past the directory", [](auto& f, auto& l) { Put32(f, 24, l.dirSize - 8); }, 0},
    {"INFO chunk past the directory", [](auto& f, auto&) { Put32(f, 28, 0xFFFF'FFF0u); }, 0},
    {"INFO tag missing", [](auto& f, auto& l) { f[l.info] = 'X'; }, 0},
    {"negative count", [](auto& f, auto& l) { Put32(f, l.info + 8, 0xFFFF'FFFFu); }, 0},
    {"count far beyond the table", [](auto& f, auto& l) { Put32(f, l.info + 8, 0x1000'0000u); }, 0},
    {"count one beyond the table", [](auto& f, auto& l) { Put32(f, l.info + 8, (l.dirSize - (l.table - 16)) / 8 + 1); }, 0},
    {"entry table past the directory", [](auto& f, auto& l) { Put32(f, l.info + 12, 0xFFFF'FF00u); }, 0},
    {"names start at the directory end", [](auto& f, auto& l) {
         // The name offset counts from the NAME chunk and 16 + dirSize is the directory's end in
         // the file, so no byte is left for names.
         Put32(f, l.name + 12, static_cast<uint32_t>(16 + l.dirSize - l.name));
     }, 0},
    {"names lack their terminators", [](auto& f, auto& l) {
         // Leaves a single byte of name space, which is then made non-zero, so the search for a
         // terminator has to stop at the directory's end.
         Put32(f, l.name + 12, static_cast<uint32_t>(16 + l.dirSize - 1 - l.name));
         f[16 + l.dirSize - 1] = 'x';
     }, 0},
    {"first entry starts past the file", [](auto& f, auto& l) { Put32(f, l.table, 0x7FFF'0000u); }, 1},
    {"first entry runs past the file", [](auto& f, auto& l) { Put32(f, l.table + 4, static_cast<uint32_t>(f.size())); }, 1},
    {"second entry wraps around", [](auto& f, auto& l) {
         // 0xFFFFFFF0 + 0x40 gives 0x30 in 32 bits, so a sum taken in that width would seem to lie
         // inside the file.
         Put32(f, l.table + 8, 0xFFFF'FFF0u);
         Put32(f, l.table + 12, 0x40);
     }, 1},
    {"second entry huge", [](auto& f, auto& l) { Put32(f, l.table + 12, 0xFFFF'FFFFu); }, 1},
    {"file cut inside the second entry", [](auto& f, auto&) { f.resize(f.size() - 6); }, 1},
    {"packed directory lies about its size", [](auto& f, auto&) {
         f = PackedDirectoryArchive();
         // Byte 12 of a packed block holds its unpacked size; the claim here is 1.75 GiB for a
         // directory of two entries.
         Put32(f, 16 + 12, 0x7000'0000u);
     }, 0},
    {"packed directory stream cut", [](auto& f, auto&) {
         f = PackedDirectoryArchive();
         const uint32_t dir = Get32(f, 12) - 16;
         // Clearing the second half leaves the file size and the archive header as they were, so
         // the damage shows only in unpacking.
         for (uint32_t i = 16 + dir / 2; i < 16 + dir; ++i) f[i] = 0;
     }, 0},
    {"packed directory claims too little", [](auto& f, auto&) {
         f = PackedDirectoryArchive();
         Put32(f, 16 + 12, 20);
     }, 0},
};
// clang-format on

class DamagedArchiveTest : public ::testing::TestWithParam<DamagedArchive> {};

TEST_P(DamagedArchiveTest, LoadsOnlyWholeEntriesAndStaysInsideTheFile) {
    tools::ArchiveWriter writer;
    writer.Add("one.bin", std::string("first entry"));
    writer.Add("two.bin", std::string("second entry"));
    auto file = writer.Build();
    // Build runs twice, and both results must agree byte for byte, or positions taken from the
    // second would not fit the first.
    GetParam().damage(file, LayoutOf(writer.Build()));
    const auto loaded = Load(file);
    EXPECT_EQ(loaded.names.size(), GetParam().entriesLoaded) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedArchiveTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& test) { return CaseName(test); });

// A packed entry that cannot be unpacked is still handed on in its packed form, so a caller has to
// ask IsCompressed before using the bytes.
TEST(ArchiveReaderTest, DamagedPackedEntryArrivesPacked) {
    tools::ArchiveWriter writer;
    writer.Add("bad.bin", Compressible(50), Packing::kPacked);
    writer.Add("good.bin", Compressible(50), Packing::kPacked);
    auto file = writer.Build();
    const Layout l = LayoutOf(file);
    const size_t first = Get32(file, 12) + Get32(file, l.table);
    // Offset 30 lies 14 bytes past the 16-byte block header, inside the packed stream.
    file[first + 30] ^= 0xFF;
    const auto loaded = Load(file);
    ASSERT_EQ(loaded.names.size(), 2u);
    EXPECT_TRUE(loaded.bytes[0]->IsCompressed());
    EXPECT_FALSE(loaded.bytes[1]->IsCompressed());
}

// The reader reuses one read buffer from entry to entry: every entry handed
// on, plain, unpacked or damaged, keeps its own bytes while later, larger
// and smaller entries are read.
TEST(ArchiveReaderTest, MixedEntriesKeepTheirOwnBytesWhileLaterOnesAreRead) {
    // clang-format off
    const struct {
        std::string text;
        Packing packing;
        bool damaged;
    } entries[] = {
        {Compressible(400), Packing::kPacked, false}, {"ab", Packing::kPlain, false},
        {"", Packing::kPlain, false},                 {Compressible(300), Packing::kPacked, true},
        {Compressible(5), Packing::kPacked, false},   {Compressible(600), Packing::kPlain, false},
        {Compressible(80), Packing::kPacked, true},   {Compressible(700), Packing::kPacked, false},
        {"xyz", Packing::kPlain, false},
    };
    // clang-format on
    tools::ArchiveWriter writer;
    for (size_t i = 0; i < std::size(entries); ++i)
        writer.Add("e" + std::to_string(i), entries[i].text, entries[i].packing);
    auto file = writer.Build();
    const size_t table = LayoutOf(file).table;
    std::vector<std::vector<uint8_t>> stored;
    for (size_t i = 0; i < std::size(entries); ++i) {
        const size_t at = Get32(file, 12) + Get32(file, table + 8 * i);
        // The flip comes before the copy into stored, so stored holds what the reader will meet.
        // Offset 20 is past the block header because only packed entries are marked as damaged.
        if (entries[i].damaged) file[at + 20] ^= 0xFF;
        stored.emplace_back(file.begin() + at, file.begin() + at + Get32(file, table + 8 * i + 4));
    }
    const auto loaded = Load(file);
    ASSERT_EQ(loaded.names.size(), std::size(entries));
    for (size_t i = 0; i < std::size(entries); ++i) {
        const auto& b = *loaded.bytes[i];
        if (entries[i].damaged) {
            EXPECT_EQ(std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize()), stored[i]) << i;
            continue;
        }
        EXPECT_FALSE(b.IsCompressed()) << i;
        EXPECT_EQ(Text(b, entries[i].text.size()), entries[i].text) << i;
        EXPECT_LT(b.GetSize(), entries[i].text.size() + 4) << i;
        // Zero up to the end of the last word, read buffer or not.
        const uint32_t words = (static_cast<uint32_t>(entries[i].text.size()) + 3) / 4 * 4;
        // Runs to the word end, not to GetSize, so the pad must exist even where the size does not
        // count it. "ab" gives 4 and checks bytes 2 and 3; the empty text gives 0 and checks
        // nothing.
        for (uint32_t k = static_cast<uint32_t>(entries[i].text.size()); k < words; ++k)
            EXPECT_EQ(b.GetData()[k], 0) << i;
    }
}

}  // namespace
