/*
 * Checks how text becomes integers and how a parsed profile answers lookups and is written back,
 * comparing exact results down to the line endings.
 */
#include "platform/system/profile.h"

#include <gtest/gtest.h>

namespace {

using platform::system::ParseProfileInt;
using platform::system::Profile;

TEST(ProfileInt, ReadsSignAndDigitsAndStopsAtTheRest) {
    // Reading 0x10 stops at the x and keeps the 0, while a number too large for an int becomes the
    // nearest int limit.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},   {"  -17", -17}, {"+5", 5},       {"12abc", 12},          {"abc", 0},
        {"", 0},      {"-", 0},       {"0x10", 0},     {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

TEST(Profile, MissingKeysAndSectionsGiveTheFallback) {
    Profile p;
    p.Parse("[A]\nx=1\n[B]\n");
    EXPECT_EQ(p.GetInt("A", "y", 7), 7);
    EXPECT_EQ(p.GetInt("C", "x", 7), 7);
    EXPECT_EQ(p.GetString("B", "x", "none"), "none");
    // Section and key names match in either case, so a and X find x=1 under [A].
    EXPECT_EQ(p.GetString("a", "X", "none"), "1");
    // An empty value is there: it reads as text without digits.
    p.Parse("[A]\nx=\n");
    EXPECT_EQ(p.GetInt("A", "x", 7), 0);
    EXPECT_EQ(p.GetString("A", "x", "d"), "");
}

TEST(Profile, WritesReplaceInPlaceAppendToTheSectionOrAppendTheSection) {
    Profile p;
    p.Parse("; head\r\n[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n");
    p.SetString("a", "X", "9");
    p.SetString("A", "z", "3");
    p.SetString("C", "w", "4");
    // X=9 stays on the old line but takes the caller's spelling; z goes after the note, before the
    // blank line that ends [A].
    EXPECT_EQ(p.Serialize(), "; head\r\n[A]\r\nX=9\r\n; note\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

}  // namespace
