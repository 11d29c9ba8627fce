/*
 * Checks a store of sections and key=value lines, first on text in memory, then on files on disk.
 * Text goes in through Parse or Load, is read or changed by section and key, and comes out of
 * Serialize, which is compared byte for byte so that comments, blank lines and line ends count
 * too. The file tests load one Profile repeatedly, which also shows what a load leaves of the one
 * before.
 */
#include "platform/system/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using platform::system::ParseProfileInt;
using platform::system::Profile;

// Reading stops at the first character that is no digit, so "0x10" gives 0. Numbers beyond the
// range of int stop at its ends. The low end is spelled -2147483647 - 1 because 2147483648 does
// not fit in an int.
TEST(ProfileInt, ReadsSignAndDigitsAndStopsAtTheRest) {
    // clang-format off
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},   {"  -17", -17}, {"+5", 5},       {"12abc", 12},          {"abc", 0},
        {"", 0},      {"-", 0},       {"0x10", 0},     {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"-99999999999", -2147483647 - 1},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

TEST(Profile, MissingKeysAndSectionsGiveTheFallback) {
    Profile p;
    p.Parse("[A]\nx=1\n[B]\n");
    EXPECT_EQ(p.GetInt("A", "y", 7), 7);
    EXPECT_EQ(p.GetInt("C", "x", 7), 7);
    EXPECT_EQ(p.GetString("B", "x", "none"), "none");
    // Section and key names match without regard to case.
    EXPECT_EQ(p.GetString("a", "X", "none"), "1");
    // An empty value is there: it reads as text without digits.
    p.Parse("[A]\nx=\n");
    EXPECT_EQ(p.GetInt("A", "x", 7), 0);
    EXPECT_EQ(p.GetString("A", "x", "d"), "");
}

TEST(Profile, WritesReplaceInPlaceAppendToTheSectionOrAppendTheSection) {
    Profile p;
    p.Parse("; head\r\n[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n");
    // The replaced line takes the caller's spelling of the key, X for x, while the section line
    // keeps its own. The new z goes in ahead of the blank line, so that line still parts [A] from
    // [B].
    p.SetString("a", "X", "9");
    p.SetString("A", "z", "3");
    p.SetString("C", "w", "4");
    EXPECT_EQ(p.Serialize(), "; head\r\n[A]\r\nX=9\r\n; note\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

// Files as editors write them: every line end, a byte-order mark. Each must
// read its first section, and a write must land in it rather than in a
// second one appended at the end.
TEST(Profile, EveryLineEndAndAByteOrderMarkReadTheSameAndAreWrittenInPlace) {
    const struct {
        const char* what;
        std::string text;
        std::string written;
    } cases[] = {
        {"CRLF", "[A]\r\nname=X\r\n[B]\r\nv=1\r\n", "[A]\r\nname=Y\r\n[B]\r\nv=1\r\n"},
        {"LF", "[A]\nname=X\n[B]\nv=1\n", "[A]\r\nname=Y\r\n[B]\r\nv=1\r\n"},
        {"CR", "[A]\rname=X\r[B]\rv=1\r", "[A]\r\nname=Y\r\n[B]\r\nv=1\r\n"},
        {"mixed, no end on the last line", "[A]\rname=X\n\r\n[B]\r\nv=1", "[A]\r\nname=Y\r\n\r\n[B]\r\nv=1\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF[A]\r\nname=X\r\n[B]\r\nv=1\r\n",
         "\xEF\xBB\xBF[A]\r\nname=Y\r\n[B]\r\nv=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p;
        p.Parse(c.text);
        EXPECT_EQ(p.GetString("A", "name", "none"), "X");
        EXPECT_EQ(p.GetInt("B", "v", 7), 1);
        p.SetString("A", "name", "Y");
        EXPECT_EQ(p.Serialize(), c.written);
    }
}

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of one another's folder.
        dir_ = std::filesystem::path(::testing::TempDir()) / ("korvane_profile_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Put(const std::string& bytes) {
        const std::string path = (dir_ / "KRV.ini").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller loads it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(ProfileFile, WhatCannotBeReadIsToldApartFromWhatIsMissing) {
    using platform::system::ProfileLoad;
    Profile p;
    EXPECT_EQ(p.Load((dir_ / "none.ini").string()), ProfileLoad::kMissing);
    EXPECT_EQ(p.Load(Put("[A]\nx=1\n")), ProfileLoad::kRead);
    EXPECT_EQ(p.GetInt("A", "x", 0), 1);
    EXPECT_EQ(p.Load(dir_.string()), ProfileLoad::kUnreadable) << "a folder";
    EXPECT_EQ(p.GetInt("A", "x", 0), 0) << "and nothing of the last file stays";

    // UTF-16, with a byte-order mark either way round, or without one.
    for (const std::string& utf16 : {std::string("\xFF\xFE[\0A\0]\0", 8), std::string("\xFE\xFF\0[\0A\0]", 8),
                                     std::string("[\0A\0]\0\r\0\n\0", 10)}) {
        EXPECT_EQ(p.Load(Put(utf16)), ProfileLoad::kRefused);
        EXPECT_EQ(p.Serialize(), "");
    }

    // Past 1 MiB, the whole lines before it.
    std::string big = "[A]\r\nx=1\r\n";
    while (big.size() < Profile::kMaxSize - 6) big += "; padding\r\n";
    big.resize(Profile::kMaxSize - 6);
    // The 6 bytes left under the limit hold the line end and "y=12". Keeping the cut line would
    // give y a plausible but wrong 12, so the key has to be missing and read as the fallback 0.
    big += "\r\ny=1234567\r\n";  // the limit falls after "y=12"
    EXPECT_EQ(p.Load(Put(big)), ProfileLoad::kCut);
    EXPECT_EQ(p.GetInt("A", "x", 0), 1);
    EXPECT_EQ(p.GetInt("A", "y", 0), 0);
}

}  // namespace
