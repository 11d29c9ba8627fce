/*
 * Checks one content archive by loading it through the game's own readers and reporting what they
 * refuse and what its entries name but cannot be found. CheckContentArchive drives it all: it
 * reads the directory itself, loads the archive with a refusal sink set, then loads the companions
 * its role calls for without one. After that it compares the entries with the fixed list of the
 * role and follows the names inside stages, models and demonstrations. Findings gather in one
 * ContentReport, as a text line and a count of refused or missing. The load order matters, since
 * it decides which archive a fault is charged to.
 */
#include "tools/run/content_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "app/app_content.h"
#include "app/param_table.h"
#include "app/sound_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/sound_data.h"
#include "engine/content/archive_file_list.h"
#include "engine/content/archive_reader.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/content/param_map.h"
#include "engine/graphics/content_readers.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture2d.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model_data.h"
#include "engine/system/util.h"
#include "game/console/console_task.h"
#include "game/enemy_script_table.h"
#include "game/player/air_circle_task.h"
#include "game/player/player_ex_shot_task.h"
#include "game/player/player_shot_manager_task.h"
#include "game/player/player_task.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "main/korvane_installer.h"
#include "platform/gfx/recording_device.h"
#include "replay/replay_data.h"
#include "tools/file_bytes.h"
#include "tools/stage/stage_assembler.h"

namespace tools::run {

namespace {

namespace fs = std::filesystem;
namespace operand = game::operand;

// Opcodes that ReadStageNames singles out by number, because an operand's kind alone does not tell
// that a string is a model name or that a number is an item kind.
constexpr int32_t kMovePath = 15;
constexpr int32_t kCreateItem = 63;
constexpr int32_t kItemKinds = 3;  // power-up, bomb, life-up

// The format must take exactly one int. Text beyond 63 characters is cut by snprintf, not overrun.
std::string Printf(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The width is a minimum: id 7 gives eff007.sab, id 1000 gives eff1000.sab.
std::string EffectModel(int32_t id) { return Printf("eff%03d.sab", id); }
std::string SoundName(int32_t id) { return Printf("se%03d.wav", id); }

// One directory entry. inside is false when its byte range does not fit in the archive file, and
// such an entry never claims a name.
struct Entry {
    std::string path;  // as the directory gives it
    std::string name;  // what the game files it under: the name without its folders
    bool inside = true;
};

// An entry as the lines name it: by its name, or by its index and escaped
// bytes when the name is empty or not printable.
std::string Describe(const std::vector<Entry>& entries, size_t index) {
    const std::string& path = entries[index].path;
    if (qor::IsPrintableText(path)) return path;
    return "entry " + std::to_string(index) + (path.empty() ? " (no name)" : " \"" + qor::EscapeText(path) + "\"");
}

// The length test comes first because size() - n is unsigned and would wrap for a string shorter
// than the tail. The comparison is case-sensitive.
bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The game's readers, registered as the game registers them, over a
// drawing device that decodes every picture and a sound manager without a
// sound device (the readers judge the formats themselves).
class GameContent {
public:
    // Readers are registered only once the content manager has started. After a failed start the
    // object exists without readers, so callers must ask Started() before they load anything.
    GameContent() : sound_(nullptr, &audio_) {
        graphics_.SetDevice(&drawing_);
        audio_.Initialize();
        content_ = std::make_unique<qor::content::ContentManager>(nullptr);
        started_ = content_->Start();
        if (!started_) return;
        RegisterContentReaders(*content_, &graphics_, &sound_);
        app_root::KorvaneInstaller().RegisterContentReaders(nullptr, content_.get());
    }
    // The content manager goes first, while the graphics device and sound manager that its readers
    // were given still exist.
    ~GameContent() { content_.reset(); }

    bool Started() const { return started_; }
    qor::content::ContentManager& Content() { return *content_; }
    // A model object without an image counts as absent, so a caller may rely on GetImage() after a
    // true result.
    bool HasModel(const std::string& name) const {
        auto model = content_->Get<qor::sa::SAModelData>(name);
        return model && model->GetImage();
    }
    bool HasTexture(const std::string& name) const { return content_->Get<qor::graphics::Texture2D>(name) != nullptr; }
    // Asks the audio engine for the buffer and not the content manager for a name: sound effects
    // are looked up by number.
    bool HasEffectSound(int32_t id) const { return audio_.GetBuffer(id) != nullptr; }
    // Music goes from name to sound id to buffer. A negative id means the name is unknown and must
    // not reach GetBuffer; a known id without a buffer is still missing music.
    bool HasMusic(const std::string& name) {
        const int id = sound_.GetSoundId(name.c_str());
        return id >= 0 && audio_.GetBuffer(id) != nullptr;
    }

private:
    // The member order counts: sound_ takes the address of audio_, so audio_ stands before it, and
    // content_ comes after everything its readers point to.
    platform::gfx::RecordingDevice drawing_;
    qor::graphics::GraphicsDevice graphics_;
    qor::audio::AudioEngine audio_;
    SoundManager sound_;
    std::unique_ptr<qor::content::ContentManager> content_;
    bool started_ = false;
};

// The parameter files: each cell the game would not take for its row.
void CheckParamTables(qor::content::ContentManager& content, ContentReport* report) {
    // Pairs each file with the rows that judge it. The two mode files share one set of
    // definitions, so a new mode file needs just another line here.
    const struct {
        const char* file;
        const game::ParamDefinition* rows;
        int32_t count;
    } files[] = {
        {"params.tsv", game::GetParamDefinitions(), game::PARAM_COUNT},
        {"mode.default.tsv", game::GetGameParamDefinitions(), game::GPARAM_COUNT},
        {"mode.ranker.tsv", game::GetGameParamDefinitions(), game::GPARAM_COUNT},
    };
    for (const auto& f : files) {
        const auto map = content.Get<game::ParamMap>(f.file);
        // A table that is not loaded is passed over without a line here; whether it had to be
        // present is for the fixed entries to say.
        if (!map) continue;
        for (const std::string& cell : game::DescribeRefusedParamCells(f.rows, f.count, *map)) {
            report->lines.push_back(std::string(f.file) + ": " + cell + "; the game does not take it");
            ++report->refused;
        }
    }
}

// The demonstrations the attract loop shows, as static.pac's params.tsv
// (when loaded) or the built-in table says.
int DemonstrationCount(qor::content::ContentManager& content) {
    const auto map = content.Get<game::ParamMap>("params.tsv");
    game::ParamVector params;
    game::BuildParamVector(&params, game::PARAM_COUNT, game::GetParamDefinitions(), map.get());
    return game::ParamValue(params, game::PARAM_DEMO_PLAY_STAGES);
}

// Where a stage source gives a name: "FILE:LINE", or empty.
class SourceLines {
public:
    // Takes the source folders in order of preference, for Files to search.
    explicit SourceLines(std::vector<std::string> dirs) : dirs_(std::move(dirs)) {}

    // Searches line by line, counting from 1, and returns the first hit in the order the files
    // were read. A pattern that would have to span two lines finds nothing. An empty result is
    // normal, for instance when no source folder was given, and the report line then simply lacks
    // its place.
    std::string Find(const std::string& stageFile, const std::regex& pattern) {
        for (const auto& [path, text] : Files(stageFile)) {
            std::istringstream lines(text);
            std::string line;
            for (int n = 1; std::getline(lines, line); ++n)
                if (std::regex_search(line, pattern)) return path + ":" + std::to_string(n);
        }
        return {};
    }

private:
    // The source of NAME.bstg and every file it includes, read once.
    const std::vector<std::pair<std::string, std::string>>& Files(const std::string& stageFile) {
        // The entry is created before the search, so a stage without a source is remembered as an
        // empty list and is not looked for again. The returned reference stays valid when other
        // stages are added, as std::map does not move its elements.
        auto it = files_.find(stageFile);
        if (it != files_.end()) return it->second;
        std::vector<std::pair<std::string, std::string>>& out = files_[stageFile];
        // Needs a name that ends in .bstg; CheckContentArchive tests that before it comes here. A
        // shorter name would wrap the length.
        const std::string stem = stageFile.substr(0, stageFile.size() - std::strlen(".bstg"));
        for (const std::string& dir : dirs_) {
            const std::string source = (fs::path(dir) / (stem + ".txt")).string();
            std::error_code ec;
            // The first folder that holds the source wins. The break below keeps later folders
            // from adding a second version of the same stage.
            if (!fs::is_regular_file(source, ec)) continue;
            std::vector<uint8_t> bytes;
            std::string error;
            std::vector<std::string> read;
            // Run for the list of files it reads, which covers the includes. The assembled bytes
            // and the error text are dropped, since the stage being checked is the one in the
            // archive.
            tools::AssembleStageFile(source, tools::ReadFileText, &bytes, &error, &read);
            for (const std::string& file : read) {
                std::string text;
                if (tools::ReadFileText(file, &text)) out.emplace_back(file, text);
            }
            break;
        }
        return out;
    }

    std::vector<std::string> dirs_;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> files_;
};

// Builds a regex for the name as it stands in a source, between quotes. Special characters are
// escaped: a.sab becomes a\.sab, as a bare dot would also match aXsab, and an unpaired bracket in
// a name would make std::regex throw.
std::string Quoted(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}", c)) out += '\\';
        out += c;
    }
    return "\"" + out + "\"";
}

// One report line per name a stage file gives that the loaded archives do
// not hold.
void CheckStageNames(const std::string& file, const StageNames& n, GameContent& loaded, const std::string& archives,
                     SourceLines& sources, ContentReport* report) {
    // Adds one missing line, with the source place when the pattern is found there. The lookup
    // happens only for names already known to be missing, so a stage without faults never has its
    // sources read.
    auto add = [&](const std::string& what, const std::string& where, const std::string& pattern) {
        std::string line = file + ": " + what + " (" + where + ") is in none of " + archives;
        if (!pattern.empty()) {
            const std::string at = sources.Find(file, std::regex(pattern));
            if (!at.empty()) line += " (" + at + ")";
        }
        report->lines.push_back(line);
        ++report->missing;
    };
    // Broken parts are faults of the stage file itself and count as refused, while names that lead
    // nowhere count as missing.
    for (const std::string& broken : n.broken) {
        report->lines.push_back(file + ": " + broken);
        ++report->refused;
    }
    for (const auto& [name, where] : n.models)
        if (!loaded.HasModel(name)) add("model \"" + name + "\"", where, Quoted(name));
    // An effect is a number in the stage but a model in the archive, so it is looked up by its
    // file name. The word boundary after the number keeps effect 5 from being placed at a line
    // that plays effect 55.
    for (const auto& [id, where] : n.effects)
        if (!loaded.HasModel(EffectModel(id)))
            add("effect " + std::to_string(id) + " (" + EffectModel(id) + ")", where,
                "\\bPlayEffect\\s+" + std::to_string(id) + "\\b");
    // The range test stands before the lookup, so an id outside 0 to kSoundIdCount - 1 is reported
    // without being passed to the audio engine.
    for (const auto& [id, where] : n.sounds)
        if (id < 0 || id >= game::kSoundIdCount || !loaded.HasEffectSound(id))
            add("sound effect " + std::to_string(id) + " (" + SoundName(id) + ")", where,
                "\\bPlaySound\\s+" + std::to_string(id) + "\\b");
    for (const auto& [name, where] : n.music)
        if (!loaded.HasMusic(name)) add("music \"" + name + "\"", where, Quoted(name));
    // Kinds 0 to 2 pass and kind 3 is the first refused. No archive is named, because a wrong kind
    // is a fault of the stage and not an absent file.
    for (const auto& [kind, where] : n.items)
        if (kind < 0 || kind >= kItemKinds) {
            report->lines.push_back(file + ": item kind " + std::to_string(kind) + " (" + where + ") makes nothing");
            ++report->refused;
        }
}

// The pictures a model names: every atlas but the first has one.
void CheckModelTextures(const std::string& file, const qor::sa::SAModelData& model, GameContent& loaded,
                        const std::string& archives, ContentReport* report) {
    const qor::sa::SAModelImage* image = model.GetImage();
    // No image means there are no atlases to walk, so nothing is reported here.
    if (!image) return;
    for (uint32_t j = 1; j < image->GetAtlasCount(); ++j) {
        const char* texture = image->GetTextureFileName(static_cast<int32_t>(j));
        // An atlas after the first with a null texture name is reported as well, with empty quotes
        // in the line.
        if (texture && loaded.HasTexture(texture)) continue;
        report->lines.push_back(file + ": texture \"" + std::string(texture ? texture : "") + "\" (atlas " +
                                std::to_string(j) + ") is in none of " + archives);
        ++report->missing;
    }
}

// A demonstration through the one replay reader and the one rule of a
// replay that can start; demonstration k plays stage k.
void CheckDemonstration(const std::string& file, const qor::BinData& bytes, ContentReport* report) {
    int k = 0;
    char tail = 0;
    // The stage number comes from the file name: krv_0003.rep gives k = 3. The trailing %c makes
    // sscanf return 2 only if the text after the number matches too; other names are not
    // demonstrations and are left alone.
    if (std::sscanf(file.c_str(), "krv_%4d.re%c", &k, &tail) != 2) return;
    replay::ReplayData data(bytes);
    auto refuse = [&](const std::string& why) {
        report->lines.push_back(file + ": the demonstration " + why);
        ++report->refused;
    };
    const replay::StartFault fault = replay::CheckStart(&data);
    // A replay that cannot start gets this one line. Past this point both tests below run, so a
    // damaged file that also lacks its stage gets two.
    if (fault != replay::StartFault::kNone) {
        refuse(std::string("cannot be played: it ") + replay::DescribeStartFault(fault));
        return;
    }
    // The stages must be loaded before GetSlot is asked for stage k.
    if (!data.LoadStages()) refuse("is damaged: a chunk is cut, unknown or does not unpack");
    if (!data.GetSlot(k)) refuse("holds no stage " + std::to_string(k) + ", which it shows");
}

// The game opens an archive for one reader at a time, and the build checks
// archives side by side that play with the same companions: each check
// loads copies of its own, removed with it.
class PrivateCopies {
public:
    // The process id keeps checks running side by side apart, and the counter keeps objects within
    // one process apart. Whatever an earlier process with the same id left behind is removed
    // before the folder is made.
    PrivateCopies() {
        static int made = 0;
        std::error_code ec;
        dir_ = fs::temp_directory_path(ec) /
               ("korvane-check-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_, ec);
    }
    ~PrivateCopies() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The copy's path; empty when it could not be made.
    std::string Of(const std::string& path) {
        std::error_code ec;
        // Each copy gets a numbered folder of its own, so the file name stays unchanged and two
        // archives of the same name from different folders do not overwrite each other.
        const fs::path copy = dir_ / std::to_string(count_++) / fs::path(path).filename();
        fs::create_directories(copy.parent_path(), ec);
        if (!fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec)) return {};
        return copy.string();
    }

private:
    fs::path dir_;
    int count_ = 0;
};

// Joins bare file names for the report lines: game.pac with its two companions gives "game.pac,
// static.pac or common.pac", and an archive without companions gives just its own name.
std::string ArchiveList(const std::string& path, const std::vector<std::string>& companions) {
    std::string list = fs::path(path).filename().string();
    for (size_t i = 0; i < companions.size(); ++i)
        list += (i + 1 == companions.size() ? " or " : ", ") + fs::path(companions[i]).filename().string();
    return list;
}

}  // namespace

// Judges by the file name alone, whatever the folder. A name that fits no case leaves the role as
// it was constructed.
ArchiveRole RoleOfArchive(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    ArchiveRole role;
    int stage = 0;
    char tail = 0;
    if (name == "static.pac") role.kind = ArchiveRole::kStatic;
    if (name == "common.pac") role.kind = ArchiveRole::kCommon;
    if (name == "game.pac") role.kind = ArchiveRole::kGame;
    if (name == "advertise.pac") role.kind = ArchiveRole::kAdvertise;
    if (name == "ending.pac") role.kind = ArchiveRole::kEnding;
    // The length test demands two digits and nothing after .pac: stage07.pac is stage 7, while
    // stage7.pac is too short. The %c proves that the text after the number was matched, and
    // stage00.pac fails on stage > 0.
    if (name.size() == std::strlen("stage00.pac") && std::sscanf(name.c_str(), "stage%2d.pa%c", &stage, &tail) == 2 &&
        tail == 'c' && stage > 0) {
        role.kind = ArchiveRole::kStage;
        role.stage = stage;
    }
    return role;
}

// Lists the archives in the order they are loaded. A role not named here has none, so its entries
// are checked against its own archive alone.
std::vector<std::string> CompanionArchives(const ArchiveRole& role) {
    switch (role.kind) {
        case ArchiveRole::kCommon:
        case ArchiveRole::kAdvertise: return {"static.pac"};
        case ArchiveRole::kGame:
        case ArchiveRole::kEnding: return {"static.pac", "common.pac"};
        case ArchiveRole::kStage: return {"static.pac", "common.pac", "game.pac"};
        default: return {};
    }
}

// Gives what must be in the archive of this role itself. The demonstration count matters only for
// the advertise role: a count of 2 asks for krv_0001.rep and krv_0002.rep, and 0 asks for none.
FixedEntries FixedEntriesOf(const ArchiveRole& role, int demonstrations) {
    using game::PlayerTask;
    FixedEntries f;
    switch (role.kind) {
        case ArchiveRole::kStatic:
            f.files = {"params.tsv",        "mode.default.tsv", "mode.ranker.tsv", "text.tsv",
                       "white_texture.png", "font0p.font",      "debugfont.font"};
            break;
        case ArchiveRole::kCommon:
            // The menus' and the name entries' pictures, the rankings' and
            // mode select's, the title music, and the menu sounds.
            f.files = {"font2p.font",    "menu.png",        "ranking.png",     "mode_select2.sab",
                       "name_entry.png", "replay_name.png", "replay_save.png", "title.ogg"};
            f.sounds = {0, 1, 2};  // cursor, decide, cancel
            break;
        case ArchiveRole::kGame:
            // Bullets, gems, items, the ship with its shots, EX shot, swords
            // and bomb, the display, and the ship's sounds.
            f.files = {"bullet.png",     "crystal.png", "items.png",    "player01.png", "player_01.sab",
                       "air_circle.sab", "eff000.sab",  "eff001.sab",   "eff002.sab",   "eff006.sab",
                       "eff007.sab",     "eff022.sab",  "excalibur.sab"};
            // These names and the sound ids below come from the constants of the tasks, so a
            // change there changes what is demanded here.
            for (const char* model : game::ConsoleTask::kBaseModelNames) f.files.push_back(model);
            f.files.push_back(game::ConsoleTask::kBombIconName);
            f.files.push_back(game::ConsoleTask::kGaugeName);
            f.sounds = {game::PlayerShotManagerTask::kVolleySound,
                        PlayerTask::kSoundCharged,
                        game::PlayerExShotTask::kSoundHit,
                        game::AirCircleTask::kSoundSword,
                        game::AirCircleTask::kSoundStrike,
                        PlayerTask::kSoundBomb,
                        PlayerTask::kSoundBeam,
                        PlayerTask::kSoundHit,
                        PlayerTask::kSoundLifeUp,
                        PlayerTask::kSoundCrystal,
                        PlayerTask::kSoundGold};
            break;
        case ArchiveRole::kStage:
            // Two stage files, the map and the title picture: stage 7 needs map07.sab and
            // stagedemo07.png among them.
            f.files = {game::StageFileName(role.stage, 0), game::StageFileName(role.stage, 1),
                       Printf("map%02d.sab", role.stage), Printf("stagedemo%02d.png", role.stage)};
            break;
        case ArchiveRole::kAdvertise:
            f.files = {"logo.png", "title.png", "tolv.ogg"};
            for (int k = 1; k <= demonstrations; ++k) f.files.push_back(Printf("krv_%04d.rep", k));
            break;
        case ArchiveRole::kEnding: f.files = {"Ending00.sab", "ending_.ogg"}; break;
        default: break;
    }
    return f;
}

// Collects names in three passes, over enemy types, code and timeline, each with the place it was
// found. Nothing is looked up here, so it needs no loaded archives.
StageNames ReadStageNames(const game::StageData& stage) {
    StageNames n;
    for (int i = 0; i < stage.GetEnemyTypeCount(); ++i) {
        const auto type = stage.GetEnemyType(i);
        // A bad enemy type is noted and the loop goes on, since types are reached by index. In the
        // code and timeline below a bad word ends the pass, because the place of the next
        // instruction depends on the length of this one.
        if (!type || !type->modelName) {
            n.broken.push_back("enemy type " + std::to_string(i) + " cannot be read");
            continue;
        }
        // An empty model name is allowed and asks for nothing; only a null one is broken.
        if (*type->modelName) n.models.emplace(type->modelName, "enemy type " + std::to_string(i));
        n.hasLastEnemy = n.hasLastEnemy || type->kind == 3;
    }
    // Steps from instruction to instruction: one with two operands at word 10 has them at words 11
    // and 12, and the next starts at word 13.
    for (int pc = 0; pc < stage.GetCodeSize();) {
        const int32_t opcode = stage.GetCodeWord(pc).value_or(-1);
        const char* kinds = game::GetEnemyCommandOperandKinds(opcode);
        if (!kinds) {
            n.broken.push_back("code word " + std::to_string(pc) + " is not an instruction");
            break;
        }
        n.opcodes.insert(opcode);
        // Drops the prefix, so Command_PlaySound is shown as PlaySound. Every command name must be
        // at least as long as that prefix.
        const std::string where = std::string(game::GetEnemyCommandName(opcode) + std::strlen("Command_")) +
                                  " at code word " + std::to_string(pc);
        for (int k = 0; kinds[k]; ++k) {
            const int at = pc + 1 + k;
            // An operand that cannot be read becomes -1, which CheckStageNames reports for a sound
            // or an item kind, so a cut instruction does not pass unseen.
            const int32_t value = stage.GetCodeWord(at).value_or(-1);
            if (kinds[k] == operand::kSoundId) n.sounds.emplace(value, where);
            if (kinds[k] == operand::kEffectId) n.effects.emplace(value, where);
            if (opcode == kCreateItem) n.items.emplace(value, where);
            // Strings of other instructions are not taken for models. A string that cannot be read
            // is recorded as an empty name and so still reaches the check.
            if (opcode == kMovePath && kinds[k] == operand::kString) {
                const char* model = stage.GetCodeString(at);
                n.models.emplace(model ? model : "", where);
            }
        }
        // The loop above ends at the terminator of kinds, while this step uses the operand count.
        // The two must agree for a command, or the walk would land inside an instruction.
        pc += 1 + game::GetEnemyCommandOperandCount(opcode);
    }
    // Sets: the marker, the start frame, then operations up to the next marker.
    for (int i = 0; i < stage.GetTimelineSize();) {
        const int32_t op = stage.GetTimelineWord(i).value_or(-2);
        // The word after the marker is a frame number and could look like an operation, so both
        // are skipped: a marker at word 0 puts the first operation at word 2.
        if (op == game::kSetOpEnd) {
            i += 2;
            continue;
        }
        const char* kinds = game::GetSetOpOperandKinds(op);
        if (!kinds) {
            n.broken.push_back("timeline word " + std::to_string(i) + " is not an operation");
            break;
        }
        n.setOps.insert(op);
        const std::string where = "timeline operation " + std::to_string(op) + " at word " + std::to_string(i);
        for (int k = 0; kinds[k]; ++k) {
            const int at = i + 1 + k;
            const int32_t value = stage.GetTimelineWord(at).value_or(-1);
            if (kinds[k] == operand::kSoundId) n.sounds.emplace(value, where);
            if (kinds[k] == operand::kEffectId) n.effects.emplace(value, where);
            // In the timeline a string operand names music, whichever operation holds it.
            if (kinds[k] == operand::kString) {
                const char* name = stage.GetTimelineString(at);
                n.music.emplace(name ? name : "", where);
            }
        }
        i += 1 + game::GetSetOpOperandCount(op);
    }
    return n;
}

ContentReport CheckContentArchive(const std::string& path, const ContentCheckOptions& options) {
    ContentReport report;
    std::vector<uint8_t> file;
    // Cleared so that an old error is not blamed on this read; when the read fails and errno is
    // still 0, the general text is used.
    errno = 0;
    if (!tools::ReadFileBytes(path, &file)) {
        report.lines.push_back(std::string("cannot read it: ") + (errno ? std::strerror(errno) : "read error"));
        return report;
    }
    qor::content::MemoryArchiveSource source(file.data(), file.size());
    libarchive::ArchiveFileList list;
    // The directory is read here as well as by the loader, because outlying and doubled entries
    // are found by comparing entries, before any reader sees them.
    if (!qor::content::ReadArchiveDirectory(source, nullptr, list)) {
        report.lines.push_back("not an archive, or its header or directory is damaged; the game loads nothing from it");
        return report;
    }
    report.readable = true;
    report.entries = list.GetCount();

    GameContent loaded;
    if (!loaded.Started()) {
        report.lines.push_back("the loader thread could not be started");
        // An archive that was not really checked must not look readable, so the flag set above is
        // taken back.
        report.readable = false;
        return report;
    }
    qor::content::ContentManager& content = loaded.Content();

    std::vector<Entry> entries;
    // Remembers the first entry under each type and name. It decides which later entries are
    // duplicates, and it turns a refusal back into the entry's full path.
    std::map<std::pair<int, std::string>, size_t> firstByName;
    std::set<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        Entry e;
        e.path = list.GetName(i);
        e.name = qor::GetFileName(e.path);
        uint32_t size = 0;
        const int64_t at = list.GetEntry(i, &size);
        // The offset is tested before it is subtracted, so the remainder cannot wrap. In a file of
        // 1000 bytes, an entry at 900 is inside with size 100 and outside with 101.
        e.inside = at >= 0 && uint64_t(at) <= file.size() && size <= file.size() - uint64_t(at);
        entries.push_back(e);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // The order of these tests matters: an entry that is outside or nameless never enters
        // firstByName, so a good entry of the same name later on is not called a duplicate. Since
        // it does not enter names either, a fixed entry lost this way is also reported as missing.
        if (!e.inside) {
            report.lines.push_back(Describe(entries, i) + ": lies outside the file; the game skips it");
            ++report.refused;
        } else if (e.name.empty()) {
            report.lines.push_back(Describe(entries, i) + ": no file name; the game cannot file it");
            ++report.refused;
        } else if (auto [it, fresh] =
                       firstByName.emplace(std::make_pair(content.GetTypeIdByExtension(e.path), e.name), i);
                   !fresh) {
            report.lines.push_back(Describe(entries, i) + ": the game files it under the name of " +
                                   Describe(entries, it->second) + " and reads only the first");
            ++report.refused;
        } else {
            names.insert(e.name);
        }
    }

    // The archive's own entries first, with what the readers refuse; then
    // the archives it plays with, whose own faults are theirs to report.
    content.SetRefusalSink([&](const qor::content::ContentRefusal& r) {
        const auto it = firstByName.find({r.type, r.name});
        report.lines.push_back((it != firstByName.end() ? Describe(entries, it->second) : qor::EscapeText(r.name)) +
                               ": " + r.reason);
        ++report.refused;
    });
    PrivateCopies copies;
    const std::string own = copies.Of(path);
    // If no copy could be made, the archive itself is loaded, so the check still runs.
    qor::content::LoadArchiveAndWait(content, own.empty() ? path : own);
    content.SetRefusalSink(nullptr);
    // Done before the companions are loaded, so that a bad cell in static.pac is not charged to an
    // archive that merely plays with it.
    CheckParamTables(content, &report);

    const ArchiveRole role = RoleOfArchive(path);
    std::vector<std::string> companions;
    for (const std::string& companion : CompanionArchives(role)) {
        std::string found;
        for (const std::string& given : options.with)
            if (fs::path(given).filename() == companion) found = given;
        std::error_code ec;
        const std::string beside = (fs::path(path).parent_path() / companion).string();
        if (found.empty() && fs::is_regular_file(beside, ec)) found = beside;
        const std::string copy = found.empty() ? std::string() : copies.Of(found);
        // A companion that cannot be found, copied or loaded gets one line and stays out of the
        // list of archives. Names it would have held can then show up as missing below.
        if (copy.empty() || !qor::content::LoadArchiveAndWait(content, copy)) {
            report.lines.push_back("cannot check what its entries name: " + companion +
                                   " is not beside it nor given with --with");
            ++report.missing;
            continue;
        }
        companions.push_back(found);
    }
    const std::string archives = ArchiveList(path, companions);

    // Counted only now because, for advertise.pac, the number comes from params.tsv in static.pac,
    // which was loaded just above.
    const FixedEntries fixed = FixedEntriesOf(role, DemonstrationCount(content));
    // Compared with this archive's own names, not with the loaded content, so a companion that
    // holds a file of the same name does not make up for it.
    for (const std::string& name : fixed.files)
        if (!names.count(name)) {
            report.lines.push_back(name + " is missing: the game fetches it from this archive");
            ++report.missing;
        }
    // Sounds are compared by the id parsed from the .wav names and not by spelling.
    std::set<int> sounds;
    for (const std::string& name : names)
        if (EndsWith(name, ".wav")) sounds.insert(qor::audio::ParseSEName(name.c_str()));
    for (int id : fixed.sounds)
        if (!sounds.count(id)) {
            report.lines.push_back("sound effect " + std::to_string(id) + " (" + SoundName(id) +
                                   ") is missing: the game plays it from this archive");
            ++report.missing;
        }

    SourceLines sourceLines(options.sources);
    // Follows names only out of this archive's entries, but looks them up in everything loaded,
    // companions included. An entry that Get does not return is passed over here, since refusals
    // were reported during the load.
    for (const std::string& name : names) {
        if (EndsWith(name, ".bstg")) {
            if (auto stage = content.Get<game::StageData>(name); stage && stage->IsLoaded())
                CheckStageNames(name, ReadStageNames(*stage), loaded, archives, sourceLines, &report);
        } else if (EndsWith(name, ".sab")) {
            if (auto model = content.Get<qor::sa::SAModelData>(name))
                CheckModelTextures(name, *model, loaded, archives, &report);
        } else if (EndsWith(name, ".rep")) {
            if (auto bytes = content.Get<qor::BinData>(name)) CheckDemonstration(name, *bytes, &report);
        }
    }
    return report;
}

}  // namespace tools::run
