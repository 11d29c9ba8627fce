#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/stage/stage_lex.h"
#include "tools/stage/stage_source.h"

// A stage source as read, before its names and labels are numbers: what the
// parser builds and the resolver turns into a StageSource.
namespace tools::stage::parse {

enum class Table { kBullets, kPatterns, kEnemies, kSpawns, kGroups, kCount };
inline constexpr const char* kTableNames[] = {"bullet definition", "bullet pattern", "enemy type", "spawn record",
                                              "group"};
// The tables of plain rows; groups hold members and stand apart.
inline constexpr int kRowTables = static_cast<int>(Table::kGroups);

// A word whose value is known only once the whole source is read.
struct Fixup {
    enum Kind { kRef, kLabel } kind;
    Table table = Table::kBullets;
    std::string text;
    Where line;
};

struct Draft {
    Words data;
    std::map<size_t, Fixup> fixups;
};

// A draft of one file record, every word zero.
template <class Record>
Draft RowDraft() {
    static_assert(sizeof(Record) % 4 == 0);
    Draft d;
    d.data.words.assign(sizeof(Record) / 4, 0);
    return d;
}

struct Row {
    std::string name;
    Where line;
    Draft draft;
};

struct Group {
    std::string name;
    Where line;
    std::vector<Draft> members;
};

struct SetDef {
    Where line;
    int32_t frame = 0;
    Draft ops;
};

struct Label {
    int32_t pc = 0;
    Where line;
};

struct Source {
    std::vector<std::string> files;  // every file read, the first one first; "" for a text of no file
    std::vector<Row> tables[kRowTables];
    std::vector<Group> groups;
    Draft code;
    std::map<std::string, Label> labels;
    std::vector<SetDef> sets;
};

// The word of a record that starts `byteOffset` bytes in.
constexpr size_t WordOf(size_t byteOffset) { return byteOffset / 4; }

// Every reference and label of `src` as its number; a name no table holds,
// or a pattern the game could not lay out, is refused.
StageSource Resolve(const Source& src);

}  // namespace tools::stage::parse
