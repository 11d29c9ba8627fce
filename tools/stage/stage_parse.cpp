// Stage source text to StageSource: lexing, the sections, and the
// resolution of names and labels once every table is known.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "game/draw_keys.h"
#include "game/enemy/enemy_bullet_generator.h"
#include "game/enemy_script_table.h"
#include "game/gem/gem_manager_task.h"
#include "game/stage_format.h"
#include "tools/stage/stage_source.h"

namespace tools::stage {
namespace {

using namespace game::stage_file;
namespace op = game::operand;

// ---------------------------------------------------------------- lexing

struct Token {
    std::string text;
    bool quoted = false;
};

// A line of one of the files of a build: `file` indexes the build's list.
struct Where {
    int file = 0;
    int line = 0;
};

struct Failure {
    Where at;
    std::string message;
};

[[noreturn]] void Fail(Where at, const std::string& message) { throw Failure{at, message}; }

std::vector<Token> Tokenize(const std::string& line, Where lineNo) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token t;
        // A token may be key="quoted text" or "quoted text".
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '#') {
                i = line.size();
                break;
            }
            if (line[i] == '"') {
                t.quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char q = line[i++];
                    if (q == '"') {
                        closed = true;
                        break;
                    }
                    if (q == '\\') {
                        if (i >= line.size()) break;
                        q = line[i++];
                        if (q == 'n') q = '\n';
                        else if (q == 't') q = '\t';
                        else if (q != '\\' && q != '"') Fail(lineNo, "unknown escape in string");
                    }
                    if (q == '\0') Fail(lineNo, "NUL in string");
                    t.text += q;
                }
                if (!closed) Fail(lineNo, "unterminated string");
            } else {
                t.text += line[i++];
            }
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

bool ParseIntText(const std::string& s, int32_t* out) {
    if (s.empty()) return false;
    // Decimal, or 0x hex; hex words up to 0xffffffff are bit patterns.
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
    if (errno || *end || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
    if (v > INT32_MAX && !hex) return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

bool ParseFloatText(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (*end) return false;
    *out = v;
    return true;
}

// The game reads only the low byte of a boolean, so 256 would be false:
// only values that mean what they say are taken.
bool ParseBool(const std::string& s, int32_t* out) {
    if (s == "true") return *out = 1, true;
    if (s == "false") return *out = 0, true;
    return ParseIntText(s, out) && *out >= 0 && *out <= 255;
}

uint32_t FloatBits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

bool IsName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

// ---------------------------------------------------------------- parsed source

enum class Table { kBullets, kPatterns, kEnemies, kSpawns, kGroups, kCount };
const char* const kTableNames[] = {"bullet definition", "bullet pattern", "enemy type", "spawn record", "group"};
constexpr int kRowTables = static_cast<int>(Table::kGroups);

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

template <class Row>
Draft RowDraft() {
    static_assert(sizeof(Row) % 4 == 0);
    Draft d;
    d.data.words.assign(sizeof(Row) / 4, 0);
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

// A key=value field of a row: its word in the row, the kind of its value (an
// operand kind, or R for a reference to `table`), whether it is required.
struct Field {
    const char* key;
    size_t word;
    char kind;
    Table table;
    bool required;
};
constexpr char kRef = 'R';

constexpr size_t WordOf(size_t byteOffset) { return byteOffset / 4; }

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

// Stores one operand or field value of the given kind into word `index`.
void PutValue(Draft& d, size_t index, char kind, Table table, const Token& tok, Where line) {
    const std::string& v = tok.text;
    int32_t i = 0;
    float f = 0;
    uint32_t& word = d.data.words[index];
    switch (kind) {
    case op::kInt:
        if (tok.quoted || !ParseIntText(v, &i)) Fail(line, "'" + v + "' is not an integer");
        word = static_cast<uint32_t>(i);
        return;
    case op::kFloat:
        if (tok.quoted || !ParseFloatText(v, &f)) Fail(line, "'" + v + "' is not a number");
        word = FloatBits(f);
        return;
    case op::kBool:
        if (tok.quoted || !ParseBool(v, &i)) Fail(line, "'" + v + "' is not true, false or 0..255");
        word = static_cast<uint32_t>(i);
        return;
    case op::kNodeSlot:
        if (tok.quoted || !ParseIntText(v, &i) || i < 0) Fail(line, "node slot '" + v + "' is not 0 or more");
        word = static_cast<uint32_t>(i);
        return;
    case op::kVariable:
        if (tok.quoted || !ParseIntText(v, &i) || i < 0) Fail(line, "variable '" + v + "' is not 0 or more");
        word = static_cast<uint32_t>(i);
        return;
    case op::kThreadSlot:
        if (tok.quoted || !ParseIntText(v, &i) || i < 0 || i > 3) Fail(line, "thread slot '" + v + "' is not 0..3");
        word = static_cast<uint32_t>(i);
        return;
    case op::kSoundId:
        if (tok.quoted || !ParseIntText(v, &i) || i < 0 || i >= game::kSoundIdCount)
            Fail(line, "sound effect '" + v + "' is not 0.." + std::to_string(game::kSoundIdCount - 1));
        word = static_cast<uint32_t>(i);
        return;
    case op::kEffectId:
        if (tok.quoted || !ParseIntText(v, &i) || i < 0 || i >= game::kEffectIdCount)
            Fail(line, "effect '" + v + "' is not 0.." + std::to_string(game::kEffectIdCount - 1));
        word = static_cast<uint32_t>(i);
        return;
    case op::kKillSlot:
        if (tok.quoted || !ParseIntText(v, &i) || i < 1 || i > 255) Fail(line, "kill slot '" + v + "' is not 1..255");
        word = static_cast<uint32_t>(i);
        return;
    case op::kString:
        if (!tok.quoted) Fail(line, "'" + v + "' is not a quoted string");
        d.data.strings[index] = v;
        return;
    case op::kLabel:
        if (tok.quoted) Fail(line, "a label is not a string");
        d.fixups[index] = Fixup{Fixup::kLabel, table, v, line};
        return;
    case op::kPattern:
    case op::kSpawn:
    case op::kGroup:
    case kRef:
        if (tok.quoted) Fail(line, "a reference is not a string");
        if (kind == op::kPattern) table = Table::kPatterns;
        if (kind == op::kSpawn) table = Table::kSpawns;
        if (kind == op::kGroup) table = Table::kGroups;
        d.fixups[index] = Fixup{Fixup::kRef, table, v, line};
        return;
    default:
        Fail(line, std::string("operand kind '") + kind + "' is unknown to the assembler");
    }
}

template <size_t N>
void ParseFields(Draft& d, const Field (&fields)[N], const std::vector<Token>& toks, size_t first, Where line,
                 std::vector<std::string>* extra = nullptr) {
    std::set<std::string> seen;
    for (size_t t = first; t < toks.size(); ++t) {
        const std::string& text = toks[t].text;
        const size_t eq = text.find('=');
        if (eq == std::string::npos || eq == 0) Fail(line, "expected key=value, got '" + text + "'");
        const std::string key = text.substr(0, eq);
        Token value{text.substr(eq + 1), toks[t].quoted};
        const Field* field = nullptr;
        for (const auto& f : fields)
            if (key == f.key) field = &f;
        if (!field) {
            if (extra && key == "shape") {
                extra->push_back(value.text);
                continue;
            }
            Fail(line, "unknown key '" + key + "'");
        }
        if (!seen.insert(key).second) Fail(line, "key '" + key + "' given twice");
        PutValue(d, field->word, field->kind, field->table, value, line);
    }
    for (const auto& f : fields)
        if (f.required && !seen.count(f.key)) Fail(line, std::string("missing ") + f.key + "=");
}

int32_t CommandByName(const std::string& name) {
    for (int32_t opcode = 0; opcode < game::kEnemyCommandCount; ++opcode) {
        const char* full = game::GetEnemyCommandName(opcode);
        if (name == full || name == full + std::strlen("Command_")) return opcode;
    }
    return -1;
}

// "FILE:N", or "line N" in a text of no file: how errors name a line.
std::string Place(const std::vector<std::string>& files, Where at) {
    const std::string& file = files.at(static_cast<size_t>(at.file));
    return file.empty() ? "line " + std::to_string(at.line) : file + ":" + std::to_string(at.line);
}

// The first definition's place, so a name defined in two files names both.
std::string FirstAt(const std::vector<std::string>& files, Where first) { return " (first at " + Place(files, first) + ")"; }

void ParseCode(Source& src, const std::vector<Token>& toksIn, Where line) {
    std::vector<Token> toks = toksIn;
    // Leading labels.
    while (!toks.empty() && !toks[0].quoted && toks[0].text.size() > 1 && toks[0].text.back() == ':') {
        const std::string label = toks[0].text.substr(0, toks[0].text.size() - 1);
        if (!IsName(label)) Fail(line, "bad label '" + label + "'");
        const auto [it, fresh] =
            src.labels.emplace(label, Label{static_cast<int32_t>(src.code.data.words.size()), line});
        if (!fresh) Fail(line, "label '" + label + "' defined twice" + FirstAt(src.files, it->second.line));
        toks.erase(toks.begin());
    }
    if (toks.empty()) return;
    int32_t opcode = -1;
    size_t firstOperand = 1;
    if (toks[0].text == "op") {
        if (toks.size() < 2 || !ParseIntText(toks[1].text, &opcode)) Fail(line, "op needs an opcode number");
        if (opcode < 0 || opcode >= game::kEnemyCommandCount) Fail(line, "opcode " + toks[1].text + " is not below 64");
        if (!game::GetEnemyCommandOperandKinds(opcode)) Fail(line, "opcode " + toks[1].text + " cannot be executed");
        firstOperand = 2;
    } else {
        opcode = CommandByName(toks[0].text);
        if (opcode < 0) Fail(line, "unknown command '" + toks[0].text + "'");
        if (!game::GetEnemyCommandOperandKinds(opcode)) Fail(line, toks[0].text + " cannot be executed");
    }
    const char* kinds = game::GetEnemyCommandOperandKinds(opcode);
    const size_t count = std::strlen(kinds);
    if (toks.size() - firstOperand != count)
        Fail(line, std::string(game::GetEnemyCommandName(opcode)) + " takes " + std::to_string(count) + " operands");
    auto& words = src.code.data.words;
    const size_t at = words.size();
    words.push_back(static_cast<uint32_t>(opcode));
    words.resize(at + 1 + count, 0);
    for (size_t k = 0; k < count; ++k) PutValue(src.code, at + 1 + k, kinds[k], Table::kBullets, toks[firstOperand + k], line);
}

void ParseSetOp(SetDef& set, const std::vector<Token>& toks, Where line) {
    const SetOpName* info = nullptr;
    for (const auto& s : kSetOpNames)
        if (toks[0].text == s.name) info = &s;
    if (!info) Fail(line, "unknown set operation '" + toks[0].text + "'");
    const char* kinds = game::GetSetOpOperandKinds(info->op);
    const size_t count = std::strlen(kinds);
    if (toks.size() - 1 != count) Fail(line, std::string(info->name) + " takes " + std::to_string(count) + " operands");
    auto& words = set.ops.data.words;
    const size_t at = words.size();
    words.push_back(static_cast<uint32_t>(info->op));
    words.resize(at + 1 + count, 0);
    for (size_t k = 0; k < count; ++k) PutValue(set.ops, at + 1 + k, kinds[k], Table::kGroups, toks[1 + k], line);
}

void ParseShape(Row& row, const std::string& text, int slot, Where line) {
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
    const size_t at = offsetof(EnemyTypeRow, slots) + sizeof(HitSlotRow) * static_cast<size_t>(slot);
    auto& words = row.draft.data.words;
    words[WordOf(at + offsetof(HitSlotRow, node))] = static_cast<uint32_t>(node);
    words[WordOf(at + offsetof(HitSlotRow, kind))] = static_cast<uint32_t>(kind);
    words[WordOf(at + offsetof(HitSlotRow, radius))] = FloatBits(radius);
}

// One pass over the lines of a source and of the files it includes, in the
// order they stand: an included file's lines join the build where its
// include stands, in the section that is current there, so sections, rows
// and labels merge across files.
class Parser {
public:
    explicit Parser(const ReadStageSource* read) : read_(read) {}

    const Source& Run(const std::string& path, const std::string& text) {
        src_.files.push_back(path);
        ParseText(0, text);
        for (const auto& g : src_.groups)
            if (g.members.empty()) Fail(g.line, "group '" + g.name + "' has no members");
        return src_;
    }
    const std::vector<std::string>& Files() const { return src_.files; }

private:
    enum class Section { kNone, kBullets, kPatterns, kEnemies, kSpawns, kGroups, kCode, kTimeline };

    void ParseText(int file, const std::string& text) {
        open_.push_back(file);
        std::stringstream in(text);
        std::string lineText;
        Where line{file, 0};
        while (std::getline(in, lineText)) {
            ++line.line;
            ParseLine(Tokenize(lineText, line), line);
        }
        open_.pop_back();
    }

    // include "FILE": the path is relative to the including file's folder.
    void Include(const std::vector<Token>& toks, Where line) {
        if (toks.size() != 2 || !toks[1].quoted || toks[1].text.empty()) Fail(line, "include \"FILE\"");
        const std::string& includer = src_.files[static_cast<size_t>(line.file)];
        if (!read_ || includer.empty()) Fail(line, "include needs a source file to be relative to");
        const std::filesystem::path name(toks[1].text);
        if (name.is_absolute()) Fail(line, "include takes a path relative to this file, not '" + toks[1].text + "'");
        const std::string path = (std::filesystem::path(includer).parent_path() / name).lexically_normal().generic_string();
        std::string chain;
        for (int open : open_) chain += src_.files[static_cast<size_t>(open)] + " -> ";
        for (int open : open_)
            if (src_.files[static_cast<size_t>(open)] == path) Fail(line, "include cycle: " + chain + path);
        if (open_.size() > kMaxIncludeDepth)
            Fail(line, "includes nest more than " + std::to_string(kMaxIncludeDepth) + " levels deep: " + chain + path);
        std::string text;
        if (!(*read_)(path, &text)) Fail(line, "cannot read the included file " + path);
        int file = 0;
        while (static_cast<size_t>(file) < src_.files.size() && src_.files[static_cast<size_t>(file)] != path) ++file;
        if (static_cast<size_t>(file) == src_.files.size()) src_.files.push_back(path);
        ParseText(file, text);
    }

    void NewName(Table t, const std::string& name, Where line) {
        const auto [it, fresh] = names_[static_cast<int>(t)].emplace(name, line);
        if (!fresh) Fail(line, "name '" + name + "' used twice" + FirstAt(src_.files, it->second));
    }

    void ParseLine(const std::vector<Token>& toks, Where line) {
        if (toks.empty()) return;
        const std::string& head = toks[0].text;
        if (!toks[0].quoted && head == "include") return Include(toks, line);
        if (!toks[0].quoted && head.size() > 2 && head.front() == '[' && head.back() == ']') {
            if (toks.size() != 1) Fail(line, "text after a section name");
            const std::string s = head.substr(1, head.size() - 2);
            if (s == "bullets") section_ = Section::kBullets;
            else if (s == "patterns") section_ = Section::kPatterns;
            else if (s == "enemies") section_ = Section::kEnemies;
            else if (s == "spawns") section_ = Section::kSpawns;
            else if (s == "groups") section_ = Section::kGroups;
            else if (s == "code") section_ = Section::kCode;
            else if (s == "timeline") section_ = Section::kTimeline;
            else Fail(line, "unknown section " + head);
            return;
        }
        auto newRow = [&](Table t, Draft draft) -> Row& {
            if (!IsName(head) || toks[0].quoted) Fail(line, "a row starts with its name");
            NewName(t, head, line);
            auto& rows = src_.tables[static_cast<int>(t)];
            rows.push_back(Row{head, line, std::move(draft)});
            return rows.back();
        };
        switch (section_) {
        case Section::kNone:
            Fail(line, "text before the first section");
        case Section::kBullets: {
            Row& r = newRow(Table::kBullets, RowDraft<BulletDefinitionRow>());
            ParseFields(r.draft, kBulletFields, toks, 1, line);
            const int32_t type = static_cast<int32_t>(r.draft.data.words[WordOf(offsetof(BulletDefinitionRow, type))]);
            if (type < 0 || type > 15) Fail(line, "bullet type is 0..15");
            break;
        }
        case Section::kPatterns: {
            Row& r = newRow(Table::kPatterns, RowDraft<BulletPatternRow>());
            ParseFields(r.draft, kPatternFields, toks, 1, line);
            break;
        }
        case Section::kEnemies: {
            Row& r = newRow(Table::kEnemies, RowDraft<EnemyTypeRow>());
            // Every enemy type names a model, if only the empty name.
            r.draft.data.strings[WordOf(offsetof(EnemyTypeRow, modelName))] = "";
            std::vector<std::string> shapes;
            ParseFields(r.draft, kEnemyFields, toks, 1, line, &shapes);
            for (size_t k = 0; k < shapes.size(); ++k) ParseShape(r, shapes[k], static_cast<int>(k), line);
            // A layer outside its band would draw the enemy under the
            // background or outside the air enemies' pass.
            const auto& words = r.draft.data.words;
            const bool ground = (words[WordOf(offsetof(EnemyTypeRow, ground))] & 0xFF) != 0;
            const int32_t layer = static_cast<int32_t>(words[WordOf(offsetof(EnemyTypeRow, drawLayer))]);
            if (layer < 0 || layer > game::enemy_layer::MaxLayer(ground))
                Fail(line, "layer " + std::to_string(layer) + " is not 0.." +
                               std::to_string(game::enemy_layer::MaxLayer(ground)) + (ground ? " for a ground enemy" : ""));
            // No pool holds more gems than this, and each crystal costs two
            // draws of the stage's generator.
            const int32_t crystals = static_cast<int32_t>(words[WordOf(offsetof(EnemyTypeRow, crystals))]);
            if (crystals > game::GemManagerTask::kMaxPoolSize)
                Fail(line, "crystals " + std::to_string(crystals) + " is more than " +
                               std::to_string(game::GemManagerTask::kMaxPoolSize));
            break;
        }
        case Section::kSpawns: {
            Row& r = newRow(Table::kSpawns, RowDraft<SpawnRow>());
            ParseFields(r.draft, kSpawnFields, toks, 1, line);
            break;
        }
        case Section::kGroups:
            if (head == "group" && !toks[0].quoted) {
                if (toks.size() != 2 || !IsName(toks[1].text)) Fail(line, "group NAME");
                NewName(Table::kGroups, toks[1].text, line);
                src_.groups.push_back(Group{toks[1].text, line, {}});
            } else if (head == "member" && !toks[0].quoted) {
                if (src_.groups.empty()) Fail(line, "member before its group");
                Draft m = RowDraft<GroupMemberRow>();
                ParseFields(m, kMemberFields, toks, 1, line);
                auto& members = src_.groups.back().members;
                constexpr size_t kFrame = WordOf(offsetof(GroupMemberRow, frameOffset));
                const int32_t frame = static_cast<int32_t>(m.data.words[kFrame]);
                if (frame < 0) Fail(line, "member frame is 0 or more");
                if (!members.empty() && frame < static_cast<int32_t>(members.back().data.words[kFrame]))
                    Fail(line, "members of a group must be in order of frame");
                members.push_back(std::move(m));
            } else {
                Fail(line, "expected group or member");
            }
            break;
        case Section::kCode:
            ParseCode(src_, toks, line);
            break;
        case Section::kTimeline:
            if (head == "set" && !toks[0].quoted) {
                int32_t frame = 0;
                if (toks.size() != 2 || !ParseIntText(toks[1].text, &frame)) Fail(line, "set FRAME");
                if (frame < 0 || frame == INT32_MAX) Fail(line, "set frame is 0..2147483646");
                if (!src_.sets.empty() && frame < src_.sets.back().frame)
                    Fail(line, "sets must be in order of frame");
                src_.sets.push_back(SetDef{line, frame, {}});
            } else {
                if (src_.sets.empty()) Fail(line, "operation before the first set");
                ParseSetOp(src_.sets.back(), toks, line);
            }
            break;
        }
    }

    const ReadStageSource* read_;
    Source src_;
    Section section_ = Section::kNone;
    std::map<std::string, Where> names_[static_cast<int>(Table::kCount)];
    std::vector<int> open_;  // the files being read, the outermost first
};

// ---------------------------------------------------------------- resolution

class Resolver {
public:
    explicit Resolver(const Source& s) : src_(s) {
        for (int t = 0; t < kRowTables; ++t)
            for (size_t i = 0; i < s.tables[t].size(); ++i) index_[t][s.tables[t][i].name] = static_cast<int32_t>(i);
        for (size_t i = 0; i < s.groups.size(); ++i)
            index_[static_cast<int>(Table::kGroups)][s.groups[i].name] = static_cast<int32_t>(i);
    }

    Words Resolve(const Draft& d) const {
        Words w = d.data;
        for (const auto& [at, fixup] : d.fixups) w.words[at] = Value(fixup);
        return w;
    }

private:
    int32_t Count(Table t) const {
        return t == Table::kGroups ? static_cast<int32_t>(src_.groups.size())
                                   : static_cast<int32_t>(src_.tables[static_cast<int>(t)].size());
    }

    uint32_t Value(const Fixup& f) const {
        int32_t v = 0;
        if (f.kind == Fixup::kLabel) {
            const int32_t size = static_cast<int32_t>(src_.code.data.words.size());
            if (ParseIntText(f.text, &v)) {
                if (v < 0 || v >= size) Fail(f.line, "code address " + f.text + " is outside the code");
                return static_cast<uint32_t>(v);
            }
            auto it = src_.labels.find(f.text);
            if (it == src_.labels.end()) Fail(f.line, "unknown label '" + f.text + "'");
            if (it->second.pc >= size) Fail(f.line, "label '" + f.text + "' is at the end of the code");
            return static_cast<uint32_t>(it->second.pc);
        }
        const int t = static_cast<int>(f.table);
        if (ParseIntText(f.text, &v)) {
            if (v < 0 || v >= Count(f.table))
                Fail(f.line, std::string(kTableNames[t]) + " index " + f.text + " is out of range");
            return static_cast<uint32_t>(v);
        }
        auto it = index_[t].find(f.text);
        if (it == index_[t].end()) Fail(f.line, std::string("unknown ") + kTableNames[t] + " '" + f.text + "'");
        return static_cast<uint32_t>(it->second);
    }

    const Source& src_;
    std::map<std::string, int32_t> index_[static_cast<int>(Table::kCount)];
};

// The row as the file holds it.
template <class Row>
Row RowOf(const Words& w) {
    Row row{};
    std::memcpy(&row, w.words.data(), sizeof row);
    return row;
}

// Patterns the game would cut short or could not lay out: the generator's
// own bounds (enemy_bullet_generator.h), checked once the references are
// numbers.
void CheckPatternBounds(const Source& src, const StageSource& out) {
    const std::vector<Row>& rows = src.tables[static_cast<int>(Table::kPatterns)];
    for (size_t i = 0; i < out.bulletPatterns.size(); ++i) {
        const auto row = RowOf<BulletPatternRow>(out.bulletPatterns[i]);
        const auto def = RowOf<BulletDefinitionRow>(out.bulletDefinitions[static_cast<size_t>(row.definition)]);
        game::BulletPattern p;
        p.rows = row.rows;
        p.columns = row.columns;
        p.gap = row.gap;
        p.angleStep = row.angleStep;
        p.interval = row.interval;
        game::BulletDefinition d;
        d.stackCount = def.stackCount;
        if (const char* error = game::bullet_pattern::BoundsError(p, d)) Fail(rows[i].line, error);
    }
}

StageSource Resolve(const Source& src) {
    const Resolver r(src);
    StageSource out;
    std::vector<Words>* tables[kRowTables] = {&out.bulletDefinitions, &out.bulletPatterns, &out.enemyTypes,
                                              &out.spawnRecords};
    for (int t = 0; t < kRowTables; ++t)
        for (const Row& row : src.tables[t]) tables[t]->push_back(r.Resolve(row.draft));
    for (const Group& g : src.groups) {
        GroupSource group;
        for (const Draft& m : g.members) group.members.push_back(r.Resolve(m));
        out.groups.push_back(std::move(group));
    }
    out.code = r.Resolve(src.code);
    for (const SetDef& s : src.sets) out.sets.push_back(SetSource{s.frame, r.Resolve(s.ops)});
    CheckPatternBounds(src, out);
    return out;
}

}  // namespace

bool ParseStageSource(const std::string& text, const std::string& path, const ReadStageSource* read,
                      StageSource* out, std::vector<std::string>* files, std::string* error) {
    Parser parser(read);
    try {
        const Source& src = parser.Run(path, text);
        *out = Resolve(src);
        if (files) *files = src.files;
        return true;
    } catch (const Failure& f) {
        if (error) *error = Place(parser.Files(), f.at) + ": " + f.message;
        return false;
    }
}

}  // namespace tools::stage
