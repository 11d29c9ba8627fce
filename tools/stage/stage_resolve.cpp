// Stage source resolution: once every table is read, each reference and
// label becomes its number, and the patterns are checked against the game's
// bounds.
#include <cstring>

#include "game/enemy/enemy_bullet_generator.h"
#include "game/stage_format.h"
#include "tools/stage/stage_draft.h"

namespace tools::stage::parse {
namespace {

using namespace game::stage_file;

// Turns the fixups of a draft into numbers. The indexes are built once in the constructor from the
// finished source, so the order of definitions does not matter. It keeps a reference to the
// source, which must outlive it.
class Resolver {
public:
    explicit Resolver(const Source& s) : src_(s) {
        // A row's number is its position in its table. The parser has already refused duplicate
        // names, so no entry overwrites another. Groups are kept apart from the row tables and get
        // their own index below.
        for (int t = 0; t < kRowTables; ++t)
            for (size_t i = 0; i < s.tables[t].size(); ++i) index_[t][s.tables[t][i].name] = static_cast<int32_t>(i);
        for (size_t i = 0; i < s.groups.size(); ++i)
            index_[static_cast<int>(Table::kGroups)][s.groups[i].name] = static_cast<int32_t>(i);
    }

    // Works on a copy and replaces only the words listed as fixups, so the draft stays unresolved
    // and all other words pass through unchanged.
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
            // Addresses count words, not bytes or operations.
            const int32_t size = static_cast<int32_t>(src_.code.data.words.size());
            // A numeral is tried first. It cannot hide a label, as a label starts with a letter or
            // '_'.
            if (ParseIntText(f.text, &v)) {
                if (v < 0 || v >= size) Fail(f.line, "code address " + f.text + " is outside the code");
                return static_cast<uint32_t>(v);
            }
            auto it = src_.labels.find(f.text);
            if (it == src_.labels.end()) Fail(f.line, "unknown label '" + f.text + "'");
            // A label after the last command may be defined but not used. With 40 words of code,
            // addresses 0 to 39 exist and such a label stands for 40.
            if (it->second.pc >= size) Fail(f.line, "label '" + f.text + "' is at the end of the code");
            return static_cast<uint32_t>(it->second.pc);
        }
        const int t = static_cast<int>(f.table);
        if (ParseIntText(f.text, &v)) {
            // In an empty table every index is refused, even 0.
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

// The record as the file holds it.
template <class Record>
Record RowOf(const Words& w) {
    Record row{};
    // The words must cover the whole record, as the copy takes sizeof row bytes without looking at
    // their number.
    std::memcpy(&row, w.words.data(), sizeof row);
    return row;
}

// Patterns the game would cut short or could not lay out: the generator's
// own bounds (enemy_bullet_generator.h), checked once the references are
// numbers.
void CheckPatternBounds(const Source& src, const StageSource& out) {
    // Resolve keeps the order of the rows, so index i here and in out.bulletPatterns is the same
    // pattern, and the error can name its line.
    const std::vector<Row>& rows = src.tables[static_cast<int>(Table::kPatterns)];
    for (size_t i = 0; i < out.bulletPatterns.size(); ++i) {
        const auto row = RowOf<BulletPatternRow>(out.bulletPatterns[i]);
        // The index needs no test: the resolver has already held it against the number of bullets.
        const auto def = RowOf<BulletDefinitionRow>(out.bulletDefinitions[static_cast<size_t>(row.definition)]);
        // Just the members set below are carried over. If BoundsError comes to depend on another
        // one, it must be copied here too.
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

}  // namespace

StageSource Resolve(const Source& src) {
    const Resolver r(src);
    StageSource out;
    // The order must follow the values of Table, because t picks both the source table and its
    // destination.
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
    // Must come last, since it reads the resolved rows from out.
    CheckPatternBounds(src, out);
    return out;
}

}  // namespace tools::stage::parse
