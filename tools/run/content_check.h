#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace game {
class StageData;
}

// What `korvane-tool content check` judges: every entry of an archive
// through the game's own readers, the entries the game fetches from it by
// name, and every name its stage files, models and demonstrations give,
// against the archives it plays with.
namespace tools::run {

// What the game loads an archive as, by its file name.
struct ArchiveRole {
    enum Kind { kOther, kStatic, kCommon, kGame, kStage, kAdvertise, kEnding };
    Kind kind = kOther;
    int stage = 0;  // kStage: stageNN.pac
};
ArchiveRole RoleOfArchive(const std::string& path);

// The archives loaded beside one of a role while it plays, by file name
// ("static.pac", ...).
std::vector<std::string> CompanionArchives(const ArchiveRole& role);

// The entries the game fetches by name from an archive of this role: file
// names, and sound effects by number (seNNN.wav, or seNNN_.wav to loop).
// `demonstrations` is the advertise archive's count of krv_NNNN.rep.
struct FixedEntries {
    std::vector<std::string> files;
    std::vector<int> sounds;
};
FixedEntries FixedEntriesOf(const ArchiveRole& role, int demonstrations);

// What one stage file names, each with where in the file it is named, read
// by walking its tables, code and timeline the way the game steps through
// them.
struct StageNames {
    std::map<std::string, std::string> models;  // model name -> where it is named
    std::map<int32_t, std::string> sounds, effects, items;
    std::map<std::string, std::string> music;
    std::set<int32_t> opcodes, setOps;
    std::vector<std::string> broken;  // where the walk could not go on
    bool hasLastEnemy = false;        // an enemy type of kind 3
};
StageNames ReadStageNames(const game::StageData& stage);

struct ContentCheckOptions {
    // Archives to load beside the checked one, found by file name; a
    // companion its role needs and not given is looked for beside it.
    std::vector<std::string> with;
    // Folders holding the stage sources (NAME.txt for NAME.bstg): a missing
    // name is reported with the file and line that give it.
    std::vector<std::string> sources;
};

struct ContentReport {
    bool readable = false;  // false: the archive itself could not be read
    int entries = 0;
    int refused = 0;  // entries the game cannot use
    int missing = 0;  // names the game fetches that no archive it plays with gives
    std::vector<std::string> lines;
};

ContentReport CheckContentArchive(const std::string& path, const ContentCheckOptions& options);

}  // namespace tools::run
