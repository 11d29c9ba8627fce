/*
 * Turns the text form of a stage into the bytes of a stage file, and a loaded stage back into such
 * text. Assembling takes two passes: Parse collects rows, code and set operations, leaving a Fixup
 * wherever a word depends on a name, label or string, and Write resolves these while laying out
 * the chunks, so a name may be used before its definition. String offsets wait until the pool is
 * written near the end. A refusal in either pass is thrown as a Failure and becomes error text in
 * AssembleStage. DisassembleStage reads game::StageData instead, but shares the operand tables
 * with the parser, so a change there affects both directions.
 */
#include "tools/stage_assembler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "game/enemy_script_table.h"
#include "game/stage_data.h"

namespace tools {
namespace {

using namespace game::stage_file;

// ---------------------------------------------------------------- operands

// Operand kinds of the enemy commands, one letter per operand word:
// I int, F float, B bool, S string, P bullet pattern, N spawn record,
// L code label, V script variable, T thread slot.
const char* const kCommandOperands[game::kEnemyCommandCount] = {
    "",      nullptr, "PI",     "NI",     "NI",  "I",   "",   "S",   nullptr, "B",   "B",   "B",   "B",
    "B",     nullptr, "SIB",    "FFIB",   "FFIB", "FFIB", "FFFFIB", "FFFFIB", "FIB", "FIB", "FIB", "FIB",
    "F",     "F",     "F",      "FIB",    "FIB", "FIB", "FIB", "FIB", "FIB", "FIB", "F",   "F",   "F",
    nullptr, "VF",    "VF",     "L",      "LV",  "LV",  "L",   "LV",  "LV",  "TL",  nullptr, nullptr, nullptr,
    nullptr, "IB",    "IF",     "IF",     "I",   nullptr, "I", "IIFFF", "",   "LI",  "",    "",    "I",
};

// Timeline set operations: name, operation, operand kinds (G group, K kill
// slot, I int, S string).
struct SetOpInfo {
    const char* name;
    int32_t op;
    const char* operands;
};
// ParseSetOp searches this by name, FindSetOp by number. The parser takes the operand count from
// the length of the letters, the listing from game::GetSetOpOperandCount, so the two must agree.
constexpr SetOpInfo kSetOps[] = {
    {"Nop", 0, ""},           {"StartGroup", 1, "G"},   {"StartCountedGroup", 2, "GK"},
    {"SetTimer", 3, "I"},     {"EndIfTimerOut", 4, ""}, {"WaitKills", 5, "KI"},
    {"Wait", 6, "I"},         {"PlaySound", 7, "I"},    {"PlayBgm", 8, "S"},
    {"FadeOutBgm", 9, ""},    {"PlayEffect", 10, "II"},
};

// Null for a number not in the table; the listing then prints the bare word as a comment.
const SetOpInfo* FindSetOp(int32_t op) {
    for (const auto& s : kSetOps)
        if (s.op == op) return &s;
    return nullptr;
}

// ---------------------------------------------------------------- lexing

struct Token {
    std::string text;
    // True if some part of the token stood in quotes, as in model="a b". The quotes themselves are
    // dropped, so this flag is all that later tells "5" from 5.
    bool quoted = false;
};

// Carries a refusal from any depth of Parse or Write up to AssembleStage. It does not derive from
// std::exception, so a handler for that type would miss it.
struct Failure {
    std::string message;
};

// Being noreturn, it lets callers go on without a return or break after it, as the kNone case in
// Parse does.
[[noreturn]] void Fail(int line, const std::string& message) {
    throw Failure{"line " + std::to_string(line) + ": " + message};
}

// Splits at blanks outside quotes. The line `e0 model="a b" # x` gives two tokens, e0 and model=a
// b, the second one marked quoted.
std::vector<Token> Tokenize(const std::string& line, int lineNo) {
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
            // A '#' touching a token also starts a comment: hp=5#x yields hp=5. Moving i to the
            // end stops both loops, and the token so far is still pushed.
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
                        // A backslash as the last character leaves `closed` false, so the line is
                        // refused as unterminated.
                        if (i >= line.size()) break;
                        q = line[i++];
                        if (q == 'n') q = '\n';
                        else if (q == 't') q = '\t';
                        else if (q != '\\' && q != '"') Fail(lineNo, "unknown escape in string");
                    }
                    // The pool ends each text with a zero byte, so one inside would cut the string
                    // short for a reader.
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

// Takes the whole text or nothing, and writes `out` only on success. 0xffffffff gives -1, while
// decimal 4294967295 is refused. Decimal is forced to base 10, so 010 is ten and not octal.
bool ParseIntText(const std::string& s, int32_t* out) {
    if (s.empty()) return false;
    // Decimal, or 0x hex; hex words up to 0xffffffff are bit patterns.
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    // strtoll sets errno on overflow but does not clear it on success, so an old value would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, hex ? 16 : 10);
    if (errno || *end || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
    // Values above INT32_MAX pass the range test before this one, but only hex may use them as bit
    // patterns.
    if (v > INT32_MAX && !hex) return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

// Accepts what strtof accepts, exponents included, as long as nothing is left over: 1.5x is
// refused.
bool ParseFloatText(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (*end) return false;
    *out = v;
    return true;
}

// Copies the bits rather than converting: 1.0f becomes 0x3f800000, not 1.
uint32_t FloatBits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

float BitsFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// The first character may not be a digit, so a name cannot be mistaken for a number in
// Resolver::Resolve, which tries the number first.
bool IsName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

// ---------------------------------------------------------------- model

enum class Table { kBullets, kPatterns, kEnemies, kSpawns, kGroups, kCount };
// Indexed by Table, so its order must follow the enum. Resolver uses these names in its messages.
const char* const kTableNames[] = {"bullet definition", "bullet pattern", "enemy type", "spawn record", "group"};

// A word whose value is known only after parsing.
struct Fixup {
    enum Kind { kRef, kLabel, kString } kind;
    // Read only for kRef. Labels and strings carry whatever table the caller passed.
    Table table = Table::kBullets;
    std::string text;
    // Kept because Resolve runs after parsing, when the current line is no longer known.
    int line = 0;
    bool killSlot = false;
};

// One row or one run of words, with the fix-ups of some of its words.
struct Words {
    std::vector<uint32_t> words;
    // Keyed by index into `words`. The word itself stays 0 until Resolver::Emit puts the resolved
    // value in its place.
    std::map<size_t, Fixup> fixups;
};

struct Row {
    std::string name;
    int line = 0;
    Words data;
};

struct Member {
    int line = 0;
    Words data;  // frame, spawn, x, y
};

struct Group {
    std::string name;
    // An empty group is noticed only after the last line of the text, and is then reported at the
    // line that opened it.
    int line = 0;
    std::vector<Member> members;
};

struct SetDef {
    int line = 0;
    int32_t frame = 0;
    Words ops;
};

struct Source {
    // Indexed by Table. The slot for kGroups stays empty, because groups hold members and are kept
    // in `groups`.
    std::vector<Row> tables[static_cast<int>(Table::kCount)];
    std::vector<Group> groups;
    Words code;
    // Index in code.words of the instruction after the label. It may equal the size of the code
    // when nothing follows, which Resolve refuses only if the label is used.
    std::map<std::string, int32_t> labels;
    std::vector<SetDef> sets;
};

// Fields of a key=value row: key, word, kind (I int, F float, B byte bool,
// S string, R reference to `table`, L label), whether required.
struct Field {
    const char* key;
    // Index of the 4-byte word within the row, not a byte offset.
    size_t word;
    char kind;
    // Matters only for kind R. The kBullets given with the other kinds is a filler.
    Table table;
    bool required;
};

// Word 0 has no key and stays 0, as does the word of an optional key that is left out.
const Field kBulletFields[] = {
    {"type", 1, 'I', Table::kBullets, false},         {"stack", 2, 'F', Table::kBullets, false},
    {"speed", 3, 'F', Table::kBullets, false},        {"speed_volley", 4, 'F', Table::kBullets, false},
    {"speed_stack", 5, 'F', Table::kBullets, false},  {"accel", 6, 'F', Table::kBullets, false},
    {"accel_volley", 7, 'F', Table::kBullets, false}, {"accel_stack", 8, 'F', Table::kBullets, false},
};
const Field kPatternFields[] = {
    {"spec", 1, 'R', Table::kBullets, true},           {"aim", 2, 'I', Table::kBullets, false},
    {"angle", 3, 'I', Table::kBullets, false},         {"spread", 4, 'F', Table::kBullets, false},
    {"step", 5, 'I', Table::kBullets, false},          {"rows", 6, 'I', Table::kBullets, false},
    {"columns", 7, 'I', Table::kBullets, false},       {"gap", 8, 'I', Table::kBullets, false},
    {"volleys", 9, 'I', Table::kBullets, false},       {"interval", 10, 'I', Table::kBullets, false},
    {"volley_aim", 11, 'I', Table::kBullets, false},   {"volley_angle", 12, 'I', Table::kBullets, false},
};
// Words 7 to 9 have no key and stay 0. Words from 12 on belong to the hit shapes, which ParseShape
// fills.
const Field kEnemyFields[] = {
    {"kind", 1, 'I', Table::kBullets, false},     {"ground", 2, 'B', Table::kBullets, false},
    {"hp", 3, 'I', Table::kBullets, false},       {"score", 4, 'I', Table::kBullets, false},
    {"cancel", 5, 'I', Table::kBullets, false},   {"crystals", 6, 'I', Table::kBullets, false},
    {"model", 10, 'S', Table::kBullets, false},   {"layer", 11, 'I', Table::kBullets, false},
};
const Field kSpawnFields[] = {
    {"type", 1, 'R', Table::kEnemies, true},
    {"main", 2, 'L', Table::kBullets, true},
    {"death", 3, 'L', Table::kBullets, true},
};
const Field kMemberFields[] = {
    {"frame", 0, 'I', Table::kBullets, false},
    {"spawn", 1, 'R', Table::kSpawns, true},
    {"x", 2, 'F', Table::kBullets, false},
    {"y", 3, 'F', Table::kBullets, false},
};

// Integers are let through as well, since the listing prints a bool operand other than 0 or 1 as a
// plain number and that text must read back.
bool ParseBool(const std::string& s, int32_t* out) {
    if (s == "true") return *out = 1, true;
    if (s == "false") return *out = 0, true;
    return ParseIntText(s, out);
}

// Stores one operand or field value of the given kind into word `index`.
void PutValue(Words& w, size_t index, char kind, Table table, const Token& tok, int line) {
    const std::string& v = tok.text;
    int32_t i = 0;
    float f = 0;
    // Word `index` must already exist, so callers append or assign zeros first. Plain values are
    // stored at once; strings, labels and references only leave a fix-up and keep the word 0.
    switch (kind) {
    case 'I':
        if (tok.quoted || !ParseIntText(v, &i)) Fail(line, "'" + v + "' is not an integer");
        w.words[index] = static_cast<uint32_t>(i);
        return;
    case 'F':
        if (tok.quoted || !ParseFloatText(v, &f)) Fail(line, "'" + v + "' is not a number");
        w.words[index] = FloatBits(f);
        return;
    case 'B':
        if (tok.quoted || !ParseBool(v, &i)) Fail(line, "'" + v + "' is not true or false");
        w.words[index] = static_cast<uint32_t>(i);
        return;
    case 'V':
        if (tok.quoted || !ParseIntText(v, &i) || i < 0) Fail(line, "variable '" + v + "' is not 0 or more");
        w.words[index] = static_cast<uint32_t>(i);
        return;
    case 'T':
        if (tok.quoted || !ParseIntText(v, &i) || i < 0 || i > 3) Fail(line, "thread slot '" + v + "' is not 0..3");
        w.words[index] = static_cast<uint32_t>(i);
        return;
    case 'K':
        if (tok.quoted || !ParseIntText(v, &i) || i < 1 || i > 255) Fail(line, "kill slot '" + v + "' is not 1..255");
        w.words[index] = static_cast<uint32_t>(i);
        return;
    case 'S':
        if (!tok.quoted) Fail(line, "'" + v + "' is not a quoted string");
        w.fixups[index] = Fixup{Fixup::kString, table, v, line};
        return;
    case 'L':
        if (tok.quoted) Fail(line, "a label is not a string");
        w.fixups[index] = Fixup{Fixup::kLabel, table, v, line};
        return;
    // Only R relies on the table passed in. P, N and G set their own, because ParseCode and
    // ParseSetOp pass one fixed table for all operands of a line.
    default:  // references: P pattern, N spawn, G group, R any table
        if (tok.quoted) Fail(line, "a reference is not a string");
        if (kind == 'P') table = Table::kPatterns;
        if (kind == 'N') table = Table::kSpawns;
        if (kind == 'G') table = Table::kGroups;
        w.fixups[index] = Fixup{Fixup::kRef, table, v, line};
        return;
    }
}

// Fills an already zeroed row from the tokens starting at `first`. `extra` receives the values of
// the repeatable key shape, and a caller that passes none has that key refused as unknown.
template <size_t N>
void ParseFields(Words& w, const Field (&fields)[N], const std::vector<Token>& toks, size_t first, int line,
                 std::vector<std::string>* extra = nullptr) {
    std::set<std::string> seen;
    for (size_t t = first; t < toks.size(); ++t) {
        const std::string& text = toks[t].text;
        const size_t eq = text.find('=');
        // Refuses a bare word as well as a token with an empty key, such as =5.
        if (eq == std::string::npos || eq == 0) Fail(line, "expected key=value, got '" + text + "'");
        const std::string key = text.substr(0, eq);
        // Only the first '=' splits, so model="a=b" keeps a=b as its value. The quoted flag goes
        // along for PutValue to check.
        Token value{text.substr(eq + 1), toks[t].quoted};
        const Field* field = nullptr;
        for (const auto& f : fields)
            if (key == f.key) field = &f;
        if (!field) {
            // Leaves before the duplicate check below, which is what allows shape to be given
            // several times.
            if (extra && key == "shape") {
                extra->push_back(value.text);
                continue;
            }
            Fail(line, "unknown key '" + key + "'");
        }
        if (!seen.insert(key).second) Fail(line, "key '" + key + "' given twice");
        PutValue(w, field->word, field->kind, field->table, value, line);
    }
    // `seen` has served to catch duplicates and now shows which required keys were missing.
    for (const auto& f : fields)
        if (f.required && !seen.count(f.key)) Fail(line, std::string("missing ") + f.key + "=");
}

// Accepts a name with or without its "Command_" prefix, or gives -1. Skipping a fixed number of
// characters relies on the game's names all starting with that prefix.
int32_t CommandByName(const std::string& name) {
    for (int32_t op = 0; op < game::kEnemyCommandCount; ++op) {
        const char* full = game::GetEnemyCommandName(op);
        if (name == full || name == full + std::strlen("Command_")) return op;
    }
    return -1;
}

// Reads one line of code: some labels, then at most one instruction, stored as an opcode word and
// one word for each operand. A jump target is therefore a word index, not an instruction count.
void ParseCode(Source& src, const std::vector<Token>& toksIn, int line) {
    // A copy, because the labels are erased from the front and the caller's list is const.
    std::vector<Token> toks = toksIn;
    // Leading labels.
    while (!toks.empty() && !toks[0].quoted && toks[0].text.size() > 1 && toks[0].text.back() == ':') {
        const std::string label = toks[0].text.substr(0, toks[0].text.size() - 1);
        if (!IsName(label)) Fail(line, "bad label '" + label + "'");
        // The label takes the index the next instruction will get, so several labels may share one
        // address, and a label on a line of its own works too.
        if (!src.labels.emplace(label, static_cast<int32_t>(src.code.words.size())).second)
            Fail(line, "label '" + label + "' defined twice");
        toks.erase(toks.begin());
    }
    if (toks.empty()) return;
    int32_t op = -1;
    const char* kinds = nullptr;
    size_t firstOperand = 1;
    std::string kindText;
    if (toks[0].text == "op") {
        if (toks.size() < 2 || !ParseIntText(toks[1].text, &op)) Fail(line, "op needs an opcode number");
        if (op < 0 || op >= game::kEnemyCommandCount) Fail(line, "opcode " + toks[1].text + " is not below 64");
        // Must come before the operand table is read: the table holds null for some opcodes, and a
        // std::string built from null is undefined. The game's count has to be negative for each
        // of those.
        if (game::GetEnemyCommandOperandCount(op) < 0) Fail(line, "opcode " + toks[1].text + " cannot be executed");
        kindText = kCommandOperands[op];
        kinds = kindText.c_str();
        firstOperand = 2;
    } else {
        op = CommandByName(toks[0].text);
        if (op < 0) Fail(line, "unknown command '" + toks[0].text + "'");
        if (game::GetEnemyCommandOperandCount(op) < 0) Fail(line, toks[0].text + " cannot be executed");
        kinds = kCommandOperands[op];
    }
    const size_t count = std::strlen(kinds);
    // Cannot wrap below zero: the op form has been checked for two tokens, and the named form has
    // at least one.
    if (toks.size() - firstOperand != count)
        Fail(line, std::string(game::GetEnemyCommandName(op)) + " takes " + std::to_string(count) + " operands");
    const size_t at = src.code.words.size();
    src.code.words.push_back(static_cast<uint32_t>(op));
    // PutValue writes by index, so the operand words must exist first. `op 2 p0 5`, with operand
    // letters PI, appends 2, 0 and 0; then p0 becomes a fix-up on the second word and 5 goes into
    // the third.
    for (size_t k = 0; k < count; ++k) src.code.words.push_back(0);
    for (size_t k = 0; k < count; ++k) PutValue(src.code, at + 1 + k, kinds[k], Table::kBullets, toks[firstOperand + k], line);
}

// Appends one operation to the set opened last, in the same way as ParseCode: number first, then
// zeros that PutValue fills or marks for resolving.
void ParseSetOp(SetDef& set, const std::vector<Token>& toks, int line) {
    const SetOpInfo* info = nullptr;
    for (const auto& s : kSetOps)
        if (toks[0].text == s.name) info = &s;
    if (!info) Fail(line, "unknown set operation '" + toks[0].text + "'");
    const size_t count = std::strlen(info->operands);
    if (toks.size() - 1 != count) Fail(line, std::string(info->name) + " takes " + std::to_string(count) + " operands");
    const size_t at = set.ops.words.size();
    set.ops.words.push_back(static_cast<uint32_t>(info->op));
    for (size_t k = 0; k < count; ++k) set.ops.words.push_back(0);
    for (size_t k = 0; k < count; ++k) PutValue(set.ops, at + 1 + k, info->operands[k], Table::kGroups, toks[1 + k], line);
}

void ParseShape(Row& row, const std::string& text, int slot, int line) {
    // Checked before the slot is used as an index. Slots 0 to 3 cover words 12 to 27, so an enemy
    // row needs at least 28 words.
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
    // Four words to a shape, of which the last stays 0. The text 1,2,8.5 in slot 1 puts 1, 2 and
    // the bits of 8.5 into words 16, 17 and 18.
    const size_t w = 12 + 4 * static_cast<size_t>(slot);
    row.data.words[w] = static_cast<uint32_t>(node);
    row.data.words[w + 1] = static_cast<uint32_t>(kind);
    row.data.words[w + 2] = FloatBits(radius);
}

// Reads the text line by line, with `section` deciding how a line is understood until the next
// section name. A section may be opened again and goes on adding to its table. Checks that need
// only the line or its predecessor happen here; names are looked up later in Resolver.
Source Parse(const std::string& text) {
    Source src;
    enum class Section { kNone, kBullets, kPatterns, kEnemies, kSpawns, kGroups, kCode, kTimeline } section = Section::kNone;
    // One set for each table, so a pattern and a spawn record may share a name while two patterns
    // may not.
    std::set<std::string> names[static_cast<int>(Table::kCount)];
    std::stringstream in(text);
    std::string lineText;
    int line = 0;
    while (std::getline(in, lineText)) {
        ++line;
        const std::vector<Token> toks = Tokenize(lineText, line);
        if (toks.empty()) continue;
        const std::string& head = toks[0].text;
        if (!toks[0].quoted && head.size() > 2 && head.front() == '[' && head.back() == ']') {
            if (toks.size() != 1) Fail(line, "text after a section name");
            const std::string s = head.substr(1, head.size() - 2);
            if (s == "bullets") section = Section::kBullets;
            else if (s == "patterns") section = Section::kPatterns;
            else if (s == "enemies") section = Section::kEnemies;
            else if (s == "spawns") section = Section::kSpawns;
            else if (s == "groups") section = Section::kGroups;
            else if (s == "code") section = Section::kCode;
            else if (s == "timeline") section = Section::kTimeline;
            else Fail(line, "unknown section " + head);
            continue;
        }
        // Starts a row named by the line's first token, with all words 0. The reference points
        // into the table's vector and holds only until the next row is added there, so each case
        // finishes with it on the same line.
        auto newRow = [&](Table t, size_t rowBytes) -> Row& {
            if (!IsName(head) || toks[0].quoted) Fail(line, "a row starts with its name");
            if (!names[static_cast<int>(t)].insert(head).second) Fail(line, "name '" + head + "' used twice");
            auto& rows = src.tables[static_cast<int>(t)];
            rows.push_back(Row{head, line, {}});
            rows.back().data.words.assign(rowBytes / 4, 0);
            return rows.back();
        };
        switch (section) {
        case Section::kNone:
            Fail(line, "text before the first section");
        case Section::kBullets: {
            Row& r = newRow(Table::kBullets, kRowSize[kBulletSpecs]);
            ParseFields(r.data, kBulletFields, toks, 1, line);
            // Read back after the fields are stored, so a row without type= is checked as 0 and
            // passes.
            const int32_t type = static_cast<int32_t>(r.data.words[1]);
            if (type < 0 || type > 15) Fail(line, "bullet type is 0..15");
            break;
        }
        case Section::kPatterns: {
            Row& r = newRow(Table::kPatterns, kRowSize[kBulletPatterns]);
            ParseFields(r.data, kPatternFields, toks, 1, line);
            break;
        }
        case Section::kEnemies: {
            Row& r = newRow(Table::kEnemies, kRowSize[kEnemyTypes]);
            std::vector<std::string> shapes;
            ParseFields(r.data, kEnemyFields, toks, 1, line, &shapes);
            // A row without model= still gets a string fix-up on word 10, so each enemy row ends
            // up with a string offset and a relocation entry there.
            if (!r.data.fixups.count(10)) r.data.fixups[10] = Fixup{Fixup::kString, Table::kBullets, "", line};
            // Slots are numbered in the order the shape keys appear on the line.
            for (size_t k = 0; k < shapes.size(); ++k) ParseShape(r, shapes[k], static_cast<int>(k), line);
            break;
        }
        case Section::kSpawns: {
            Row& r = newRow(Table::kSpawns, kRowSize[kSpawnRecords]);
            ParseFields(r.data, kSpawnFields, toks, 1, line);
            break;
        }
        case Section::kGroups:
            if (head == "group" && !toks[0].quoted) {
                if (toks.size() != 2 || !IsName(toks[1].text)) Fail(line, "group NAME");
                if (!names[static_cast<int>(Table::kGroups)].insert(toks[1].text).second)
                    Fail(line, "name '" + toks[1].text + "' used twice");
                src.groups.push_back(Group{toks[1].text, line, {}});
            } else if (head == "member" && !toks[0].quoted) {
                if (src.groups.empty()) Fail(line, "member before its group");
                Member m{line, {}};
                m.data.words.assign(4, 0);
                ParseFields(m.data, kMemberFields, toks, 1, line);
                auto& members = src.groups.back().members;
                // Without frame= this is 0. Such a member is refused after one with frame=30, but
                // accepted after others at 0, since equal frames are allowed.
                const int32_t frame = static_cast<int32_t>(m.data.words[0]);
                if (frame < 0) Fail(line, "member frame is 0 or more");
                if (!members.empty() && frame < static_cast<int32_t>(members.back().data.words[0]))
                    Fail(line, "members of a group must be in order of frame");
                members.push_back(std::move(m));
            } else {
                Fail(line, "expected group or member");
            }
            break;
        case Section::kCode:
            ParseCode(src, toks, line);
            break;
        case Section::kTimeline:
            if (head == "set" && !toks[0].quoted) {
                int32_t frame = 0;
                if (toks.size() != 2 || !ParseIntText(toks[1].text, &frame)) Fail(line, "set FRAME");
                // INT32_MAX is kept for the closing marker that Write adds and DisassembleStage
                // recognizes by that frame.
                if (frame < 0 || frame == INT32_MAX) Fail(line, "set frame is 0..2147483646");
                if (!src.sets.empty() && frame < src.sets.back().frame)
                    Fail(line, "sets must be in order of frame");
                src.sets.push_back(SetDef{line, frame, {}});
            } else {
                if (src.sets.empty()) Fail(line, "operation before the first set");
                ParseSetOp(src.sets.back(), toks, line);
            }
            break;
        }
    }
    // Can only be checked here, as a later line may still add members to the last group.
    for (const auto& g : src.groups)
        if (g.members.empty()) Fail(g.line, "group '" + g.name + "' has no members");
    return src;
}

// ---------------------------------------------------------------- writing

struct Writer {
    std::vector<uint8_t> bytes;
    // Absolute offset of a string field -> its text.
    std::map<uint32_t, std::string> strings;

    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
    // Puts the lowest byte first whatever the host's order is: 0x01020304 is stored as 04 03 02
    // 01.
    void Put(uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    // Overwrites four bytes already put, so `at` + 4 must not exceed Size().
    void Patch(uint32_t at, uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(w >> (8 * i));
    }
    void Tag(const char* t) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(t[i]));
    }
    // Puts a 16-byte header of tag, size, `w2` and a zero word. The size stays 0 until EndChunk is
    // called with the offset returned here.
    uint32_t BeginChunk(const char* tag, uint32_t w2 = 0) {
        const uint32_t at = Size();
        Tag(tag);
        Put(0);
        Put(w2);
        Put(0);
        return at;
    }
    // The size includes the 16 header bytes, so a chunk with no content has size 16.
    void EndChunk(uint32_t at) { Patch(at + 4, Size() - at); }
};

// Turns the names of a parsed source into row numbers. It holds a reference, so the Source must
// outlive it and keep its rows unchanged.
struct Resolver {
    const Source& src;
    std::map<std::string, int32_t> index[static_cast<int>(Table::kCount)];

    // The loop stops one short of kCount, because kGroups is the last table and its names come
    // from `groups` instead.
    explicit Resolver(const Source& s) : src(s) {
        for (int t = 0; t < static_cast<int>(Table::kCount) - 1; ++t)
            for (size_t i = 0; i < s.tables[t].size(); ++i) index[t][s.tables[t][i].name] = static_cast<int32_t>(i);
        for (size_t i = 0; i < s.groups.size(); ++i) index[static_cast<int>(Table::kGroups)][s.groups[i].name] = static_cast<int32_t>(i);
    }

    int32_t Count(Table t) const {
        return t == Table::kGroups ? static_cast<int32_t>(src.groups.size())
                                   : static_cast<int32_t>(src.tables[static_cast<int>(t)].size());
    }

    // Gives the number behind a label or reference, or fails at the source line that used it. A
    // number in the text is tried before a name, so spec=3 means the fourth bullet definition
    // whatever its name.
    uint32_t Resolve(const Fixup& f) const {
        int32_t v = 0;
        if (f.kind == Fixup::kLabel) {
            const int32_t size = static_cast<int32_t>(src.code.words.size());
            if (ParseIntText(f.text, &v)) {
                // A numeric address only has to lie inside the code; it need not be the start of
                // an instruction.
                if (v < 0 || v >= size) Fail(f.line, "code address " + f.text + " is outside the code");
                return static_cast<uint32_t>(v);
            }
            auto it = src.labels.find(f.text);
            if (it == src.labels.end()) Fail(f.line, "unknown label '" + f.text + "'");
            // Parse accepts a label after the last instruction, but a jump there would have
            // nothing to execute.
            if (it->second >= size) Fail(f.line, "label '" + f.text + "' is at the end of the code");
            return static_cast<uint32_t>(it->second);
        }
        const int t = static_cast<int>(f.table);
        if (ParseIntText(f.text, &v)) {
            if (v < 0 || v >= Count(f.table))
                Fail(f.line, std::string(kTableNames[t]) + " index " + f.text + " is out of range");
            return static_cast<uint32_t>(v);
        }
        auto it = index[t].find(f.text);
        if (it == index[t].end()) Fail(f.line, std::string("unknown ") + kTableNames[t] + " '" + f.text + "'");
        return static_cast<uint32_t>(it->second);
    }

    // Puts a run of words with its fix-ups resolved. A string field goes out as 0 and is noted by
    // file offset for Write to patch: index 10 of a row that starts at 64 is noted as 104.
    void Emit(Writer& w, const Words& words) const {
        const uint32_t base = w.Size();
        for (size_t i = 0; i < words.words.size(); ++i) {
            auto f = words.fixups.find(i);
            if (f == words.fixups.end()) {
                w.Put(words.words[i]);
            } else if (f->second.kind == Fixup::kString) {
                w.strings[base + static_cast<uint32_t>(4 * i)] = f->second.text;
                w.Put(0);
            } else {
                w.Put(Resolve(f->second));
            }
        }
    }
};

void WriteTable(Writer& w, const char* tag, const Resolver& r, const std::vector<Row>& rows) {
    const uint32_t at = w.BeginChunk(tag);
    // The table head is four words, the row count and three zeros.
    w.Put(static_cast<uint32_t>(rows.size()));
    w.Put(0);
    w.Put(0);
    w.Put(0);
    for (const auto& row : rows) r.Emit(w, row.data);
    w.EndChunk(at);
}

// Lays out the chunks in a fixed order and then fills in the header. A reference that cannot be
// resolved throws from here, so this pass can still refuse the source.
std::vector<uint8_t> Write(const Source& src) {
    const Resolver r(src);
    Writer w;
    w.Tag("BCHK");
    // Tag and seven zero words reserve 32 bytes. The offsets of the string pool and relocation
    // list are patched in at the very end, once known.
    for (int i = 0; i < 7; ++i) w.Put(0);
    w.Patch(kHeaderChunkSizeOffset, kHeaderSize);

    WriteTable(w, "BLSP", r, src.tables[static_cast<int>(Table::kBullets)]);
    WriteTable(w, "BLPT", r, src.tables[static_cast<int>(Table::kPatterns)]);
    // A chunk of just its header, which keeps this place in the order of chunks.
    w.EndChunk(w.BeginChunk("RSVD"));
    WriteTable(w, "ENTP", r, src.tables[static_cast<int>(Table::kEnemies)]);

    uint32_t at = w.BeginChunk("CODE");
    // The code's head counts words rather than instructions.
    w.Put(static_cast<uint32_t>(src.code.words.size()));
    w.Put(0);
    w.Put(0);
    w.Put(0);
    r.Emit(w, src.code);
    w.EndChunk(at);

    WriteTable(w, "SPWN", r, src.tables[static_cast<int>(Table::kSpawns)]);

    at = w.BeginChunk("MEMB");
    size_t memberCount = 0;
    for (const auto& g : src.groups) memberCount += g.members.size();
    w.Put(static_cast<uint32_t>(memberCount));
    w.Put(0);
    w.Put(0);
    w.Put(0);
    for (const auto& g : src.groups)
        for (const auto& m : g.members) r.Emit(w, m.data);
    w.EndChunk(at);

    at = w.BeginChunk("GRUP");
    w.Put(static_cast<uint32_t>(src.groups.size()));
    w.Put(0);
    w.Put(0);
    w.Put(0);
    // Index of the group's first member in the member table, which was written in the same order.
    // Groups of 2 and 3 members get first 0 and 2.
    uint32_t first = 0;
    for (const auto& g : src.groups) {
        w.Put(0);
        w.Put(first);
        w.Put(static_cast<uint32_t>(g.members.size()));
        w.Put(0);
        first += static_cast<uint32_t>(g.members.size());
    }
    w.EndChunk(at);

    // Each set: marker, start frame, operations. A set ends where the next
    // marker begins; the last marker's frame is never reached.
    at = w.BeginChunk("TMLN");
    for (const auto& s : src.sets) {
        w.Put(static_cast<uint32_t>(game::kSetOpEnd));
        w.Put(static_cast<uint32_t>(s.frame));
        r.Emit(w, s.ops);
    }
    // Ends the last set, as the next set's marker would. Its frame is the one value Parse refuses
    // for a set.
    w.Put(static_cast<uint32_t>(game::kSetOpEnd));
    w.Put(static_cast<uint32_t>(INT32_MAX));
    w.EndChunk(at);

    // String pool, in the order the fields appear in the file.
    const uint32_t pool = w.BeginChunk("STRS", static_cast<uint32_t>(w.strings.size()));
    std::map<std::string, uint32_t> pooled;
    std::vector<std::pair<uint32_t, uint32_t>> fields;  // field offset, string offset
    for (const auto& [field, text] : w.strings) {
        auto it = pooled.find(text);
        if (it == pooled.end()) {
            // Offsets count from the start of the file. With the zero byte and padding, "abc"
            // takes 4 bytes and "abcd" takes 8.
            it = pooled.emplace(text, w.Size()).first;
            w.bytes.insert(w.bytes.end(), text.begin(), text.end());
            w.bytes.push_back(0);
            while (w.bytes.size() % 4) w.bytes.push_back(0);
        }
        fields.emplace_back(field, it->second);
    }
    w.EndChunk(pool);
    // Replaces the zeros that Emit left in the string fields. The sizes of the closed chunks are
    // not affected.
    for (const auto& [field, target] : fields) w.Patch(field, target);

    const uint32_t reloc = w.BeginChunk("RELC", static_cast<uint32_t>(fields.size()));
    for (const auto& [field, target] : fields) w.Put(field);
    w.EndChunk(reloc);

    w.Patch(kHeaderExtraChunkOffset, pool);
    w.Patch(kHeaderRelocationOffset, reloc);
    // A member of a local is not moved on return by itself, so without std::move the whole file
    // would be copied.
    return std::move(w.bytes);
}

// ---------------------------------------------------------------- listing

std::string FloatText(float f) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

// Writes the escapes that Tokenize undoes. A raw newline would end the source line inside the
// string. `s` must not be null.
std::string Quote(const char* s) {
    std::string out = "\"";
    for (const char* p = s; *p; ++p) {
        if (*p == '"' || *p == '\\') out += '\\';
        if (*p == '\n') {
            out += "\\n";
            continue;
        }
        if (*p == '\t') {
            out += "\\t";
            continue;
        }
        out += *p;
    }
    return out + "\"";
}

// Gives a generated name only for a row that exists: with 5 rows, 3 becomes b3 but 7 stays 7, as
// no row of that name is printed.
std::string RefText(const char* prefix, int32_t v, int32_t count) {
    if (v >= 0 && v < count) return prefix + std::to_string(v);
    return std::to_string(v);
}

}  // namespace

// `out` is assigned only once both passes are through, so a refused source leaves it untouched.
bool AssembleStage(const std::string& source, std::vector<uint8_t>* out, std::string* error) {
    try {
        const Source src = Parse(source);
        *out = Write(src);
        return true;
    } catch (const Failure& f) {
        if (error) *error = f.message;
        return false;
    }
}

// Prints the tables under generated names (b0, p0, e0, s0, g0) and the code with labels such as
// L12, in the syntax Parse reads. Words that fit no instruction or operation become comment lines.
std::string DisassembleStage(const game::StageData& stage) {
    std::ostringstream o;
    const int32_t specs = stage.GetBulletSpecCount();
    const int32_t patterns = stage.GetBulletPatternCount();
    const int32_t types = stage.GetEnemyTypeCount();
    const int32_t spawns = stage.GetSpawnRecordCount();
    const int32_t groups = stage.GetGroupCount();
    const int32_t codeSize = stage.GetCodeSize();

    // Code walk first: which words start instructions, which are jumped to.
    std::vector<bool> starts(static_cast<size_t>(codeSize), false);
    std::set<int32_t> targets;
    for (int32_t pc = 0; pc < codeSize;) {
        const int32_t op = *stage.GetCodeWord(pc);
        const int32_t n = game::GetEnemyCommandOperandCount(op);
        // An instruction must fit whole: with 10 words of code, one at 8 may have one operand but
        // not two. Otherwise only this word is skipped and the walk tries again at the next.
        if (n < 0 || pc + n >= codeSize) {
            ++pc;
            continue;
        }
        starts[static_cast<size_t>(pc)] = true;
        // Read only after the test of `n` above, as the entry may be null. Its letters must match
        // the game's operand count, since `n` drives the loop.
        const char* kinds = kCommandOperands[op];
        for (int32_t k = 0; k < n; ++k)
            if (kinds[k] == 'L') targets.insert(*stage.GetCodeWord(pc + 1 + k));
        pc += n + 1;
    }
    // Spawn records enter the code too, so their addresses need a label even if no instruction
    // jumps there.
    for (int32_t i = 0; i < spawns; ++i) {
        const auto s = *stage.GetSpawnRecord(i);
        targets.insert(s.mainEntry);
        targets.insert(s.deathEntry);
    }
    // A label line is printed only in front of an instruction. An address outside the code or in
    // the middle of an instruction stays a number, since its label would have no definition.
    auto isLabel = [&](int32_t pc) { return pc >= 0 && pc < codeSize && starts[static_cast<size_t>(pc)]; };
    auto labelText = [&](int32_t pc) { return isLabel(pc) ? "L" + std::to_string(pc) : std::to_string(pc); };

    o << "# stage file of " << (stage.GetBinData() ? stage.GetBinData()->GetSize() : 0) << " bytes\n";
    o << "[bullets]\n";
    for (int32_t i = 0; i < specs; ++i) {
        const auto b = *stage.GetBulletSpec(i);
        o << "b" << i << " type=" << b.type << " stack=" << FloatText(b.stackCount) << " speed=" << FloatText(b.speed)
          << " speed_volley=" << FloatText(b.speedPerVolley) << " speed_stack=" << FloatText(b.speedPerStack)
          << " accel=" << FloatText(b.acceleration) << " accel_volley=" << FloatText(b.accelerationPerVolley)
          << " accel_stack=" << FloatText(b.stackAcceleration) << "\n";
    }
    o << "[patterns]\n";
    for (int32_t i = 0; i < patterns; ++i) {
        const auto p = *stage.GetBulletPattern(i);
        o << "p" << i << " spec=" << RefText("b", p.spec, specs) << " aim=" << p.aimMode << " angle=" << p.angle
          << " spread=" << FloatText(p.spread) << " step=" << p.angleStep << " rows=" << p.rows
          << " columns=" << p.columns << " gap=" << p.gap << " volleys=" << p.volleys << " interval=" << p.interval
          << " volley_aim=" << p.volleyAimMode << " volley_angle=" << p.volleyAngle << "\n";
    }
    o << "[enemies]\n";
    for (int32_t i = 0; i < types; ++i) {
        const auto t = *stage.GetEnemyType(i);
        o << "e" << i << " kind=" << t.kind << " ground=" << (t.ground ? "true" : "false") << " hp=" << t.hitPoints
          << " score=" << t.score << " cancel=" << t.bulletCancelFrames << " crystals=" << t.crystals;
        // A row without a model name gets no model= key at all, as a null pointer cannot be
        // quoted.
        if (t.modelName) o << " model=" << Quote(t.modelName);
        o << " layer=" << t.drawLayer;
        int used = 4;
        // Drops only trailing slots that are all zero. An empty slot before a used one is printed,
        // or the later shape would move to a lower slot on reading. The sign test keeps a radius
        // of -0, which compares equal to 0.
        while (used > 0 && t.slots[used - 1].kind == 0 && t.slots[used - 1].node == 0 && t.slots[used - 1].radius == 0.0f &&
               !std::signbit(t.slots[used - 1].radius))
            --used;
        for (int k = 0; k < used; ++k)
            o << " shape=" << t.slots[k].node << "," << t.slots[k].kind << "," << FloatText(t.slots[k].radius);
        o << "\n";
    }
    o << "[spawns]\n";
    for (int32_t i = 0; i < spawns; ++i) {
        const auto s = *stage.GetSpawnRecord(i);
        o << "s" << i << " type=" << RefText("e", s.type, types) << " main=" << labelText(s.mainEntry)
          << " death=" << labelText(s.deathEntry) << "\n";
    }
    o << "[groups]\n";
    for (int32_t i = 0; i < groups; ++i) {
        const auto g = *stage.GetGroup(i);
        o << "group g" << i << "\n";
        for (int32_t m = 0; m < g.memberCount; ++m) {
            const auto member = stage.GetGroupMember(g.firstMember + m);
            // The group's range runs past the table here, so its remaining members are given up as
            // well.
            if (!member) {
                o << "  # member " << g.firstMember + m << " is outside the member table\n";
                break;
            }
            o << "  member frame=" << member->frameOffset << " spawn=" << RefText("s", member->spawn, spawns)
              << " x=" << FloatText(member->x) << " y=" << FloatText(member->y) << "\n";
        }
    }
    o << "[code]\n";
    for (int32_t pc = 0; pc < codeSize;) {
        const int32_t op = *stage.GetCodeWord(pc);
        // The first walk did not take this word as a start, and this walk moves on in the same
        // steps, so both agree on where instructions begin.
        if (!starts[static_cast<size_t>(pc)]) {
            o << "  # word " << pc << ": " << op << "\n";
            ++pc;
            continue;
        }
        // Printed only for addresses something refers to. The text is the same that labelText
        // gives the operands.
        if (targets.count(pc)) o << "L" << pc << ":\n";
        o << "  " << (game::GetEnemyCommandName(op) + std::strlen("Command_"));
        const char* kinds = kCommandOperands[op];
        const int32_t n = game::GetEnemyCommandOperandCount(op);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t w = *stage.GetCodeWord(pc + 1 + k);
            o << " ";
            switch (kinds[k]) {
            case 'F': o << FloatText(BitsFloat(static_cast<uint32_t>(w))); break;
            case 'B': o << (w == 0 ? "false" : w == 1 ? "true" : std::to_string(w)); break;
            case 'S': {
                // Takes the index of the operand word, not its value. Without a string the raw
                // word is printed.
                const char* s = stage.GetCodeString(pc + 1 + k);
                if (s) o << Quote(s); else o << w;
                break;
            }
            case 'P': o << RefText("p", w, patterns); break;
            case 'N': o << RefText("s", w, spawns); break;
            case 'L': o << labelText(w); break;
            default: o << w; break;
            }
        }
        o << "\n";
        pc += n + 1;
    }
    o << "[timeline]\n";
    const int32_t words = stage.GetTimelineSize();
    for (int32_t i = 0; i < words;) {
        // A set needs its marker and a frame word after it. Anything else is listed as a comment
        // until a marker turns up.
        if (*stage.GetTimelineWord(i) != game::kSetOpEnd || i + 1 >= words) {
            o << "# word " << i << ": " << *stage.GetTimelineWord(i) << "\n";
            ++i;
            continue;
        }
        const int32_t frame = *stage.GetTimelineWord(i + 1);
        i += 2;
        // The closing marker the assembler adds itself.
        if (frame == INT32_MAX && i == words) break;
        o << "set " << frame << "\n";
        // The set runs up to the next marker, which is left for the outer loop to read.
        while (i < words && *stage.GetTimelineWord(i) != game::kSetOpEnd) {
            const int32_t op = *stage.GetTimelineWord(i);
            const SetOpInfo* info = FindSetOp(op);
            const int32_t n = game::GetSetOpOperandCount(op);
            // An unknown operation, or one whose operands would pass the end of the timeline,
            // costs one word only, and reading resumes at the next.
            if (!info || i + n >= words) {
                o << "  # word " << i << ": " << op << "\n";
                ++i;
                continue;
            }
            o << "  " << info->name;
            for (int32_t k = 0; k < n; ++k) {
                const int32_t w = *stage.GetTimelineWord(i + 1 + k);
                o << " ";
                if (info->operands[k] == 'G') {
                    o << RefText("g", w, groups);
                } else if (info->operands[k] == 'S') {
                    const char* s = stage.GetTimelineString(i + 1 + k);
                    if (s) o << Quote(s); else o << w;
                } else {
                    o << w;
                }
            }
            o << "\n";
            // Steps over the operands without testing them, so an operand that happens to equal
            // the marker does not end the set.
            i += n + 1;
        }
    }
    return o.str();
}

}  // namespace tools
