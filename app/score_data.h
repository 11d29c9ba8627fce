#pragma once
#include <cstdint>
#include <vector>

#include "engine/content/bin_data.h"

// One ranking row; also the payload of an "SDAT" chunk of save/score.dat.
struct ScoreEntry {
    int64_t score;
    int32_t table;       // game mode: 0 NORMAL, 1 RANKER
    int32_t playerType;  // 0 S-SHOT, 1 W-SHOT
    int32_t progress;    // index into the progress labels, 0..12
    int32_t zero;
    char16_t name[16];   // at most 14 characters, the rest zero
};
static_assert(sizeof(ScoreEntry) == 56);

// The two ranking tables, five rows each, highest score first.
class ScoreData {
public:
    static constexpr int kTables = 2;
    static constexpr int kRows = 5;
    static constexpr int kMaxNameLength = 14;
    static constexpr int kMaxProgress = 12;
    static constexpr int kMaxPlayerType = 1;
    static constexpr uint32_t kFileSize = 672;

    ScoreData();

    void Clear();
    void SetDefaults();
    const ScoreEntry* GetEntry(int table, int index) const;
    // 0..4 where the score would enter, 5 when it does not.
    int GetRankPosition(int table, int64_t score) const;
    static ScoreEntry MakeEntry(const char16_t* name, int table, int playerType, int progress, int64_t score);
    bool Insert(int table, int playerType, int progress, int64_t score, const char16_t* name);

    // False for data that is not a whole, sound score file (the header, then
    // exactly ten rows: 672 bytes); the tables are then left as they were.
    bool Read(const qor::BinData& data);
    qor::BinData Write() const;

private:
    std::vector<ScoreEntry> tables_[kTables];
};
