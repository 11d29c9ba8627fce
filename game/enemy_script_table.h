#pragma once
#include <cstdint>

namespace game {

// The enemy script machine's instruction set: 64 opcodes, each with its name
// and the number of operand words that follow it. -1 marks the opcodes that
// cannot be executed (the separators of the command list, 49 and 50).
constexpr int32_t kEnemyCommandCount = 64;

// "Command_None" .. "Command_CreateItem"; null outside 0..63.
const char* GetEnemyCommandName(int32_t opcode);
// Operand words of an opcode; -1 for the unexecutable ones and outside 0..63.
int32_t GetEnemyCommandOperandCount(int32_t opcode);

// Enemy set (timeline) operations -1..10 and their operand words; -1 when the
// operation is not one of them.
constexpr int32_t kSetOpEnd = -1;
constexpr int32_t kSetOpLast = 10;
int32_t GetSetOpOperandCount(int32_t op);

}  // namespace game
