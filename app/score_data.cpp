/*
 * Keeps two ranking tables sorted by descending score and turns them into a chunked little-endian
 * byte image and back. Scores enter a table through Insert, which asks GetRankPosition for the
 * slot and holds the table at five rows, so defaults, new results and rows read from a file get
 * the same ordering. Read decodes and checks the whole image into a separate list before it
 * touches the tables. Write emits the rows in their present order, using the same offsets that
 * DecodeRow expects.
 */
#include "app/score_data.h"

#include <cstring>

namespace {

struct DefaultRow {
    int64_t score;
    int32_t progress;
    const char16_t* name;
};
// One row for each of the kRows places. Insert sorts by score, so the order written here does not
// decide the ranking.
constexpr DefaultRow kDefaultRows[] = {
    {50000, 10, u"TOLV"}, {40000, 8, u"PERIKS"}, {30000, 6, u"DUNMERAY"}, {20000, 4, u"HOLVAN"}, {10000, 2, u"VUK"},
};

constexpr uint32_t kChunkHead = 8;
constexpr uint32_t kHeaderPayload = 24;
constexpr uint32_t kRowPayload = 56;
// 8 + 24 + 2 * 5 * (8 + 56) = 672. Changing the row count or a payload size without kFileSize
// stops the build here.
static_assert(kChunkHead + kHeaderPayload + ScoreData::kTables * ScoreData::kRows * (kChunkHead + kRowPayload) ==
              ScoreData::kFileSize);

// Built byte by byte, so neither the alignment of p nor the host's byte order matters. Four
// readable bytes are required.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets are 0 score, 8 table, 12 playerType, 16 progress, 20 zero and 24 to 55 name. The caller
// makes sure that 56 bytes are there and checks the ranges afterwards. All 16 name units are taken
// as stored, so the name may have no terminator yet.
ScoreEntry DecodeRow(const uint8_t* p) {
    ScoreEntry e;
    uint64_t score = static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
    e.score = static_cast<int64_t>(score);
    e.table = static_cast<int32_t>(Get32(p + 8));
    e.playerType = static_cast<int32_t>(Get32(p + 12));
    e.progress = static_cast<int32_t>(Get32(p + 16));
    e.zero = static_cast<int32_t>(Get32(p + 20));
    for (int i = 0; i < 16; ++i) e.name[i] = static_cast<char16_t>(p[24 + 2 * i] | p[25 + 2 * i] << 8);
    return e;
}

void EncodeRow(const ScoreEntry& e, uint8_t* p) {
    auto score = static_cast<uint64_t>(e.score);
    Put32(p, static_cast<uint32_t>(score));
    Put32(p + 4, static_cast<uint32_t>(score >> 32));
    Put32(p + 8, static_cast<uint32_t>(e.table));
    Put32(p + 12, static_cast<uint32_t>(e.playerType));
    Put32(p + 16, static_cast<uint32_t>(e.progress));
    // Written as a constant, whatever e.zero holds.
    Put32(p + 20, 0);
    for (int i = 0; i < 16; ++i) {
        p[24 + 2 * i] = static_cast<uint8_t>(e.name[i]);
        p[25 + 2 * i] = static_cast<uint8_t>(e.name[i] >> 8);
    }
}

}  // namespace

ScoreData::ScoreData() {
    Clear();
    SetDefaults();
}

void ScoreData::Clear() {
    // GetRankPosition accepts only tables of exactly kRows rows, so a cleared table is five blank
    // rows and not an empty vector. A blank has score 0, which any positive score outranks.
    for (auto& table : tables_) table.assign(kRows, ScoreEntry{});
}

void ScoreData::SetDefaults() {
    Clear();
    for (int t = 0; t < kTables; ++t)
        for (const DefaultRow& row : kDefaultRows) Insert(t, 0, row.progress, row.score, row.name);
}

// The pointer leads into the live table: after an Insert or Clear the same address can hold a
// different row.
const ScoreEntry* ScoreData::GetEntry(int table, int index) const {
    if (table < 0 || table >= kTables || index < 0 || index >= static_cast<int>(tables_[table].size())) return nullptr;
    return &tables_[table][static_cast<size_t>(index)];
}

int ScoreData::GetRankPosition(int table, int64_t score) const {
    // A bad table gives the same answer as a score that is too low, so Insert needs no range check
    // of its own.
    if (table < 0 || table >= kTables || tables_[table].size() != kRows) return kRows;
    // The comparison is strict, so a tie ranks below the older row. Against the defaults, 30000
    // passes 50000, 40000 and the equal 30000, and gets position 3.
    for (int i = 0; i < kRows; ++i)
        if (tables_[table][static_cast<size_t>(i)].score < score) return i;
    return kRows;
}

ScoreEntry ScoreData::MakeEntry(const char16_t* name, int table, int playerType, int progress, int64_t score) {
    // The braces zero the name, so the units after the copied characters stay zero and a null name
    // becomes an empty one.
    ScoreEntry e{};
    e.score = score;
    e.table = table;
    e.playerType = playerType;
    e.progress = progress;
    // The cut also supplies the terminator a stored name may lack.
    for (int i = 0; name && i < kMaxNameLength && name[i] != 0; ++i) e.name[i] = name[i];
    return e;
}

bool ScoreData::Insert(int table, int playerType, int progress, int64_t score, const char16_t* name) {
    int position = GetRankPosition(table, score);
    // The result is true here as well, so it does not tell whether the score entered;
    // GetRankPosition does.
    if (position >= kRows) return true;
    auto& rows = tables_[table];
    // Dropping the last row first keeps the size at five. Position is at most 4, which after the
    // removal is still a valid place to insert: the end.
    rows.pop_back();
    rows.insert(rows.begin() + position, MakeEntry(name, table, playerType, progress, score));
    return true;
}

bool ScoreData::Read(const qor::BinData& data) {
    const uint8_t* bytes = data.GetData();
    const uint32_t size = data.GetSize();
    // The size test comes before the reads: it covers the 32 bytes that hold the magic, the header
    // size and the row count.
    if (!bytes || size < kChunkHead + kHeaderPayload || std::memcmp(bytes, "SCOR", 4) != 0) return false;
    if (Get32(bytes + 4) != kHeaderPayload) return false;
    // The file always holds every row of both tables. A shorter count would
    // read as empty tables, and they would be written back at shutdown.
    const uint32_t count = Get32(bytes + 12);
    if (count != static_cast<uint32_t>(kTables * kRows) || size != kFileSize) return false;

    // Every row is checked before any replaces the tables, so a damaged file
    // leaves the rankings the game already had.
    std::vector<ScoreEntry> rows;
    uint64_t position = 0;
    // Starting with the header's size makes the first step land on 8 + 24 = 32. Later steps are 8
    // + 56 = 64, so the tenth row starts at 608 and ends at 672.
    uint64_t chunkSize = kHeaderPayload;
    for (uint32_t i = 0; i < count; ++i) {
        position += kChunkHead + chunkSize;
        if (position + kChunkHead + kRowPayload > size) return false;
        const uint8_t* chunk = bytes + position;
        if (std::memcmp(chunk, "SDAT", 4) != 0) return false;
        chunkSize = Get32(chunk + 4);
        if (chunkSize != kRowPayload) return false;
        ScoreEntry e = DecodeRow(chunk + kChunkHead);
        if (e.table < 0 || e.table >= kTables || e.playerType < 0 || e.playerType > kMaxPlayerType ||
            e.progress < 0 || e.progress > kMaxProgress)
            return false;
        rows.push_back(e);
    }

    Clear();
    // Going through Insert sorts the rows again, so the file's order matters only between ties. If
    // one table has more than five rows, the lowest drop out. MakeEntry also cuts each name to 14
    // characters. Blank rows score 0 and do not enter, which leaves the equal blanks from Clear in
    // place.
    for (const ScoreEntry& e : rows) Insert(e.table, e.playerType, e.progress, e.score, e.name);
    return true;
}

qor::BinData ScoreData::Write() const {
    qor::BinData out;
    uint8_t head[8];
    std::memcpy(head, "SCOR", 4);
    Put32(head + 4, kHeaderPayload);
    out.Write8(head);
    uint8_t header[24] = {};
    std::memcpy(header, "100 ", 4);
    // Offset 4 of the header is offset 12 of the file, where Read looks for the count.
    Put32(header + 4, kTables * kRows);
    out.Write24(header);
    for (const auto& table : tables_) {
        for (const ScoreEntry& e : table) {
            std::memcpy(head, "SDAT", 4);
            Put32(head + 4, kRowPayload);
            out.Write8(head);
            uint8_t row[kRowPayload];
            EncodeRow(e, row);
            out.Append(row, kRowPayload);
        }
    }
    return out;
}
