/*
 * Packs folders into archives, lists and extracts them, and checks the text conversion used for
 * TSV files. The round trip writes a small tree with Put, packs it, extracts it to a second folder
 * and compares the two through Tree. The refusal tests build their archives with ArchiveWriter
 * directly, because it accepts entry names that no real folder would yield, and then look at the
 * disk to see that nothing was written. Each test that touches the disk with files works in its
 * own temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/fixtures/content_fixtures.h"
#include "tools/content/archive_writer.h"
#include "tools/content/pack_tool.h"
#include "tools/content/tsv_writer.h"
#include "tools/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Keys are paths relative to the root with forward slashes on every platform, so trees under
// different roots can be compared with ==. Folders are skipped, which means an empty folder does
// not count as a difference.
std::map<std::string, std::vector<uint8_t>> Tree(const std::string& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(tools::ReadFileBytes(e.path().string(), &bytes)) << e.path();
        files[fs::relative(e.path(), root).generic_string()] = bytes;
    }
    return files;
}

// The ASSERT only leaves this helper and not the test that called it, so a failed write is
// reported while the caller carries on.
void Put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(tools::WriteFileBytes(path, text.data(), text.size())) << path;
}

TEST(PackToolTest, FolderRoundTripsPlainAndPacked) {
    for (bool packed : {false, true}) {
        fixtures::TempDir tmp;
        const std::string src = tmp.File("src"), out = tmp.File("out");
        Put(src + "/params.tsv", std::string(1000, 'p'));
        Put(src + "/tex/title.png", "not really a picture");
        // Seven bytes is an odd size, so padding left on the extracted file would show up in the
        // comparison. It is also too short to shrink, which is why this entry stays plain even
        // when packing is asked for.
        Put(src + "/tex/deeper/odd size.bin", std::string(7, '\x01'));
        Put(src + "/__debug.txt", "");
        std::vector<uint8_t> archive;
        std::string error;
        ASSERT_TRUE(tools::PackDirectory(src, packed, &archive, &error)) << error;

        std::vector<tools::ListedEntry> listed;
        ASSERT_TRUE(tools::ListArchive(archive, &listed, &error)) << error;
        ASSERT_EQ(listed.size(), 4u);
        // Entries are expected in byte order of their names, not in the order the file system
        // returns them: '_' is 0x5F, 'p' is 0x70 and 't' is 0x74.
        EXPECT_EQ(listed[0].name, "__debug.txt");
        EXPECT_EQ(listed[1].name, "params.tsv");
        EXPECT_EQ(listed[1].packed, packed) << "only what shrinks is packed";
        EXPECT_EQ(listed[1].unpackedSize, 1000u);
        EXPECT_EQ(listed[2].name, "tex/deeper/odd size.bin");
        EXPECT_FALSE(listed[2].packed);

        ASSERT_TRUE(tools::ExtractArchive(archive, out, &error)) << error;
        EXPECT_EQ(Tree(out), Tree(src)) << "exact sizes, no pad bytes";
    }
}

TEST(PackToolTest, SafeNames) {
    for (const char* ok : {"a.bin", "tex/title.png", "tex\\title.png", "a..b", ".hidden"})
        EXPECT_TRUE(tools::IsSafeEntryName(ok)) << ok;
    // Both slashes count as separators, and each part between them is judged whole. "a..b" passes
    // above because its dots are inside a name, while "a\\..\\x" fails because one part is exactly
    // "..". Empty parts, as in "a//b" and "a/", are refused too.
    for (const char* bad :
         {"", "/etc/passwd", "\\x", "../x", "a/../../x", "a\\..\\x", "..", ".", "a//b", "a/", "a/./b"})
        EXPECT_FALSE(tools::IsSafeEntryName(bad)) << bad;
}

// Every entry is checked, and every packed one unpacked, before anything is
// written: a refused archive leaves no file behind, not even the first good
// one. Messages name the entry by its index, with stray bytes escaped.
TEST(PackToolTest, ExtractRefusesWholeArchivesAndWritesNothing) {
    // Every archive starts with the good entry first.txt at index 0, so the bad one is entry 1 in
    // the messages. The name with the stray byte is split into two literals because a hex escape
    // takes every hex digit that follows it and would swallow the e of "evil".
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> more;  // after a good first entry
        bool damagePacked;
        const char* error;
    } cases[] = {
        {"a name up and out", {{"../escaped.txt", "evil"}}, false, "refusing entry 1 \"../escaped.txt\""},
        {"a name up and out of a folder", {{"sub/../../escaped.txt", "evil"}}, false, "outside the folder"},
        {"an absolute name", {{"/tmp/escaped.txt", "evil"}}, false, "outside the folder"},
        {"backslashes up and out", {{"sub\\..\\..\\escaped.txt", "evil"}}, false, "outside the folder"},
        {"a stray byte in a bad name",
         {{"../\x01"
           "evil",
           "evil"}},
         false,
         "entry 1 \"../\\x01evil\""},
        {"no name", {{"", "evil"}}, false, "entry 1 (no name)"},
        {"one file twice", {{"first.txt", "again"}}, false, "clashes with entry 0 \"first.txt\""},
        {"a file where a folder goes", {{"first.txt/inner.txt", "x"}}, false, "clashes with"},
        {"a damaged packed entry", {{"packed.bin", std::string(4000, 'p')}}, true, "damaged packed entry 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir tmp;
        tools::ArchiveWriter w;
        w.Add("first.txt", std::string("fine"));
        for (const auto& [name, text] : c.more)
            w.Add(name, text,
                  c.damagePacked ? tools::ArchiveWriter::Packing::kPacked : tools::ArchiveWriter::Packing::kPlain);
        auto archive = w.Build();
        if (c.damagePacked) {
            // The damage is done after Build, so the entry's name and place in the archive are
            // still good and only unpacking can reveal the problem.
            ASSERT_TRUE(fixtures::DamageFirstPackedBlock(&archive));
        }
        std::string error;
        EXPECT_FALSE(tools::ExtractArchive(archive, tmp.File("out"), &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(tmp.File("out"))) << "nothing is written from a refused archive";
        // This is where "../escaped.txt" would land when resolved from the out folder.
        EXPECT_FALSE(fs::exists(tmp.File("escaped.txt")));
    }
}

// What is already in the folder: a link that could point anywhere, or a
// folder where a file goes, refuses the archive before anything is written.
TEST(PackToolTest, ExtractDoesNotWriteThroughALinkOrOverAFolder) {
    for (bool link : {true, false}) {
        fixtures::TempDir tmp;
        fs::create_directories(tmp.File("out"));
        fs::create_directories(tmp.File("elsewhere"));
        if (link)
            fs::create_directory_symlink(tmp.File("elsewhere"), tmp.File("out/sub"));
        else
            fs::create_directories(tmp.File("out/sub/x.txt"));
        tools::ArchiveWriter w;
        // The good entry comes first on purpose. If checking and writing were done entry by entry,
        // a.txt would already exist when sub/x.txt is refused.
        w.Add("a.txt", std::string("fine"));
        w.Add("sub/x.txt", std::string("evil"));
        std::string error;
        EXPECT_FALSE(tools::ExtractArchive(w.Build(), tmp.File("out"), &error)) << link;
        EXPECT_FALSE(fs::exists(tmp.File("elsewhere/x.txt")));
        EXPECT_FALSE(fs::exists(tmp.File("out/a.txt"))) << link;
    }
}

TEST(PackToolTest, ListRefusesDamagedArchives) {
    tools::ArchiveWriter w;
    w.Add("a.bin", std::string(64, 'a'));
    auto archive = w.Build();
    std::vector<tools::ListedEntry> listed;
    std::string error;
    // The shortened copy leaves the original whole, so the changed first byte below is tested on
    // an archive of full length.
    auto cut = archive;
    cut.resize(cut.size() - 8);
    EXPECT_FALSE(tools::ListArchive(cut, &listed, &error));
    archive[0] = 'X';
    EXPECT_FALSE(tools::ListArchive(archive, &listed, &error));
    EXPECT_FALSE(tools::ExtractArchive(archive, "unused", &error));
}

TEST(TsvWriterTest, Utf8BecomesUtf16LeWithByteOrderMark) {
    std::vector<uint8_t> out;
    // U+00E9 fits one UTF-16 unit and gives E9 00. U+1F600 does not: less 0x10000 it is 0xF600,
    // which splits into the surrogates D83D and DE00, each stored low byte first.
    ASSERT_TRUE(tools::TsvFromUtf8("A\t\xC3\xA9\xF0\x9F\x98\x80\n", &out));
    EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFE, 'A', 0, '\t', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, '\n', 0}));
    ASSERT_TRUE(tools::TsvFromUtf8("\xEF\xBB\xBFZ", &out));
    EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFE, 'Z', 0})) << "a UTF-8 BOM is not doubled";
    // In order: a sequence cut short, an overlong form of zero, an encoded surrogate, a value
    // above U+10FFFF, a continuation byte with no lead, and a byte that UTF-8 never uses.
    for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xFF"})
        EXPECT_FALSE(tools::TsvFromUtf8(bad, &out)) << "rejects malformed UTF-8";
}

TEST(TsvWriterTest, FormatQuotesOnlyWhereNeeded) {
    // A tab, quote or newline inside a field would otherwise read as structure, so such a field is
    // wrapped in quotes and its own quotes are doubled.
    EXPECT_EQ(tools::FormatTsv({{"K", "plain"}, {"Q", "a\t\"b\""}, {"L", "x\ny"}}),
              "K\tplain\nQ\t\"a\t\"\"b\"\"\"\nL\t\"x\ny\"\n");
}

}  // namespace
