/*
 * Answers lookups by number for the enemy script commands and the timeline operations from
 * constant tables. Each operand layout is a string with one letter per word, and counts are taken
 * from its length instead of being written down separately. Lookups test the range first, so an
 * unknown number gives null or -1 and never an index outside a table.
 */
#include "game/enemy_script_table.h"

#include <array>
#include <string_view>

namespace game {
namespace {

// Empty and null operands differ: "" is a command that runs with no operand words (count 0), null
// gives count -1.
struct CommandInfo {
    const char* name;
    const char* operands;  // null: not executable
};

// A row's position is its opcode, so moving or inserting a row changes what existing scripts mean.
// Row 15, Command_MovePath, has "SIB": three words follow the opcode.
constexpr CommandInfo kCommands[kEnemyCommandCount] = {
    {"Command_None", ""},
    {"Command_BasicSeparator", nullptr},
    {"Command_Bullet", "PD"},
    {"Command_CreateEnemy", "ND"},
    {"Command_CreateChild", "ND"},
    {"Command_Wait", "I"},
    {"Command_End", ""},
    {"Command_DebugOut", "S"},
    {"Command_PropertySeparator", nullptr},
    {"Command_SetActivePlayerCollision", "B"},
    {"Command_SetActiveShotCollision", "B"},
    {"Command_SetActiveCurveFollow", "B"},
    {"Command_SetExclusiveAttack", "B"},
    {"Command_SetScreenOutAutoDelete", "B"},
    {"Command_MoveSeparator", nullptr},
    {"Command_MovePath", "SIB"},
    {"Command_MoveFollow", "FFIB"},
    {"Command_MoveAbsPos", "FFIB"},
    {"Command_MoveRelPos", "FFIB"},
    {"Command_MoveRandAbsPos", "FFFFIB"},
    {"Command_MoveRandRelPos", "FFFFIB"},
    {"Command_SetAbsVel", "FIB"},
    {"Command_SetRelVel", "FIB"},
    {"Command_SetAbsAcc", "FIB"},
    {"Command_SetRelAcc", "FIB"},
    {"Command_SetJerk", "F"},
    {"Command_SetMaxVel", "F"},
    {"Command_SetMinVel", "F"},
    {"Command_SetAngleFollow", "FIB"},
    {"Command_SetAbsAngle", "FIB"},
    {"Command_SetRelAngle", "FIB"},
    {"Command_SetAbsAvel", "FIB"},
    {"Command_SetRelAvel", "FIB"},
    {"Command_SetAbsAacc", "FIB"},
    {"Command_SetRelAacc", "FIB"},
    {"Command_SetAjerk", "F"},
    {"Command_SetMaxAvel", "F"},
    {"Command_SetMinAvel", "F"},
    {"Command_BranchSeparator", nullptr},
    {"Command_SetVar", "VF"},
    {"Command_AddVar", "VF"},
    {"Command_Jump", "L"},
    {"Command_JumpZ", "LV"},
    {"Command_JumpNZ", "LV"},
    {"Command_Call", "L"},
    {"Command_CallZ", "LV"},
    {"Command_CallNZ", "LV"},
    {"Command_CreateSubTask", "TL"},
    {"Command_SignalSeparator", nullptr},
    {"Command_NotifySignal", nullptr},
    {"Command_WaitSignal", nullptr},
    {"Command_ModelSeparator", nullptr},
    {"Command_SetActiveMotion", "IB"},
    {"Command_SetMotionFrame", "IF"},
    {"Command_SetMotionSpeed", "IF"},
    {"Command_SetSyncNodeRot", "I"},
    {"Command_EffectSeparator", nullptr},
    {"Command_PlaySound", "A"},
    {"Command_PlayEffect", "XIFFF"},
    {"Command_ShowHitPointGauge", ""},
    {"Command_SetHitPointJump", "LI"},
    {"Command_ForceHitPointJump", ""},
    {"Command_WaitScreenIn", ""},
    {"Command_CreateItem", "I"},
};

// Indexed by op + 1.
constexpr const char* kSetOps[] = {"", "", "G", "GK", "I", "", "KI", "I", "A", "S", "", "XI"};
// Operations -1 to 10 need 12 strings; a missing or extra one stops the build.
static_assert(std::size(kSetOps) == kSetOpLast - kSetOpEnd + 1);

// A string_view cannot be built from a null pointer, so null is answered first. "FFIB" gives 4.
constexpr int32_t CountOf(const char* kinds) {
    return kinds ? static_cast<int32_t>(std::string_view(kinds).size()) : -1;
}

constexpr auto kCommandOperandCounts = [] {
    std::array<int32_t, kEnemyCommandCount> counts{};
    for (int32_t op = 0; op < kEnemyCommandCount; ++op) counts[op] = CountOf(kCommands[op].operands);
    return counts;
}();

}  // namespace

const char* GetEnemyCommandName(int32_t opcode) {
    return opcode >= 0 && opcode < kEnemyCommandCount ? kCommands[opcode].name : nullptr;
}

// Null means either a bad opcode or one that cannot be executed; the name lookup tells them apart.
const char* GetEnemyCommandOperandKinds(int32_t opcode) {
    return opcode >= 0 && opcode < kEnemyCommandCount ? kCommands[opcode].operands : nullptr;
}

int32_t GetEnemyCommandOperandCount(int32_t opcode) {
    return opcode >= 0 && opcode < kEnemyCommandCount ? kCommandOperandCounts[opcode] : -1;
}

// Operation -1 reads entry 0 and operation 5 reads entry 6, "KI".
const char* GetSetOpOperandKinds(int32_t op) { return op >= kSetOpEnd && op <= kSetOpLast ? kSetOps[op + 1] : nullptr; }

int32_t GetSetOpOperandCount(int32_t op) { return CountOf(GetSetOpOperandKinds(op)); }

}  // namespace game
