/*
 * Keeps two ranking tables of five rows, ranks new scores into them and converts them to and from
 * a chunked little-endian image. Insert also records the rows it places in newRows_, which
 * SaveScoreFile merges into whatever the file holds by then. Read takes a damaged image row by row
 * and reports how much of it was usable. LoadScoreFile turns that into a file state, and the save
 * decides by that state whether to merge, to replace, or to keep a copy first.
 */
#include "app/score_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/system/file.h"
#include "platform/system/read_file.h"
#include "platform/system/save_file.h"

namespace {

struct DefaultRow {
    int64_t score;
    int32_t progress;
    const char16_t* name;
};
constexpr DefaultRow kDefaultRows[] = {
    {50000, 10, u"TOLV"}, {40000, 8, u"PERIKS"}, {30000, 6, u"DUNMERAY"}, {20000, 4, u"HOLVAN"}, {10000, 2, u"VUK"},
};

constexpr uint32_t kChunkHead = 8;
constexpr uint32_t kHeaderPayload = 24;
constexpr uint32_t kRowPayload = 56;
// The sizes add up as 8 + 24 + 2 * 5 * (8 + 56) = 672; a change to the row layout or the table
// sizes has to change kFileSize too.
static_assert(kChunkHead + kHeaderPayload + ScoreData::kTables * ScoreData::kRows * (kChunkHead + kRowPayload) ==
              ScoreData::kFileSize);

// Building the value byte by byte makes the file little-endian on every machine and lets p have
// any alignment.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The offsets are the file format and must match EncodeRow: score at 0, four 32-bit fields from 8
// to 23, and sixteen 16-bit name units from 24 to 55. The caller guarantees 56 readable bytes.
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
    Put32(p + 20, static_cast<uint32_t>(e.zero));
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
    // Tables stay at exactly kRows entries, padded with zero rows; GetRankPosition ranks nothing
    // in a table of another size.
    for (auto& table : tables_) table.assign(kRows, ScoreEntry{});
    newRows_.clear();
}

void ScoreData::SetDefaults() {
    Clear();
    for (int t = 0; t < kTables; ++t)
        for (const DefaultRow& row : kDefaultRows) Insert(t, 0, row.progress, row.score, row.name);
    // The default rows went in through Insert and were recorded as new; left there, a save would
    // add them to the file again.
    newRows_.clear();
}

const ScoreEntry* ScoreData::GetEntry(int table, int index) const {
    if (table < 0 || table >= kTables || index < 0 || index >= static_cast<int>(tables_[table].size())) return nullptr;
    return &tables_[table][static_cast<size_t>(index)];
}

// The strict comparison puts a new score below equal ones: against the default rows, 30000 gets
// position 3, under the stored 30000. A bad table index gives kRows, which Insert takes as not
// ranked. A score of 0 does not displace an empty row.
int ScoreData::GetRankPosition(int table, int64_t score) const {
    if (table < 0 || table >= kTables || tables_[table].size() != kRows) return kRows;
    for (int i = 0; i < kRows; ++i)
        if (tables_[table][static_cast<size_t>(i)].score < score) return i;
    return kRows;
}

ScoreEntry ScoreData::MakeEntry(const char16_t* name, int table, int playerType, int progress, int64_t score) {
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
    // A score too low for the table also returns true, so the result does not tell whether the row
    // was placed.
    if (position >= kRows) return true;
    // The name is copied before the table changes, so it may point into a row of that same table.
    const ScoreEntry row = MakeEntry(name, table, playerType, progress, score);
    auto& rows = tables_[table];
    // Dropping the last row first keeps the size at kRows after the insert. Position 4 is then the
    // end of the four rows left, which is still a valid place to insert.
    rows.pop_back();
    rows.insert(rows.begin() + position, row);
    newRows_.push_back(row);
    return true;
}

ScoreData::ReadResult ScoreData::Read(const qor::BinData& data) {
    const uint8_t* bytes = data.GetData();
    const uint32_t size = data.GetSize();
    if (!bytes || size < kChunkHead || std::memcmp(bytes, "SCOR", 4) != 0) return ReadResult::kNotRead;
    // A wrong size or header only rules out kWhole; the rows are still tried.
    bool whole = size == kFileSize && Get32(bytes + 4) == kHeaderPayload &&
                 Get32(bytes + 12) == static_cast<uint32_t>(kTables * kRows);

    // Each row is read where Write puts it, whatever the header's sizes and
    // count say, so one wrong size or count costs no row after it.
    std::vector<ScoreEntry> rows[kTables];
    bool given[kTables] = {};
    for (int i = 0; i < kTables * kRows; ++i) {
        // Row 3, for example, starts at 32 + 3 * 64 = 224.
        const uint64_t at = kChunkHead + kHeaderPayload + static_cast<uint64_t>(i) * (kChunkHead + kRowPayload);
        if (at + kChunkHead + kRowPayload > size) {
            whole = false;
            break;
        }
        const uint8_t* chunk = bytes + at;
        if (std::memcmp(chunk, "SDAT", 4) != 0 || Get32(chunk + 4) != kRowPayload) {
            whole = false;
            continue;
        }
        const ScoreEntry e = DecodeRow(chunk + kChunkHead);
        // An empty row holds its place in the table the file puts it in; a
        // row of its own goes to its table. A player type or progress the
        // labels do not know is kept and drawn as nothing.
        const bool empty = e.score == 0 && e.name[0] == 0;
        // Rows 0 to 4 belong to table 0 and 5 to 9 to table 1, so an empty row at 7 pads table 1.
        const int table = empty ? i / kRows : e.table;
        if (table < 0 || table >= kTables) {
            whole = false;
            continue;
        }
        given[table] = true;
        rows[table].push_back(e);
    }
    if (!given[0] && !given[1]) return ReadResult::kNotRead;

    for (int t = 0; t < kTables; ++t) {
        if (!given[t]) {
            whole = false;
            continue;
        }
        std::vector<ScoreEntry>& table = rows[t];
        if (table.size() != static_cast<size_t>(kRows)) whole = false;
        // Missing rows are filled with empty ones before the sort. A table can also get more than
        // five rows, since a row goes by its own table field; the resize after the sort then drops
        // the lowest.
        table.resize(std::max(table.size(), static_cast<size_t>(kRows)), ScoreEntry{});
        // Highest first; of equal scores the earlier row stays above, as Insert ranks them.
        std::stable_sort(table.begin(), table.end(),
                         [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
        table.resize(kRows);
        tables_[t] = table;
    }
    // Rows taken from the file are not additions of this run, and earlier additions are forgotten
    // with the tables they were in.
    newRows_.clear();
    return whole ? ReadResult::kWhole : ReadResult::kPartly;
}

// Tables and rows go out in index order, which Read relies on when it works out a row's offset and
// the table of an empty row.
qor::BinData ScoreData::Write() const {
    qor::BinData out;
    uint8_t head[8];
    std::memcpy(head, "SCOR", 4);
    Put32(head + 4, kHeaderPayload);
    out.Write8(head);
    uint8_t header[24] = {};
    std::memcpy(header, "100 ", 4);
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

ScoreFileState LoadScoreFile(const std::string& path, ScoreData* scores) {
    qor::system::File file;
    if (!file.Open(path.c_str()))
        return platform::system::PathExists(path) ? ScoreFileState::kUnreadable : ScoreFileState::kMissing;
    const int64_t size = file.GetSize();
    if (size == 0) return ScoreFileState::kMissing;
    // This must come before the size is narrowed to 32 bits and used for the buffer.
    if (size < 0 || size > ScoreData::kMaxFileSize) return ScoreFileState::kUnreadable;
    qor::BinData data(static_cast<uint32_t>(size), nullptr);
    if (file.Read(data.GetData(), static_cast<size_t>(size)) != static_cast<size_t>(size))
        return ScoreFileState::kUnreadable;
    switch (scores->Read(data)) {
        case ScoreData::ReadResult::kWhole: return ScoreFileState::kWhole;
        case ScoreData::ReadResult::kPartly: return ScoreFileState::kPartly;
        // The tables in scores are unchanged here, so the caller goes on with the rows it had.
        default: return ScoreFileState::kUnreadable;
    }
}

bool SaveScoreFile(const std::string& path, const ScoreData& scores) {
    // Another game in this folder may be saving too: one at a time, each
    // over what the other left.
    platform::system::SaveLock lock(path);
    // This starts with the default rows, so a table for which a damaged file gives no good row is
    // saved with the defaults.
    ScoreData now;
    const ScoreFileState state = LoadScoreFile(path, &now);
    const std::vector<ScoreEntry>& added = scores.GetNewRows();
    if (state == ScoreFileState::kWhole && added.empty()) return true;
    const bool readable = state == ScoreFileState::kWhole || state == ScoreFileState::kPartly;
    // In the fallback, scores already contains the added rows, so only a readable file gets them
    // inserted below. There Insert ranks them again, and a row may no longer make the table if the
    // file has gained better ones.
    ScoreData out = readable ? now : scores;
    if (readable)
        for (const ScoreEntry& row : added) out.Insert(row.table, row.playerType, row.progress, row.score, row.name);
    if (state == ScoreFileState::kPartly || state == ScoreFileState::kUnreadable) {
        // The copy has to be made before the write below replaces the file.
        const std::string kept = platform::system::KeepDamagedCopy(platform::system::SaveTarget(path));
        if (kept.empty()) {
            std::fprintf(stderr, "rankings: %s cannot be read whole nor kept aside, so it is not written over\n",
                         path.c_str());
            return false;
        }
        std::fprintf(stderr, "rankings: the damaged %s is kept as %s\n", path.c_str(), kept.c_str());
    }
    const qor::BinData image = out.Write();
    if (platform::system::WriteFileAtomically(path, image.GetData(), image.GetSize())) return true;
    std::fprintf(stderr, "rankings: %s could not be written\n", path.c_str());
    return false;
}
