// A loaded stage file back to source text: generated names, labels where
// the code walk finds instructions, raw numbers where nothing fits.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "game/enemy_script_table.h"
#include "game/stage_data.h"
#include "tools/stage/stage_assembler.h"
#include "tools/stage/stage_source.h"

namespace tools {
namespace {

namespace operand = game::operand;

// Copies the bits unchanged; a cast would convert the integer's value instead.
float BitsFloat(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Null for an opcode the table lacks, which makes the timeline dump fall back to the raw word.
const char* SetOpName(int32_t opcode) {
    for (const auto& s : stage::kSetOpNames)
        if (s.op == opcode) return s.name;
    return nullptr;
}

std::string FloatText(float f) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

// Escapes quotes, backslashes, newlines and tabs so the string stays on one line; other bytes pass
// through as they are.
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

// Uses a generated name only if the row exists: with prefix "p" and 5 rows, 3 becomes p3, while -1
// and 5 stay numbers.
std::string RefText(const char* prefix, int32_t v, int32_t count) {
    if (v >= 0 && v < count) return prefix + std::to_string(v);
    return std::to_string(v);
}

}  // namespace

// Walks the code twice: the first pass finds instruction starts and jump targets, and the second
// prints. The spawn section comes before the code and jumps may lead forward, so labels must be
// known before any of it is written. Rows are named by prefix and index, which lets references be
// written from their number alone.
std::string DisassembleStage(const game::StageData& stage) {
    std::ostringstream o;
    const int32_t definitions = stage.GetBulletDefinitionCount();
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
        // An unknown opcode, or one whose operands would run past the end, is stepped over by a
        // single word and the walk tries again. With 10 words, an opcode at 8 with 2 operands
        // would need word 10, so it does not fit.
        if (n < 0 || pc + n >= codeSize) {
            ++pc;
            continue;
        }
        starts[static_cast<size_t>(pc)] = true;
        const char* kinds = game::GetEnemyCommandOperandKinds(op);
        for (int32_t k = 0; k < n; ++k)
            if (kinds[k] == operand::kLabel) targets.insert(*stage.GetCodeWord(pc + 1 + k));
        pc += n + 1;
    }
    for (int32_t i = 0; i < spawns; ++i) {
        // Scripts entered from a spawn record may have no jump leading to them, so their entries
        // are added as targets here.
        const auto s = *stage.GetSpawnRecord(i);
        targets.insert(s.mainEntry);
        targets.insert(s.deathEntry);
    }
    // The range test must come first, because a damaged or special target may be negative or
    // beyond the vector.
    auto isLabel = [&](int32_t pc) { return pc >= 0 && pc < codeSize && starts[static_cast<size_t>(pc)]; };
    // A target inside an instruction has no line to carry a label, so it stays a number.
    auto labelText = [&](int32_t pc) { return isLabel(pc) ? "L" + std::to_string(pc) : std::to_string(pc); };

    o << "# stage file of " << (stage.GetBinData() ? stage.GetBinData()->GetSize() : 0) << " bytes\n";
    o << "[bullets]\n";
    for (int32_t i = 0; i < definitions; ++i) {
        const auto b = *stage.GetBulletDefinition(i);
        o << "b" << i << " type=" << b.type << " stack=" << FloatText(b.stackCount) << " speed=" << FloatText(b.speed)
          << " speed_volley=" << FloatText(b.speedPerVolley) << " speed_stack=" << FloatText(b.speedPerStack)
          << " accel=" << FloatText(b.acceleration) << " accel_volley=" << FloatText(b.accelerationPerVolley)
          << " accel_stack=" << FloatText(b.stackAcceleration) << "\n";
    }
    o << "[patterns]\n";
    for (int32_t i = 0; i < patterns; ++i) {
        const auto p = *stage.GetBulletPattern(i);
        o << "p" << i << " bullet=" << RefText("b", p.definition, definitions) << " aim=" << p.aimMode
          << " angle=" << p.angle << " spread=" << FloatText(p.spread) << " step=" << p.angleStep << " rows=" << p.rows
          << " columns=" << p.columns << " gap=" << p.gap << " volleys=" << p.volleys << " interval=" << p.interval
          << " volley_aim=" << p.volleyAimMode << " volley_angle=" << p.volleyAngle << "\n";
    }
    o << "[enemies]\n";
    for (int32_t i = 0; i < types; ++i) {
        const auto t = *stage.GetEnemyType(i);
        o << "e" << i << " kind=" << t.kind << " ground=" << (t.ground ? "true" : "false") << " hp=" << t.hitPoints
          << " score=" << t.score << " cancel=" << t.bulletCancelFrames << " crystals=" << t.crystals;
        // A type without a model gets no key at all, which keeps a null name distinct from an
        // empty string.
        if (t.modelName) o << " model=" << Quote(t.modelName);
        o << " layer=" << t.drawLayer;
        // Drops only trailing empty slots. An empty slot before a used one is written as 0,0,0 so
        // the later shapes keep their position: slots 0 and 2 in use give three shapes. The
        // signbit test is needed because -0.0 equals 0.0 yet has different bits.
        int used = 4;
        while (used > 0 && t.slots[used - 1].kind == 0 && t.slots[used - 1].node == 0 &&
               t.slots[used - 1].radius == 0.0f && !std::signbit(t.slots[used - 1].radius))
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
        // Members are a run in one shared table starting at firstMember. The first index outside
        // that table ends the group with a note, since those after it lie further out still.
        for (int32_t m = 0; m < g.memberCount; ++m) {
            const auto member = stage.GetGroupMember(g.firstMember + m);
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
        // Words the first walk stepped over are shown behind a '#' with their position, one at a
        // time.
        if (!starts[static_cast<size_t>(pc)]) {
            o << "  # word " << pc << ": " << op << "\n";
            ++pc;
            continue;
        }
        // Tested only at instruction starts, matching labelText, so a label that is referred to is
        // also defined.
        if (targets.count(pc)) o << "L" << pc << ":\n";
        // Skips the prefix by its length without comparing, so each command name must begin with
        // "Command_".
        o << "  " << (game::GetEnemyCommandName(op) + std::strlen("Command_"));
        const char* kinds = game::GetEnemyCommandOperandKinds(op);
        const int32_t n = game::GetEnemyCommandOperandCount(op);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t w = *stage.GetCodeWord(pc + 1 + k);
            o << " ";
            switch (kinds[k]) {
                case operand::kFloat: o << FloatText(BitsFloat(static_cast<uint32_t>(w))); break;
                // Values other than 0 and 1 keep their number, so a stored 2 is not flattened to
                // true.
                case operand::kBool: o << (w == 0 ? "false" : w == 1 ? "true" : std::to_string(w)); break;
                case operand::kString: {
                    // Looked up by the operand's position, not its value; without a string the
                    // word itself is printed.
                    const char* s = stage.GetCodeString(pc + 1 + k);
                    if (s)
                        o << Quote(s);
                    else
                        o << w;
                    break;
                }
                case operand::kPattern: o << RefText("p", w, patterns); break;
                case operand::kSpawn: o << RefText("s", w, spawns); break;
                case operand::kLabel: o << labelText(w); break;
                default: o << w; break;
            }
        }
        o << "\n";
        // Must advance exactly as the first walk did, or `starts` would no longer line up with the
        // words printed.
        pc += n + 1;
    }
    o << "[timeline]\n";
    const int32_t words = stage.GetTimelineSize();
    for (int32_t i = 0; i < words;) {
        // A set opens with kSetOpEnd and its frame. Words found where that pair is expected are
        // written out raw until one turns up.
        if (*stage.GetTimelineWord(i) != game::kSetOpEnd || i + 1 >= words) {
            o << "# word " << i << ": " << *stage.GetTimelineWord(i) << "\n";
            ++i;
            continue;
        }
        const int32_t frame = *stage.GetTimelineWord(i + 1);
        // For end, 120, an op with one operand, end, INT32_MAX, the set starts at 0, its op at 2,
        // and the second marker at 4 leaves i at 6, the full size, so the loop ends there.
        i += 2;
        // The closing marker the assembler adds itself.
        if (frame == INT32_MAX && i == words) break;
        o << "set " << frame << "\n";
        // Stops at the next marker without consuming it, since the same word opens the following
        // set for the outer loop.
        while (i < words && *stage.GetTimelineWord(i) != game::kSetOpEnd) {
            const int32_t op = *stage.GetTimelineWord(i);
            const char* name = SetOpName(op);
            const char* kinds = game::GetSetOpOperandKinds(op);
            const int32_t n = game::GetSetOpOperandCount(op);
            // The null tests come before `n` is used, so an unknown op is passed over by one word
            // instead of by a meaningless count.
            if (!name || !kinds || i + n >= words) {
                o << "  # word " << i << ": " << op << "\n";
                ++i;
                continue;
            }
            o << "  " << name;
            for (int32_t k = 0; k < n; ++k) {
                const int32_t w = *stage.GetTimelineWord(i + 1 + k);
                o << " ";
                // Only groups and strings need special text here; other operand kinds are printed
                // as integers.
                if (kinds[k] == operand::kGroup) {
                    o << RefText("g", w, groups);
                } else if (kinds[k] == operand::kString) {
                    const char* s = stage.GetTimelineString(i + 1 + k);
                    if (s)
                        o << Quote(s);
                    else
                        o << w;
                } else {
                    o << w;
                }
            }
            o << "\n";
            i += n + 1;
        }
    }
    return o.str();
}

}  // namespace tools
