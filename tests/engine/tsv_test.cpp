/*
 * Checks the path from raw UTF-16 bytes to typed table values. TsvReader splits text into rows and
 * cells; the parameter map takes the first cell of a row as key and the second as value, and holds
 * the value as text, integer and float with flags for the conversions that succeeded. The content
 * reader adds a reason when the bytes are no table. Most cases are written as UTF-8 and turned
 * into UTF-16 by a fixture, so a byte-order mark, padding or broken units can be added on purpose.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/content_reader.h"
#include "engine/content/number_parse.h"
#include "engine/content/param_map.h"
#include "engine/content/tsv_reader.h"
#include "tests/fixtures/case_name.h"
#include "tests/fixtures/content_fixtures.h"
#include "tools/content/packed_block_writer.h"

namespace {

using Map = qor::BasicParamMap<char16_t>;
using fixtures::U16;

std::shared_ptr<qor::BinData> Buffer(const std::vector<uint8_t>& bytes) {
    auto b = std::make_shared<qor::BinData>();
    b->Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return b;
}

Map MapOf(const std::string& utf8) {
    Map map;
    // EXPECT and not ASSERT, because ASSERT returns without a value, which a function that returns
    // a Map cannot do.
    EXPECT_TRUE(map.LoadTsv(Buffer(fixtures::Utf16Tsv(utf8))));
    return map;
}

struct ValueCase {
    std::u16string text;
    // A sum of 1 for text, 2 for a valid integer and 4 for a valid float: 7 is a whole number in
    // range, 5 a number that is only a float, 1 mere text.
    uint32_t flags;
    // 0 where the integer conversion fails, even if the float holds: "1.5" gives 0 and 1.5.
    int32_t intValue;
    float floatValue;
};

const float kInf = std::numeric_limits<float>::infinity();

// Integer and float are judged apart. 2147483648 is one above the int32 range and stays a float;
// 1e39 is beyond float and is refused, though inf is accepted by name. A space, a trailing letter
// or an unfinished exponent makes the whole text no number, so "1.5f" does not yield 1.5.
const ValueCase kValues[] = {
    {u"12", 7, 12, 12.0f},
    {u"1.5", 5, 0, 1.5f},
    {u"abc", 1, 0, 0.0f},
    {u" 12", 1, 0, 0.0f},
    {u"12 ", 1, 0, 0.0f},
    {u"\t12", 1, 0, 0.0f},
    {u"", 1, 0, 0.0f},
    {u"-12", 7, -12, -12.0f},
    {u"+12", 7, 12, 12.0f},
    {u"+", 1, 0, 0.0f},
    {u"-", 1, 0, 0.0f},
    {u"007", 7, 7, 7.0f},
    {u"2147483647", 7, 2147483647, 2147483648.0f},
    {u"-2147483648", 7, std::numeric_limits<int32_t>::min(), -2147483648.0f},
    {u"2147483648", 5, 0, 2147483648.0f},
    {u"99999999999999999999", 5, 0, 1e20f},
    {u"1e3", 5, 0, 1000.0f},
    {u"-2.5E-1", 5, 0, -0.25f},
    {u".5", 5, 0, 0.5f},
    {u"5.", 5, 0, 5.0f},
    {u".", 1, 0, 0.0f},
    {u"1e", 1, 0, 0.0f},
    {u"1e+", 1, 0, 0.0f},
    {u"1.5f", 1, 0, 0.0f},
    {u"1,5", 1, 0, 0.0f},
    {u"0x10", 1, 0, 0.0f},
    {u"1e39", 1, 0, 0.0f},
    {u"inf", 5, 0, kInf},
    {u"-Infinity", 5, 0, -kInf},
    {u"infin", 1, 0, 0.0f},
    {u"\uFF11\uFF12", 1, 0, 0.0f},  // full-width digits are not digits
    // Correct rounding: 16777217 lies halfway and goes to even; just above
    // 1 + 2^-24 must round up, which a detour through double gets wrong.
    {u"16777217", 7, 16777217, 16777216.0f},
    {u"0.1", 5, 0, 0.1f},
    {u"1.00000005960464477539062500001", 5, 0, 1.00000011920928955078125f},
    // The zero pad of an unpacked entry does not spoil a number.
    {std::u16string(u"12\0\0", 4), 7, 12, 12.0f},
};

class TsvValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TsvValueTest, ConvertsLikeTheGamesConversion) {
    Map map;
    ASSERT_TRUE(map.SetValue(u"KEY", GetParam().text));
    const Map::Value* v = map.Find(u"KEY");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->text, GetParam().text);
    EXPECT_EQ(v->flags, GetParam().flags);
    EXPECT_EQ(v->intValue, GetParam().intValue);
    EXPECT_EQ(v->floatValue, GetParam().floatValue);
    bool valid = false;
    EXPECT_EQ(map.GetInt(u"KEY", &valid), GetParam().intValue);
    EXPECT_EQ(valid, (GetParam().flags & 2) != 0);
    // Only the validity is asked for here, as the stored float was compared above.
    map.GetFloat(u"KEY", &valid);
    EXPECT_EQ(valid, (GetParam().flags & 4) != 0);
}

// GoogleTest names may hold only letters, digits and underscores, so the text of each case is
// spelt out.
INSTANTIATE_TEST_SUITE_P(Table, TsvValueTest, ::testing::ValuesIn(kValues),
                         [](const auto& test) { return fixtures::SpeltCaseName(test.param.text); });

TEST(TsvValueTest, NanConvertsAsFloatOnly) {
    // NaN stands apart from the table because it is unequal to itself, so the table's equality
    // check would fail.
    Map map;
    for (const char16_t* text : {u"nan", u"-NaN", u"nan(123)"}) {
        map.SetValue(u"K", text);
        EXPECT_EQ(map.Find(u"K")->flags, 5u);
        EXPECT_TRUE(std::isnan(map.GetFloat(u"K")));
    }
    // A bracket that is opened must be closed, or the text is no number.
    map.SetValue(u"K", u"nan(");
    EXPECT_EQ(map.Find(u"K")->flags, 1u);
}

// Switches the process to the first installed locale whose decimal point
// is a comma, and back again.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            // The std::locale constructor throws for a name that is not installed, and the loop
            // goes on to the next one.
            try {
                std::locale::global(std::locale(name));  // the C library's locale too
            } catch (const std::runtime_error&) {
                continue;
            }
            if (std::string(std::localeconv()->decimal_point) == ",") {
                name_ = name;
                return;
            }
            // An installed locale whose decimal point is no comma is undone before the next is
            // tried, so name_ is set only for one that fits.
            std::locale::global(saved_);
        }
    }
    ~CommaDecimalLocale() { std::locale::global(saved_); }
    const std::string& Name() const { return name_; }

private:
    // locale::global returns the locale it replaces, so this initializer both switches to the
    // classic locale and keeps the former one for the destructor. It runs before the constructor
    // body.
    std::locale saved_ = std::locale::global(std::locale::classic());
    // Empty when no fitting locale was found, which makes the test skip.
    std::string name_;
};

TEST(TsvValueTest, ParsersDoNotDependOnTheCLocale) {
    // Lives until the test returns, so the former locale comes back after a skip or a failed
    // assertion too.
    const CommaDecimalLocale comma;
    if (comma.Name().empty())
        GTEST_SKIP() << "no locale with a comma decimal point is installed (scripts/setup makes de_DE.UTF-8)";
    // Proves that the locale is in force: strtod stops at the point and gives 3. Without this the
    // checks below could pass and show nothing.
    ASSERT_EQ(std::strtod("3.25", nullptr), 3.0) << comma.Name() << " reads a point as the end of the number";
    // The game's files have '.' as the decimal point whatever the locale.
    float f = 0;
    ASSERT_TRUE(qor::ParseFloat(u"3.25", 4, &f));
    EXPECT_EQ(f, 3.25f);
    // Refused although the current locale writes numbers this way.
    EXPECT_FALSE(qor::ParseFloat(u"3,25", 4, &f));
    bool valid = false;
    EXPECT_EQ(MapOf("K\t3.25").GetFloat(u"K", &valid), 3.25f);
    EXPECT_TRUE(valid);
}

TEST(TsvMapTest, CrlfLineGivesKeyWithAllThreeValues) {
    const Map map = MapOf("KEY\t12\r\n");
    const Map::Value* v = map.Find(u"KEY");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->text, u"12");
    // 7 also shows that the carriage return is gone, since "12\r" would not convert.
    EXPECT_EQ(v->flags, 7u);
    EXPECT_EQ(map.GetCount(), 1u) << "the byte-order mark is not part of the key";
}

TEST(TsvMapTest, RowShapes) {
    const Map map = MapOf("ONLY\nTHREE\ta\tb\n\tskipped\n\nDUP\t1\nDUP\t2\nLAST\tend");
    // ONLY, THREE, DUP and LAST. The row with an empty key and the blank line add nothing, and the
    // third cell of THREE is ignored.
    EXPECT_EQ(map.GetCount(), 4u);
    ASSERT_NE(map.GetString(u"ONLY"), nullptr);
    EXPECT_EQ(std::u16string(map.GetString(u"ONLY")), u"");
    EXPECT_EQ(std::u16string(map.GetString(u"THREE")), u"a");
    EXPECT_EQ(map.GetInt(u"DUP"), 2) << "a later row replaces an earlier one";
    EXPECT_EQ(std::u16string(map.GetString(u"LAST")), u"end") << "the last row needs no LF";
    EXPECT_EQ(map.Find(u""), nullptr);
    EXPECT_EQ(map.GetString(u"ABSENT"), nullptr);
    // Starts true, so the getter has to clear it for an absent key.
    bool valid = true;
    EXPECT_EQ(map.GetFloat(u"ABSENT", &valid), 0.0f);
    EXPECT_FALSE(valid);
}

TEST(TsvMapTest, QuotedCells) {
    // Inside quotes a tab and a line break are text and two quotes stand for one. The carriage
    // return is dropped even there, so LINES comes back with LF alone. AFTER checks that the
    // reader has left the quoted state.
    const Map map = MapOf(
        "TAB\t\"a\t\"\"b\"\"\"\n"
        "LINES\t\"first\r\nsecond\"\n"
        "MID\tx\"y\tz\"w\n"
        "AFTER\tok\n");
    EXPECT_EQ(std::u16string(map.GetString(u"TAB")), u"a\t\"b\"");
    EXPECT_EQ(std::u16string(map.GetString(u"LINES")), u"first\nsecond");
    EXPECT_EQ(std::u16string(map.GetString(u"MID")), u"xy\tzw") << "a quote opens anywhere in a cell";
    EXPECT_EQ(std::u16string(map.GetString(u"AFTER")), u"ok");
}

TEST(TsvMapTest, PaddingOfAPackedTableIsNotText) {
    // Byte-order mark + "K\t12" is 10 bytes; unpacked it is rounded to 12.
    for (const std::string text : {"K\t12", "KK\t12\n", "K\t12\n"}) {
        // In the first text padding would follow the value, where it could spoil the number; in
        // the others it would follow the last LF, where it could start a row.
        auto packed = tools::PackBlock(fixtures::Utf16Tsv(text));
        auto bytes = Buffer(packed);
        ASSERT_TRUE(bytes->Decompress());
        Map map;
        map.LoadTsv(bytes);
        const char16_t* key = text[1] == 'K' ? u"KK" : u"K";
        bool valid = false;
        EXPECT_EQ(map.GetInt(key, &valid), 12) << text;
        EXPECT_TRUE(valid) << text;
        EXPECT_EQ(map.GetCount(), 1u) << "no row made of padding: " << text;
    }
}

TEST(TsvMapTest, NullBytesAndOddSizesAreHarmless) {
    Map map;
    // No data and empty data count as an empty table, not as a failure.
    EXPECT_TRUE(map.LoadTsv(nullptr));
    EXPECT_TRUE(map.LoadTsv(std::make_shared<qor::BinData>()));
    auto bytes = fixtures::Utf16Tsv("A\t1\n");
    bytes.push_back('B');  // an odd final byte is ignored
    EXPECT_TRUE(map.LoadTsv(Buffer(bytes)));
    EXPECT_EQ(map.GetInt(u"A"), 1);
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_FALSE(map.SetValue(nullptr, u"x"));
    EXPECT_FALSE(map.SetValue(u"x", nullptr));
}

// The tsv reader always gives a map, as the game expects; for text that is
// not a UTF-16LE table it also says why, with the offset. Padding of a
// packed table and empty text are no damage.
TEST(TsvMapTest, ReaderSaysWhyTextIsNoTable) {
    auto units = [](std::vector<uint16_t> u) {
        std::vector<uint8_t> b;
        // Low byte first, as UTF-16LE has it. Raw units let a case hold a NUL or half of a
        // surrogate pair.
        for (uint16_t x : u) b.insert(b.end(), {uint8_t(x), uint8_t(x >> 8)});
        return b;
    };
    auto padded = tools::PackBlock(fixtures::Utf16Tsv("K\t12"));
    auto unpacked = Buffer(padded);
    ASSERT_TRUE(unpacked->Decompress());
    // The UTF-8 text has 12 bytes, so it is not caught as an odd count. Read in pairs, its tab and
    // its LF each merge with a letter, and no separator is found.
    struct Case {
        const char* what;
        std::shared_ptr<qor::BinData> bytes;
        // The start of the expected message; empty means no refusal. Offsets count bytes: the NUL
        // is the fourth unit, so it lies at 3 x 2 = 6.
        std::string reason;
    } cases[] = {
        {"a table", Buffer(fixtures::Utf16Tsv("A\t1\nB\t2\n")), ""},
        {"a table without byte-order mark", Buffer(fixtures::Utf16Tsv("A\t1\n", false)), ""},
        {"a packed table with its padding", unpacked, ""},
        {"no text", Buffer({}), ""},
        {"blank lines only", Buffer(units({'\r', '\n', ' ', '\n'})), ""},
        {"an odd byte count", Buffer({0x41, 0, 9, 0, 0x31}), "tsv: 5 bytes, an odd count"},
        {"a NUL inside", Buffer(units({'A', '\t', '1', 0, 'B', '\t', '2'})), "tsv: a NUL character at offset 6"},
        {"a lone high surrogate", Buffer(units({'A', '\t', 0xD800, '1'})),
         "tsv: an unpaired surrogate 0xD800 at offset 4"},
        {"a lone low surrogate", Buffer(units({0xDC00, '\t', '1'})), "tsv: an unpaired surrogate 0xDC00 at offset 0"},
        {"a surrogate pair is text", Buffer(units({'A', '\t', 0xD83D, 0xDE00})), ""},
        {"UTF-8 text", Buffer({'N', 'A', 'M', 'E', '\t', 'V', 'A', 'L', 'U', 'E', '\n', 'A'}),
         "tsv: no row holds a name, a tab and a value"},
    };
    // One reader serves the whole table, so a reason left over from one case would show in a later
    // case that expects none.
    qor::content::ContentReaderParamMap reader;
    for (const Case& c : cases) {
        EXPECT_TRUE(reader.Read("t.tsv", c.bytes)) << c.what;
        const std::string why = reader.TakeRefusal();
        // rfind at position 0 tests for a prefix. An empty prefix fits any message, hence the
        // second check.
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << c.what << ": " << why;
        EXPECT_EQ(why.empty(), c.reason.empty()) << c.what << ": " << why;
    }
}

struct Structure {
    // One literal below is split after \xBF, because a hex escape would take the following B as
    // one more digit.
    std::string text;
    // A blank line is a row with no cells, whereas a lone tab makes two empty cells.
    std::vector<std::vector<std::string>> rows;
};

// clang-format off
const Structure kStructures[] = {
    {"A\tB\nC\n", {{"A", "B"}, {"C"}}},
    {"A\nB", {{"A"}, {"B"}}},
    {"A\n\nB\n", {{"A"}, {}, {"B"}}},
    {"A\n\n", {{"A"}, {}}},
    {"\r\n", {{}}},
    {"\t\n", {{"", ""}}},
    {"A\xEF\xBB\xBF" "B\tC\n", {{"AB", "C"}}},  // a BOM inside the text is dropped too
    {"\"open\n\nB\tC\n", {{}, {"B", "C"}}},      // an empty line ends a quoted cell's row
    {"K\t\"open\nmore\n", {{"K"}}},                // quotes never closed: the row ends with the text
    {"", {}},
};
// clang-format on

class TsvStructureTest : public ::testing::TestWithParam<Structure> {};

TEST_P(TsvStructureTest, SplitsRowsAndCells) {
    // Encoded without a byte-order mark, so the empty text hands ReadAll zero bytes, which must
    // succeed and give no rows.
    const auto bytes = fixtures::Utf16Tsv(GetParam().text, false);
    qor::TsvReader table;
    ASSERT_TRUE(table.ReadAll(bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_EQ(table.GetRowCount(), static_cast<int32_t>(GetParam().rows.size()));
    size_t widest = 0;
    for (size_t r = 0; r < GetParam().rows.size(); ++r) {
        const auto& want = GetParam().rows[r];
        widest = std::max(widest, want.size());
        ASSERT_EQ(table.GetRow(static_cast<int32_t>(r)).size(), want.size()) << "row " << r;
        for (size_t c = 0; c < want.size(); ++c) EXPECT_EQ(table.GetCell(r, c), U16(want[c])) << r << "," << c;
    }
    // The widest row counts, which is 0 for no rows and for blank rows alone.
    EXPECT_EQ(table.GetMaxCellCount(), static_cast<int32_t>(widest));
    // A row or cell index past the end reads as empty text, so callers can ask for cells that a
    // short row lacks.
    EXPECT_EQ(table.GetCell(99, 0), u"");
    EXPECT_EQ(table.GetCell(0, 99), u"");
}

INSTANTIATE_TEST_SUITE_P(Table, TsvStructureTest, ::testing::ValuesIn(kStructures),
                         [](const auto& test) { return fixtures::SpeltCaseName(test.param.text); });

}  // namespace
