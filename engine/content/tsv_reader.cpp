/*
 * Splits UTF-16LE text into rows of cells. ReadAll sets up a cursor and calls ReadLine until the
 * cursor reports the end of the text; ReadLine joins physical lines for as long as a quote stays
 * open. FindDamage is a separate check that returns a reason, or an empty string when it has no
 * objection.
 */
#include "engine/content/tsv_reader.h"

#include <cstdio>

namespace qor {

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kLf = u'\n';
constexpr char16_t kCr = u'\r';
constexpr char16_t kBom = 0xFEFF;
constexpr char16_t kQuote = u'"';

// Built from single bytes, low one first, so neither the alignment of the text nor the byte order
// of the machine matters.
char16_t UnitAt(const uint8_t* p) { return static_cast<char16_t>(p[0] | p[1] << 8); }

// One physical line without its LF, CRs and BOMs.
void ReadPhysicalLine(TsvReader::Cursor& c, std::u16string& line) {
    line.clear();
    while (c.current < c.end) {
        const char16_t u = UnitAt(c.current);
        c.current += 2;
        if (u == kLf) break;
        if (u == kCr || u == kBom) continue;
        line.push_back(u);
    }
}

}  // namespace

void TsvReader::SetCursor(Cursor& cursor, const void* text, uint32_t bytes) {
    cursor.start = static_cast<const uint8_t*>(text);
    cursor.size = cursor.start ? bytes : 0;
    // The range is a whole number of units, so steps of two bytes land exactly on the end. Null
    // text gives an empty range, and the first ReadLine then reports the end.
    cursor.end = cursor.start ? cursor.start + (cursor.size & ~1u) : nullptr;
    cursor.current = cursor.start;
    cursor.endOfText = false;
}

bool TsvReader::ReadLine(Cursor& c, Row& cells) {
    cells.clear();
    if (c.current >= c.end) {
        c.endOfText = true;
        return false;
    }
    String cell;
    String line;
    bool quoted = false;
    bool continued = false;
    for (;;) {
        ReadPhysicalLine(c, line);
        // A blank line also returns false, but leaves endOfText unset; only that flag tells it
        // from the end of the text.
        if (line.empty()) return false;
        // Puts back the line feed that ReadPhysicalLine removed, as it lies inside the quotes and
        // belongs to the cell.
        if (continued) cell.push_back(kLf);
        const size_t n = line.size();
        for (size_t i = 0; i < n; ++i) {
            const char16_t u = line[i];
            if (u == kTab && !quoted) {
                cells.push_back(std::move(cell));
                cell.clear();
            } else if (u == kQuote && !quoted) {
                quoted = true;
            } else if (u == kQuote) {
                if (i + 1 == n) {
                    quoted = false;
                } else if (line[i + 1] == kQuote) {
                    // A doubled quote inside quotes stands for one: "a""b" gives a"b. The
                    // end-of-line test comes first so that line[i + 1] exists.
                    cell.push_back(kQuote);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.push_back(u);
            }
        }
        if (!quoted) {
            // No tab follows the last cell, so it is added here. A line of "a" and a tab therefore
            // gives two cells, the second empty.
            cells.push_back(std::move(cell));
            return true;
        }
        continued = true;
    }
}

bool TsvReader::ReadAll(const void* text, uint32_t bytes) {
    rowCount_ = 0;
    maxCellCount_ = 0;
    rows_.clear();
    Cursor cursor;
    SetCursor(cursor, text, bytes);
    Row row;
    for (;;) {
        ReadLine(cursor, row);
        // Tests the flag and not ReadLine's result, so a blank line is kept as a row without cells
        // and does not end the table.
        if (cursor.endOfText) break;
        // The width has to be taken before the row is moved away.
        if (static_cast<int32_t>(row.size()) > maxCellCount_) maxCellCount_ = static_cast<int32_t>(row.size());
        rows_.push_back(std::move(row));
        ++rowCount_;
    }
    return true;
}

// Zero padding must be trimmed by the caller, because a zero unit counts as damage even at the
// end.
std::string TsvReader::FindDamage(const void* text, uint32_t bytes) {
    const auto* p = static_cast<const uint8_t*>(text);
    if (!p) return {};
    if (bytes % 2) return "tsv: " + std::to_string(bytes) + " bytes, an odd count: not UTF-16LE text";
    bool visible = false;
    for (uint32_t at = 0; at < bytes; at += 2) {
        const char16_t u = UnitAt(p + at);
        if (u == 0) return "tsv: a NUL character at offset " + std::to_string(at) + ": not UTF-16LE text";
        const bool high = u >= 0xD800 && u < 0xDC00, low = u >= 0xDC00 && u < 0xE000;
        const bool pairs = high && at + 2 < bytes && UnitAt(p + at + 2) >= 0xDC00 && UnitAt(p + at + 2) < 0xE000;
        if ((high && !pairs) || low) {
            char unit[8];
            std::snprintf(unit, sizeof unit, "%04X", unsigned(u));
            return std::string("tsv: an unpaired surrogate 0x") + unit + " at offset " + std::to_string(at) +
                   ": not UTF-16LE text";
        }
        // Steps over the low half of a valid pair, which the next turn would otherwise report as
        // unpaired.
        if (pairs) at += 2;
        if (u != kTab && u != kLf && u != kCr && u != kBom && u != u' ') visible = true;
    }
    // Text of only blanks, line ends and BOMs is an empty table, not damage.
    if (!visible) return {};
    TsvReader table;
    table.ReadAll(text, bytes);
    for (int32_t row = 0; row < table.GetRowCount(); ++row)
        if (table.GetRow(row).size() >= 2 && !table.GetRow(row)[0].empty()) return {};
    return "tsv: no row holds a name, a tab and a value (is the text UTF-16LE?)";
}

// Rows differ in length, so the column is checked against its own row. The reference points into
// the reader and must not outlive it or a later ReadAll.
const TsvReader::String& TsvReader::GetCell(int32_t row, int32_t column) const {
    if (row < 0 || row >= rowCount_ || column < 0 || column >= static_cast<int32_t>(rows_[row].size()))
        return defaultCell_;
    return rows_[row][column];
}

}  // namespace qor
