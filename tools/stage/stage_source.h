#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/stage/stage_assembler.h"

// A stage source as the parser leaves it for the writer: every reference and
// label already turned into its number, so writing cannot fail. Shared by
// the files of tools/stage/ only.
namespace tools::stage {

// A run of words of the file (one row, a group member, the code, a set's
// operations) and the words of it that are string fields, with their text.
struct Words {
    std::vector<uint32_t> words;
    std::map<size_t, std::string> strings;
};

struct GroupSource {
    std::vector<Words> members;  // one stage_file::GroupMemberRow each
};

struct SetSource {
    int32_t frame = 0;
    Words ops;  // operations with their operands, without the set's marker
};

struct StageSource {
    std::vector<Words> bulletDefinitions;
    std::vector<Words> bulletPatterns;
    std::vector<Words> enemyTypes;
    std::vector<Words> spawnRecords;
    std::vector<GroupSource> groups;
    Words code;
    std::vector<SetSource> sets;
};

// `text` is the source of the file `path`; its includes are read through
// `read`. With no path (a text of no file) or no reader, an include is
// refused. False with "FILE:N: ..." in `error` when the source is refused
// ("line N: ..." in a text of no file); `files` gets every file read, the
// first one first.
bool ParseStageSource(const std::string& text, const std::string& path, const ReadStageSource* read, StageSource* out,
                      std::vector<std::string>* files, std::string* error);

std::vector<uint8_t> WriteStageFile(const StageSource& source);

// Names of the timeline's operations, which the source uses and the game
// does not know; their operands come from the game's table.
struct SetOpName {
    const char* name;
    int32_t op;
};
// clang-format off
constexpr SetOpName kSetOpNames[] = {
    {"Nop", 0},        {"StartGroup", 1}, {"StartCountedGroup", 2}, {"SetTimer", 3},
    {"EndIfTimerOut", 4}, {"WaitKills", 5}, {"Wait", 6},             {"PlaySound", 7},
    {"PlayBgm", 8},    {"FadeOutBgm", 9}, {"PlayEffect", 10},
};
// clang-format on

}  // namespace tools::stage
