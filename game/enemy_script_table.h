#pragma once
#include <cstdint>

namespace game {

// The enemy script machine's instruction set: 64 opcodes, each with its name
// and the kinds of the operand words that follow it. An opcode's operand
// count is the length of its kinds, so the machine and the assembler cannot
// disagree about where the next instruction starts.
constexpr int32_t kEnemyCommandCount = 64;

// One letter per operand word.
namespace operand {
constexpr char kInt = 'I';
constexpr char kFloat = 'F';
constexpr char kBool = 'B';        // only the low byte is read
constexpr char kString = 'S';      // file offset of an 8-bit string
constexpr char kPattern = 'P';     // bullet pattern row
constexpr char kSpawn = 'N';       // spawn record row
constexpr char kNodeSlot = 'D';    // 0 or more: slot N is the model node "bulletN"
constexpr char kLabel = 'L';       // code word index
constexpr char kVariable = 'V';    // 0..15; 16 and above make the command do nothing
constexpr char kThreadSlot = 'T';  // 0..3
constexpr char kGroup = 'G';       // group row (timeline)
constexpr char kKillSlot = 'K';    // kill counter 1..255 (timeline)
constexpr char kSoundId = 'A';     // a numbered sound effect, 0 .. kSoundIdCount - 1
constexpr char kEffectId = 'X';    // an effect slot, 0 .. kEffectIdCount - 1
}  // namespace operand

// Sound effects by number (the numbers above name pieces of music) and the
// stage's effect slots ("eff000.sab" ..).
constexpr int32_t kSoundIdCount = 64;
constexpr int32_t kEffectIdCount = 128;

// "Command_None" .. "Command_CreateItem"; null outside 0..63.
const char* GetEnemyCommandName(int32_t opcode);
// The operand kinds of an opcode; null for the opcodes that cannot be
// executed (the separators of the command list, 49 and 50) and outside 0..63.
const char* GetEnemyCommandOperandKinds(int32_t opcode);
// Operand words of an opcode; -1 where it has no kinds.
int32_t GetEnemyCommandOperandCount(int32_t opcode);

// Enemy set (timeline) operations -1..10, their operand kinds and words; null
// and -1 when the operation is not one of them.
constexpr int32_t kSetOpEnd = -1;
constexpr int32_t kSetOpLast = 10;
const char* GetSetOpOperandKinds(int32_t op);
int32_t GetSetOpOperandCount(int32_t op);

}  // namespace game
