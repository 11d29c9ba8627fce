#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/bin_data.h"

// One ranking row; also the payload of an "SDAT" chunk of save/score.dat.
struct ScoreEntry {
    int64_t score;
    int32_t table;       // game mode: 0 NORMAL, 1 RANKER
    int32_t playerType;  // 0 S-SHOT, 1 W-SHOT
    int32_t progress;    // index into the progress labels, 0..12
    int32_t zero;
    char16_t name[16];  // at most 14 characters, the rest zero
};
static_assert(sizeof(ScoreEntry) == 56);

// The two ranking tables, five rows each, highest score first.
class ScoreData {
public:
    static constexpr int kTables = 2;
    static constexpr int kRows = 5;
    static constexpr int kMaxNameLength = 14;
    static constexpr uint32_t kFileSize = 672;
    // Anything far beyond that is not a rankings file and is not read.
    static constexpr int64_t kMaxFileSize = 64 * 1024;

    ScoreData();

    void Clear();
    void SetDefaults();
    const ScoreEntry* GetEntry(int table, int index) const;
    // 0..4 where the score would enter, 5 when it does not.
    int GetRankPosition(int table, int64_t score) const;
    static ScoreEntry MakeEntry(const char16_t* name, int table, int playerType, int progress, int64_t score);
    bool Insert(int table, int playerType, int progress, int64_t score, const char16_t* name);

    // What Read made of a file.
    enum class ReadResult {
        kNotRead,  // not a score file, or not one row of it whole: the tables stay
        kPartly,   // some rows were damaged or missing; the others were read
        kWhole,    // the file as Write makes it
    };
    // Reads every whole, good row where Write puts it, each as it is stored,
    // and drops only the others (a wrong chunk head, a table out of range, a
    // row cut off). A table the file gives no good row for keeps its rows,
    // so a damaged file never empties the rankings.
    ReadResult Read(const qor::BinData& data);
    qor::BinData Write() const;

    // The rows Insert added since the defaults or the last Read, in order:
    // what this run has to add to the file at shutdown.
    const std::vector<ScoreEntry>& GetNewRows() const { return newRows_; }

private:
    std::vector<ScoreEntry> tables_[kTables];
    std::vector<ScoreEntry> newRows_;
};

// What the start-up made of save/score.dat.
enum class ScoreFileState {
    kMissing,     // no file, or an empty one: the default rows
    kWhole,       // read whole
    kPartly,      // some rows were damaged; the others were read
    kUnreadable,  // something there that is not a score file, or cannot be read
};

// Reads the file at `path` into `scores` (ScoreData::Read).
ScoreFileState LoadScoreFile(const std::string& path, ScoreData* scores);

// The shutdown's save: the rows this run added (GetNewRows) go into the file
// as it is now, so another game's rows saved in the meantime stay; a file
// that cannot be read takes `scores` whole. Nothing is written for a whole
// file this run added nothing to. A file that is there but was not read
// whole is kept beside the new one first (KeepDamagedCopy); when it cannot
// be kept, it is not written over. Says on stderr what it kept or could not write.
bool SaveScoreFile(const std::string& path, const ScoreData& scores);
