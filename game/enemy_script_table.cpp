#include "game/enemy_script_table.h"

namespace game {
namespace {

struct CommandInfo {
    const char* name;
    int32_t operands;
};

constexpr CommandInfo kCommands[kEnemyCommandCount] = {
    {"Command_None", 0},
    {"Command_BasicSeparator", -1},
    {"Command_Bullet", 2},
    {"Command_CreateEnemy", 2},
    {"Command_CreateChild", 2},
    {"Command_Wait", 1},
    {"Command_End", 0},
    {"Command_DebugOut", 1},
    {"Command_PropertySeparator", -1},
    {"Command_SetActivePlayerCollision", 1},
    {"Command_SetActiveShotCollision", 1},
    {"Command_SetActiveCurveFollow", 1},
    {"Command_SetExclusiveAttack", 1},
    {"Command_SetScreenOutAutoDelete", 1},
    {"Command_MoveSeparator", -1},
    {"Command_MovePath", 3},
    {"Command_MoveFollow", 4},
    {"Command_MoveAbsPos", 4},
    {"Command_MoveRelPos", 4},
    {"Command_MoveRandAbsPos", 6},
    {"Command_MoveRandRelPos", 6},
    {"Command_SetAbsVel", 3},
    {"Command_SetRelVel", 3},
    {"Command_SetAbsAcc", 3},
    {"Command_SetRelAcc", 3},
    {"Command_SetJerk", 1},
    {"Command_SetMaxVel", 1},
    {"Command_SetMinVel", 1},
    {"Command_SetAngleFollow", 3},
    {"Command_SetAbsAngle", 3},
    {"Command_SetRelAngle", 3},
    {"Command_SetAbsAvel", 3},
    {"Command_SetRelAvel", 3},
    {"Command_SetAbsAacc", 3},
    {"Command_SetRelAacc", 3},
    {"Command_SetAjerk", 1},
    {"Command_SetMaxAvel", 1},
    {"Command_SetMinAvel", 1},
    {"Command_BranchSeparator", -1},
    {"Command_SetVar", 2},
    {"Command_AddVar", 2},
    {"Command_Jump", 1},
    {"Command_JumpZ", 2},
    {"Command_JumpNZ", 2},
    {"Command_Call", 1},
    {"Command_CallZ", 2},
    {"Command_CallNZ", 2},
    {"Command_CreateSubTask", 2},
    {"Command_SignalSeparator", -1},
    {"Command_NotifySignal", -1},
    {"Command_WaitSignal", -1},
    {"Command_ModelSeparator", -1},
    {"Command_SetActiveMotion", 2},
    {"Command_SetMotionFrame", 2},
    {"Command_SetMotionSpeed", 2},
    {"Command_SetSyncNodeRot", 1},
    {"Command_EffectSeparator", -1},
    {"Command_PlaySound", 1},
    {"Command_PlayEffect", 5},
    {"Command_ShowHitPointGauge", 0},
    {"Command_SetHitPointJump", 2},
    {"Command_ForceHitPointJump", 0},
    {"Command_WaitScreenIn", 0},
    {"Command_CreateItem", 1},
};

// Indexed by op + 1.
constexpr int32_t kSetOperands[] = {0, 0, 1, 2, 1, 0, 2, 1, 1, 1, 0, 2};

}  // namespace

const char* GetEnemyCommandName(int32_t opcode) {
    return opcode >= 0 && opcode < kEnemyCommandCount ? kCommands[opcode].name : nullptr;
}

int32_t GetEnemyCommandOperandCount(int32_t opcode) {
    return opcode >= 0 && opcode < kEnemyCommandCount ? kCommands[opcode].operands : -1;
}

int32_t GetSetOpOperandCount(int32_t op) {
    return op >= kSetOpEnd && op <= kSetOpLast ? kSetOperands[op + 1] : -1;
}

}  // namespace game
