#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// Splits UTF-16LE tab-separated text into rows of cells. BOMs and CRs are
// dropped wherever they occur; a quoted cell may hold tabs, doubled quotes
// and line breaks. Nothing fails: malformed text still gives rows.
class TsvReader {
public:
    using String = std::u16string;
    using Row = std::vector<String>;

    struct Cursor {
        const uint8_t* start = nullptr;
        uint32_t size = 0;
        const uint8_t* end = nullptr;  // start + size rounded down to whole units
        const uint8_t* current = nullptr;
        bool endOfText = false;
    };

    static void SetCursor(Cursor& cursor, const void* text, uint32_t bytes);
    // One logical row. False at the end of the text (end-of-text set) and
    // for a row cut short by an empty physical line.
    static bool ReadLine(Cursor& cursor, Row& cells);

    // Every row of the text; a blank line gives a row without cells.
    bool ReadAll(const void* text, uint32_t bytes);

    // What makes text unusable as a table, though it still gives rows: not
    // UTF-16LE (an odd byte count, a NUL, a lone surrogate, with the offset),
    // or no row with a name and a value. Empty for a usable table; empty
    // text is one.
    static std::string FindDamage(const void* text, uint32_t bytes);

    int32_t GetRowCount() const { return rowCount_; }
    int32_t GetMaxCellCount() const { return maxCellCount_; }
    const Row& GetRow(int32_t row) const { return rows_[row]; }
    // The empty default cell when the row or column does not exist.
    const String& GetCell(int32_t row, int32_t column) const;

private:
    int32_t rowCount_ = 0;
    int32_t maxCellCount_ = 0;
    std::vector<Row> rows_;
    String defaultCell_;
};

}  // namespace qor
