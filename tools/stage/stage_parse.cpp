// Stage source text to StageSource: the lines of a source and its includes,
// one handler per section; lexing is in stage_lex.cpp, values and fields in
// stage_fields.cpp, and the resolution of names and labels in
// stage_resolve.cpp.
#include <climits>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "game/draw_keys.h"
#include "game/enemy_script_table.h"
#include "game/gem/gem_manager_task.h"
#include "game/stage_format.h"
#include "tools/stage/stage_draft.h"
#include "tools/stage/stage_fields.h"
#include "tools/stage/stage_lex.h"
#include "tools/stage/stage_source.h"

namespace tools::stage {
namespace parse {
namespace {

using namespace game::stage_file;
namespace op = game::operand;

// ---------------------------------------------------------------- fields of each section's rows

const Field kBulletFields[] = {
    {"type", WordOf(offsetof(BulletDefinitionRow, type)), op::kInt, Table::kBullets, false},
    {"stack", WordOf(offsetof(BulletDefinitionRow, stackCount)), op::kFloat, Table::kBullets, false},
    {"speed", WordOf(offsetof(BulletDefinitionRow, speed)), op::kFloat, Table::kBullets, false},
    {"speed_volley", WordOf(offsetof(BulletDefinitionRow, speedPerVolley)), op::kFloat, Table::kBullets, false},
    {"speed_stack", WordOf(offsetof(BulletDefinitionRow, speedPerStack)), op::kFloat, Table::kBullets, false},
    {"accel", WordOf(offsetof(BulletDefinitionRow, acceleration)), op::kFloat, Table::kBullets, false},
    {"accel_volley", WordOf(offsetof(BulletDefinitionRow, accelerationPerVolley)), op::kFloat, Table::kBullets, false},
    {"accel_stack", WordOf(offsetof(BulletDefinitionRow, stackAcceleration)), op::kFloat, Table::kBullets, false},
};
// Only bullet is a reference, so only its table is a real target; the other entries name kBullets
// just to fill the column. bullet must be given: CheckPatternBounds uses its resolved number as an
// index into the bullet definitions.
const Field kPatternFields[] = {
    {"bullet", WordOf(offsetof(BulletPatternRow, definition)), kRef, Table::kBullets, true},
    {"aim", WordOf(offsetof(BulletPatternRow, aimMode)), op::kInt, Table::kBullets, false},
    {"angle", WordOf(offsetof(BulletPatternRow, angle)), op::kInt, Table::kBullets, false},
    {"spread", WordOf(offsetof(BulletPatternRow, spread)), op::kFloat, Table::kBullets, false},
    {"step", WordOf(offsetof(BulletPatternRow, angleStep)), op::kInt, Table::kBullets, false},
    {"rows", WordOf(offsetof(BulletPatternRow, rows)), op::kInt, Table::kBullets, false},
    {"columns", WordOf(offsetof(BulletPatternRow, columns)), op::kInt, Table::kBullets, false},
    {"gap", WordOf(offsetof(BulletPatternRow, gap)), op::kInt, Table::kBullets, false},
    {"volleys", WordOf(offsetof(BulletPatternRow, volleys)), op::kInt, Table::kBullets, false},
    {"interval", WordOf(offsetof(BulletPatternRow, interval)), op::kInt, Table::kBullets, false},
    {"volley_aim", WordOf(offsetof(BulletPatternRow, volleyAimMode)), op::kInt, Table::kBullets, false},
    {"volley_angle", WordOf(offsetof(BulletPatternRow, volleyAngle)), op::kInt, Table::kBullets, false},
};
// Hit shapes are not in this table because shape=... may be repeated on a row, while a listed key
// may be given once. EnemyLine collects them through the extra list of ParseFields.
const Field kEnemyFields[] = {
    {"kind", WordOf(offsetof(EnemyTypeRow, kind)), op::kInt, Table::kBullets, false},
    {"ground", WordOf(offsetof(EnemyTypeRow, ground)), op::kBool, Table::kBullets, false},
    {"hp", WordOf(offsetof(EnemyTypeRow, hitPoints)), op::kInt, Table::kBullets, false},
    {"score", WordOf(offsetof(EnemyTypeRow, score)), op::kInt, Table::kBullets, false},
    {"cancel", WordOf(offsetof(EnemyTypeRow, bulletCancelFrames)), op::kInt, Table::kBullets, false},
    {"crystals", WordOf(offsetof(EnemyTypeRow, crystals)), op::kInt, Table::kBullets, false},
    {"model", WordOf(offsetof(EnemyTypeRow, modelName)), op::kString, Table::kBullets, false},
    {"layer", WordOf(offsetof(EnemyTypeRow, drawLayer)), op::kInt, Table::kBullets, false},
};
// All three become numbers only in the resolver, so a spawn may name an enemy or a label that is
// defined further down or in a later include.
const Field kSpawnFields[] = {
    {"type", WordOf(offsetof(SpawnRow, type)), kRef, Table::kEnemies, true},
    {"main", WordOf(offsetof(SpawnRow, mainEntry)), op::kLabel, Table::kBullets, true},
    {"death", WordOf(offsetof(SpawnRow, deathEntry)), op::kLabel, Table::kBullets, true},
};
const Field kMemberFields[] = {
    {"frame", WordOf(offsetof(GroupMemberRow, frameOffset)), op::kInt, Table::kBullets, false},
    {"spawn", WordOf(offsetof(GroupMemberRow, spawn)), kRef, Table::kSpawns, true},
    {"x", WordOf(offsetof(GroupMemberRow, x)), op::kFloat, Table::kBullets, false},
    {"y", WordOf(offsetof(GroupMemberRow, y)), op::kFloat, Table::kBullets, false},
};

// ---------------------------------------------------------------- operations

int32_t CommandByName(const std::string& name) {
    for (int32_t opcode = 0; opcode < game::kEnemyCommandCount; ++opcode) {
        const char* full = game::GetEnemyCommandName(opcode);
        // Skipping the prefix by pointer relies on every name in the game's table starting with
        // "Command_"; a shorter name would be read past its end.
        if (name == full || name == full + std::strlen("Command_")) return opcode;
    }
    return -1;
}

// The opcode of a code line: `op N` or a command's name, with or without
// "Command_"; `firstOperand` is the token its operands start at.
int32_t CodeOpcode(const std::vector<Token>& toks, Where line, size_t* firstOperand) {
    int32_t opcode = -1;
    *firstOperand = 1;
    // After `op 5` the operands start at token 2, after a command's name at token 1.
    if (toks[0].text == "op") {
        if (toks.size() < 2 || !ParseIntText(toks[1].text, &opcode)) Fail(line, "op needs an opcode number");
        if (opcode < 0 || opcode >= game::kEnemyCommandCount) Fail(line, "opcode " + toks[1].text + " is not below 64");
        // A null kinds string marks an opcode that cannot be executed. Both branches refuse it
        // here, and CodeLine relies on that when it takes the string's length.
        if (!game::GetEnemyCommandOperandKinds(opcode)) Fail(line, "opcode " + toks[1].text + " cannot be executed");
        *firstOperand = 2;
    } else {
        opcode = CommandByName(toks[0].text);
        if (opcode < 0) Fail(line, "unknown command '" + toks[0].text + "'");
        if (!game::GetEnemyCommandOperandKinds(opcode)) Fail(line, toks[0].text + " cannot be executed");
    }
    return opcode;
}

// One operation of the code or of a set: its number, then one word per
// operand kind, from the tokens at `first`.
void PutOperation(Draft& d, uint32_t opcode, const char* kinds, Table table, const std::vector<Token>& toks,
                  size_t first, Where line) {
    // The kinds string has one character per operand, so its length is the number of operand
    // words. The caller must already have matched the tokens against it, or toks[first + k] would
    // run past the end.
    const size_t count = std::strlen(kinds);
    auto& words = d.data.words;
    const size_t at = words.size();
    words.push_back(opcode);
    // The operand words must exist before PutValue writes them by index. With 10 words present and
    // two operands, the number goes to word 10 and the operands to words 11 and 12.
    words.resize(at + 1 + count, 0);
    for (size_t k = 0; k < count; ++k) PutValue(d, at + 1 + k, kinds[k], table, toks[first + k], line);
}

// Each set has a draft of its own, so word indexes and fixups count from the start of that set's
// operations, not from the start of the timeline. References among the operands are looked up in
// the groups.
void ParseSetOp(SetDef& set, const std::vector<Token>& toks, Where line) {
    const SetOpName* info = nullptr;
    for (const auto& s : kSetOpNames)
        if (toks[0].text == s.name) info = &s;
    if (!info) Fail(line, "unknown set operation '" + toks[0].text + "'");
    const char* kinds = game::GetSetOpOperandKinds(info->op);
    const size_t count = std::strlen(kinds);
    // One token is the operation's name, the rest must match the kinds exactly; PutOperation does
    // not count them again.
    if (toks.size() - 1 != count) Fail(line, std::string(info->name) + " takes " + std::to_string(count) + " operands");
    PutOperation(set.ops, static_cast<uint32_t>(info->op), kinds, Table::kGroups, toks, 1, line);
}

void ParseShape(Row& row, const std::string& text, int slot, Where line) {
    // Tested before anything is written, because the slot number goes straight into the word index
    // below.
    if (slot >= 4) Fail(line, "an enemy type has at most four hit shapes");
    std::vector<std::string> parts;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) parts.push_back(part);
    int32_t node = 0, kind = 0;
    float radius = 0;
    if (parts.size() != 3 || !ParseIntText(parts[0], &node) || !ParseIntText(parts[1], &kind) ||
        !ParseFloatText(parts[2], &radius))
        Fail(line, "shape is node,kind,radius");
    if (kind < 0 || kind > 4) Fail(line, "hit shape kind is 0..4");
    // Byte offset of the slot within the row: slot 2 starts two HitSlotRow sizes after the start
    // of slots. WordOf then turns each member's offset into a word index.
    const size_t at = offsetof(EnemyTypeRow, slots) + sizeof(HitSlotRow) * static_cast<size_t>(slot);
    auto& words = row.draft.data.words;
    words[WordOf(at + offsetof(HitSlotRow, node))] = static_cast<uint32_t>(node);
    words[WordOf(at + offsetof(HitSlotRow, kind))] = static_cast<uint32_t>(kind);
    // The row is kept as 32-bit words, so the radius goes in as its bit pattern; a plain cast
    // would cut 2.5 down to 2.
    words[WordOf(at + offsetof(HitSlotRow, radius))] = FloatBits(radius);
}

// Reads a plain value back out of an unresolved row. A word that holds a reference or a label gets
// its number only in the resolver, so it must not be read through this.
int32_t WordAt(const Draft& d, size_t byteOffset) { return static_cast<int32_t>(d.data.words[WordOf(byteOffset)]); }

// ---------------------------------------------------------------- sections

enum class Section { kNone, kBullets, kPatterns, kEnemies, kSpawns, kGroups, kCode, kTimeline };

struct SectionName {
    const char* name;
    Section section;
};
// clang-format off
constexpr SectionName kSectionNames[] = {
    {"bullets", Section::kBullets}, {"patterns", Section::kPatterns}, {"enemies", Section::kEnemies},
    {"spawns", Section::kSpawns},   {"groups", Section::kGroups},     {"code", Section::kCode},
    {"timeline", Section::kTimeline},
};
// clang-format on

// One pass over the lines of a source and of the files it includes, in the
// order they stand: an included file's lines join the build where its
// include stands, in the section that is current there, so sections, rows
// and labels merge across files.
class Parser {
public:
    // The reader is kept as a pointer and must outlive the parser. Null is allowed and makes every
    // include fail with an error.
    explicit Parser(const ReadStageSource* read) : read_(read) {}

    // Meant for one call per parser: the outermost file has to land at index 0, which ParseText is
    // given. The result refers into the parser and lives no longer than it does.
    const Source& Run(const std::string& path, const std::string& text) {
        src_.files.push_back(path);
        ParseText(0, text);
        // Empty groups can be found only at the end, since a group keeps taking members until the
        // next group line, even from another file or after a change of section.
        for (const auto& g : src_.groups)
            if (g.members.empty()) Fail(g.line, "group '" + g.name + "' has no members");
        return src_;
    }
    const std::vector<std::string>& Files() const { return src_.files; }

private:
    void ParseText(int file, const std::string& text) {
        // The file stays on this stack while its lines are read, so Include can see the chain of
        // open files. A Failure skips the pop, which does no harm because the whole parse ends
        // with it.
        open_.push_back(file);
        std::stringstream in(text);
        std::string lineText;
        Where line{file, 0};
        while (std::getline(in, lineText)) {
            // Counted before the line is parsed, so numbers start at 1, and blank and comment
            // lines count too.
            ++line.line;
            ParseLine(Tokenize(lineText, line), line);
        }
        open_.pop_back();
    }

    // include "FILE": the path is relative to the including file's folder.
    void Include(const std::vector<Token>& toks, Where line) {
        if (toks.size() != 2 || !toks[1].quoted || toks[1].text.empty()) Fail(line, "include \"FILE\"");
        // Refers into src_.files, so it must not be used after the push_back further down, which
        // may move the strings.
        const std::string& includer = src_.files[static_cast<size_t>(line.file)];
        if (!read_ || includer.empty()) Fail(line, "include needs a source file to be relative to");
        const std::filesystem::path name(toks[1].text);
        if (name.is_absolute()) Fail(line, "include takes a path relative to this file, not '" + toks[1].text + "'");
        // Works on the text of the path without touching the disk. From stages/one.txt,
        // "../common/b.txt" gives common/b.txt, and different spellings of an included path come
        // out as one name, which the comparisons below need.
        const std::string path =
            (std::filesystem::path(includer).parent_path() / name).lexically_normal().generic_string();
        std::string chain;
        for (int open : open_) chain += src_.files[static_cast<size_t>(open)] + " -> ";
        // Only files still open count as a cycle. A file that has been read to its end may be
        // included again; the names or labels it defines are then refused as duplicates.
        for (int open : open_)
            if (src_.files[static_cast<size_t>(open)] == path) Fail(line, "include cycle: " + chain + path);
        // open_ holds the outermost file too, so its size is the level the new file would have: an
        // include in the outermost file is level 1.
        if (open_.size() > kMaxIncludeDepth)
            Fail(line, "includes nest more than " + std::to_string(kMaxIncludeDepth) + " levels deep: " + chain + path);
        std::string text;
        if (!(*read_)(path, &text)) Fail(line, "cannot read the included file " + path);
        // A file included twice keeps its first index, so the list names it once and each Where
        // still points at the right entry.
        int file = 0;
        while (static_cast<size_t>(file) < src_.files.size() && src_.files[static_cast<size_t>(file)] != path) ++file;
        if (static_cast<size_t>(file) == src_.files.size()) src_.files.push_back(path);
        ParseText(file, text);
    }

    void NewName(Table t, const std::string& name, Where line) {
        // Names are unique within a table only, so a bullet and an enemy may share one. emplace
        // leaves an existing entry alone, which is how the error can tell where the name was first
        // used.
        const auto [it, fresh] = names_[static_cast<int>(t)].emplace(name, line);
        if (!fresh) Fail(line, "name '" + name + "' used twice" + FirstAt(src_.files, it->second));
    }

    void ParseLine(const std::vector<Token>& toks, Where line) {
        if (toks.empty()) return;
        const std::string& head = toks[0].text;
        // Includes and section headings are recognised before the section's handler is chosen, so
        // they work in every section, and a row cannot be named include. Quoted, the same word
        // goes to the handler.
        if (!toks[0].quoted && head == "include") return Include(toks, line);
        // The size test keeps a bare [] from counting as a heading with an empty name.
        if (!toks[0].quoted && head.size() > 2 && head.front() == '[' && head.back() == ']')
            return EnterSection(toks, line);
        switch (section_) {
            // Fail does not return, so this case cannot run on into the next one.
            case Section::kNone: Fail(line, "text before the first section");
            case Section::kBullets: return BulletLine(toks, line);
            case Section::kPatterns: return PatternLine(toks, line);
            case Section::kEnemies: return EnemyLine(toks, line);
            case Section::kSpawns: return SpawnLine(toks, line);
            case Section::kGroups: return GroupLine(toks, line);
            case Section::kCode: return CodeLine(toks, line);
            case Section::kTimeline: return TimelineLine(toks, line);
        }
    }

    // [name]: the section the lines below belong to.
    void EnterSection(const std::vector<Token>& toks, Where line) {
        if (toks.size() != 1) Fail(line, "text after a section name");
        const std::string& head = toks[0].text;
        const std::string s = head.substr(1, head.size() - 2);
        for (const auto& known : kSectionNames)
            if (s == known.name) {
                // Only the current section changes and nothing collected is closed, so a section
                // may be entered again later. A heading inside an included file stays in force for
                // the lines after the include.
                section_ = known.section;
                return;
            }
        Fail(line, "unknown section " + head);
    }

    // A row of table `t`, named by its first token, its fields from `fields`.
    Row& NewRow(Table t, Draft draft, std::span<const Field> fields, const std::vector<Token>& toks, Where line,
                std::vector<std::string>* extra = nullptr) {
        const std::string& head = toks[0].text;
        if (!IsName(head) || toks[0].quoted) Fail(line, "a row starts with its name");
        // The name is registered before the row is stored, so a row's position in its table and
        // its name stay one to one; the resolver uses that position as the row's number.
        NewName(t, head, line);
        auto& rows = src_.tables[static_cast<int>(t)];
        rows.push_back(Row{head, line, std::move(draft)});
        // This reference, also the one returned, holds only until the next row is added to the
        // same table.
        Row& r = rows.back();
        ParseFields(r.draft, fields, toks, 1, line, extra);
        return r;
    }

    void BulletLine(const std::vector<Token>& toks, Where line) {
        const Row& r = NewRow(Table::kBullets, RowDraft<BulletDefinitionRow>(), kBulletFields, toks, line);
        // Read back from the row and not from the token, so the check also covers a row that
        // leaves type out.
        const int32_t type = WordAt(r.draft, offsetof(BulletDefinitionRow, type));
        if (type < 0 || type > 15) Fail(line, "bullet type is 0..15");
    }

    void PatternLine(const std::vector<Token>& toks, Where line) {
        // Nothing is checked here, because the bounds depend on the bullet the pattern refers to;
        // CheckPatternBounds does it after the resolver has run.
        NewRow(Table::kPatterns, RowDraft<BulletPatternRow>(), kPatternFields, toks, line);
    }

    void EnemyLine(const std::vector<Token>& toks, Where line) {
        // Every enemy type names a model, if only the empty name.
        Draft draft = RowDraft<EnemyTypeRow>();
        draft.data.strings[WordOf(offsetof(EnemyTypeRow, modelName))] = "";
        std::vector<std::string> shapes;
        Row& r = NewRow(Table::kEnemies, std::move(draft), kEnemyFields, toks, line, &shapes);
        // The order of the shapes on the line decides their slots: the first goes to slot 0, a
        // fifth is refused by ParseShape.
        for (size_t k = 0; k < shapes.size(); ++k) ParseShape(r, shapes[k], static_cast<int>(k), line);
        // A layer outside its band would draw the enemy under the
        // background or outside the air enemies' pass.
        const bool ground = (WordAt(r.draft, offsetof(EnemyTypeRow, ground)) & 0xFF) != 0;
        // The limit depends on ground, so it can be tested only after all fields are in: layer may
        // stand before ground on the line. ground is masked to its low byte, the part the game
        // reads.
        const int32_t layer = WordAt(r.draft, offsetof(EnemyTypeRow, drawLayer));
        if (layer < 0 || layer > game::enemy_layer::MaxLayer(ground))
            Fail(line, "layer " + std::to_string(layer) + " is not 0.." +
                           std::to_string(game::enemy_layer::MaxLayer(ground)) + (ground ? " for a ground enemy" : ""));
        // No pool holds more gems than this, and each crystal costs two
        // draws of the stage's generator.
        const int32_t crystals = WordAt(r.draft, offsetof(EnemyTypeRow, crystals));
        if (crystals > game::GemManagerTask::kMaxPoolSize)
            Fail(line, "crystals " + std::to_string(crystals) + " is more than " +
                           std::to_string(game::GemManagerTask::kMaxPoolSize));
    }

    void SpawnLine(const std::vector<Token>& toks, Where line) {
        NewRow(Table::kSpawns, RowDraft<SpawnRow>(), kSpawnFields, toks, line);
    }

    // group NAME, then its members in order of frame.
    void GroupLine(const std::vector<Token>& toks, Where line) {
        const std::string& head = toks[0].text;
        // The new group becomes the last in the list, and every member line goes to that last
        // group. To add members to an earlier group, they must be written under it.
        if (head == "group" && !toks[0].quoted) {
            if (toks.size() != 2 || !IsName(toks[1].text)) Fail(line, "group NAME");
            NewName(Table::kGroups, toks[1].text, line);
            src_.groups.push_back(Group{toks[1].text, line, {}});
        } else if (head == "member" && !toks[0].quoted) {
            if (src_.groups.empty()) Fail(line, "member before its group");
            Draft m = RowDraft<GroupMemberRow>();
            ParseFields(m, kMemberFields, toks, 1, line);
            auto& members = src_.groups.back().members;
            const int32_t frame = WordAt(m, offsetof(GroupMemberRow, frameOffset));
            if (frame < 0) Fail(line, "member frame is 0 or more");
            // Only the previous member is compared, which is enough as each one passed the same
            // test. Equal frames are accepted: 0, 10, 10 passes, and a following 5 is refused.
            if (!members.empty() && frame < WordAt(members.back(), offsetof(GroupMemberRow, frameOffset)))
                Fail(line, "members of a group must be in order of frame");
            members.push_back(std::move(m));
        } else {
            Fail(line, "expected group or member");
        }
    }

    // Leading labels, then at most one command with its operands.
    void CodeLine(const std::vector<Token>& toksIn, Where line) {
        // A copy, because the labels are erased from its front until the command stands at token
        // 0.
        std::vector<Token> toks = toksIn;
        // The size test leaves a lone ":" in place, and it is then refused as an unknown command.
        while (!toks.empty() && !toks[0].quoted && toks[0].text.size() > 1 && toks[0].text.back() == ':') {
            const std::string label = toks[0].text.substr(0, toks[0].text.size() - 1);
            if (!IsName(label)) Fail(line, "bad label '" + label + "'");
            // A label stands for the number of code words so far, which is the index of the next
            // command's opcode word. With 12 words present it is 12, and several labels on one
            // line all get that value.
            const auto [it, fresh] =
                src_.labels.emplace(label, Label{static_cast<int32_t>(src_.code.data.words.size()), line});
            if (!fresh) Fail(line, "label '" + label + "' defined twice" + FirstAt(src_.files, it->second.line));
            toks.erase(toks.begin());
        }
        // A line of labels alone is complete; they name the next command, wherever its line
        // stands.
        if (toks.empty()) return;
        size_t firstOperand = 1;
        const int32_t opcode = CodeOpcode(toks, line, &firstOperand);
        const char* kinds = game::GetEnemyCommandOperandKinds(opcode);
        const size_t count = std::strlen(kinds);
        // This count is what PutOperation relies on. For `op N` the number's token is left out as
        // well, since firstOperand is then 2.
        if (toks.size() - firstOperand != count)
            Fail(line,
                 std::string(game::GetEnemyCommandName(opcode)) + " takes " + std::to_string(count) + " operands");
        PutOperation(src_.code, static_cast<uint32_t>(opcode), kinds, Table::kBullets, toks, firstOperand, line);
    }

    // set FRAME, in order of frame, then the operations done at it.
    void TimelineLine(const std::vector<Token>& toks, Where line) {
        if (toks[0].text == "set" && !toks[0].quoted) {
            int32_t frame = 0;
            if (toks.size() != 2 || !ParseIntText(toks[1].text, &frame)) Fail(line, "set FRAME");
            if (frame < 0 || frame == INT32_MAX) Fail(line, "set frame is 0..2147483646");
            // Equal frames are allowed and stay separate sets, in the order they were written.
            if (!src_.sets.empty() && frame < src_.sets.back().frame) Fail(line, "sets must be in order of frame");
            src_.sets.push_back(SetDef{line, frame, {}});
        } else {
            if (src_.sets.empty()) Fail(line, "operation before the first set");
            // An operation always joins the latest set, so a set may go on after an include or a
            // change of section.
            ParseSetOp(src_.sets.back(), toks, line);
        }
    }

    const ReadStageSource* read_;
    Source src_;
    Section section_ = Section::kNone;
    // One map per table, each name with the place of its first use. Code labels are not in here:
    // they have their own map in src_, which the resolver also reads.
    std::map<std::string, Where> names_[static_cast<int>(Table::kCount)];
    std::vector<int> open_;  // the files being read, the outermost first
};

}  // namespace
}  // namespace parse

// Parses and resolves in one go. A refused source leaves *out and *files as they were and fills
// *error; success fills *out and *files and leaves *error alone. files and error may be null, out
// may not. Only Failure is caught, so other exceptions, such as a failed allocation, pass through
// to the caller.
bool ParseStageSource(const std::string& text, const std::string& path, const ReadStageSource* read, StageSource* out,
                      std::vector<std::string>* files, std::string* error) {
    // Stands outside the try block because the handler still needs its list of files to name the
    // place of the error.
    parse::Parser parser(read);
    try {
        // Refers into the parser, so Resolve works on it without a copy.
        const parse::Source& src = parser.Run(path, text);
        *out = parse::Resolve(src);
        if (files) *files = src.files;
        return true;
    } catch (const parse::Failure& f) {
        if (error) *error = parse::Place(parser.Files(), f.at) + ": " + f.message;
        return false;
    }
}

}  // namespace tools::stage
