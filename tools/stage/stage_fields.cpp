// Stage source values: each operand or key=value field into its word.
#include "tools/stage/stage_fields.h"

#include <climits>
#include <set>

#include "game/enemy_script_table.h"

namespace tools::stage::parse {
namespace {

namespace op = game::operand;

// An integer operand that must lie in lo..hi; `range` says which in the error.
uint32_t RangedInt(const Token& tok, Where line, const char* what, int32_t lo, int32_t hi, const std::string& range) {
    int32_t i = 0;
    // A quoted token is refused even when its text is a valid number, as in the other numeric
    // kinds.
    if (tok.quoted || !ParseIntText(tok.text, &i) || i < lo || i > hi)
        Fail(line, std::string(what) + " '" + tok.text + "' is not " + range);
    return static_cast<uint32_t>(i);
}

// The last valid index is one below the count, so a count of 10 reads "0..9".
std::string UpTo(int32_t count) { return "0.." + std::to_string(count - 1); }

}  // namespace

// Numeric kinds are written into the word at once. Strings, labels and references leave the word
// alone and are stored under its index instead, to be settled when the whole source is known.
// `index` must already lie within the draft's words, as nothing here grows them.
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
        case op::kNodeSlot: word = RangedInt(tok, line, "node slot", 0, INT32_MAX, "0 or more"); return;
        case op::kVariable: word = RangedInt(tok, line, "variable", 0, INT32_MAX, "0 or more"); return;
        case op::kThreadSlot: word = RangedInt(tok, line, "thread slot", 0, 3, "0..3"); return;
        case op::kSoundId:
            word = RangedInt(tok, line, "sound effect", 0, game::kSoundIdCount - 1, UpTo(game::kSoundIdCount));
            return;
        case op::kEffectId:
            word = RangedInt(tok, line, "effect", 0, game::kEffectIdCount - 1, UpTo(game::kEffectIdCount));
            return;
        case op::kKillSlot: word = RangedInt(tok, line, "kill slot", 1, 255, "1..255"); return;
        case op::kString:
            if (!tok.quoted) Fail(line, "'" + v + "' is not a quoted string");
            d.data.strings[index] = v;
            return;
        case op::kLabel:
            if (tok.quoted) Fail(line, "a label is not a string");
            // The line is kept with the text so that an error found after reading can still point
            // at its source.
            d.fixups[index] = Fixup{Fixup::kLabel, table, v, line};
            return;
        case op::kPattern:
        case op::kSpawn:
        case op::kGroup:
        case kRef:
            if (tok.quoted) Fail(line, "a reference is not a string");
            // These operand kinds imply their table and override the argument; only kRef uses the
            // table the caller passed.
            if (kind == op::kPattern) table = Table::kPatterns;
            if (kind == op::kSpawn) table = Table::kSpawns;
            if (kind == op::kGroup) table = Table::kGroups;
            d.fixups[index] = Fixup{Fixup::kRef, table, v, line};
            return;
        default: Fail(line, std::string("operand kind '") + kind + "' is unknown to the assembler");
    }
}

// Reads the tokens from `first` on as key=value pairs, in any order, and hands each value to
// PutValue with the word, kind and table of its field.
void ParseFields(Draft& d, std::span<const Field> fields, const std::vector<Token>& toks, size_t first, Where line,
                 std::vector<std::string>* extra) {
    std::set<std::string> seen;
    for (size_t t = first; t < toks.size(); ++t) {
        const std::string& text = toks[t].text;
        // Splits at the first '=', so a value may contain more of them; an '=' in front leaves no
        // key and is refused.
        const size_t eq = text.find('=');
        if (eq == std::string::npos || eq == 0) Fail(line, "expected key=value, got '" + text + "'");
        const std::string key = text.substr(0, eq);
        // The quoted mark belongs to the whole token and is passed on, because PutValue accepts
        // strings only with it.
        Token value{text.substr(eq + 1), toks[t].quoted};
        const Field* field = nullptr;
        for (const auto& f : fields)
            if (key == f.key) field = &f;
        if (!field) {
            // Handled before the duplicate check, so shape may be repeated and its values keep
            // their order. Without `extra` it is an unknown key like any other.
            if (extra && key == "shape") {
                extra->push_back(value.text);
                continue;
            }
            Fail(line, "unknown key '" + key + "'");
        }
        // This point relies on Fail not returning, since `field` would otherwise still be null for
        // an unknown key.
        if (!seen.insert(key).second) Fail(line, "key '" + key + "' given twice");
        PutValue(d, field->word, field->kind, field->table, value, line);
    }
    // Can only run after all tokens are read, because a required key may come last.
    for (const auto& f : fields)
        if (f.required && !seen.count(f.key)) Fail(line, std::string("missing ") + f.key + "=");
}

}  // namespace tools::stage::parse
