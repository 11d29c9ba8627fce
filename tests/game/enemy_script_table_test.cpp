#include "game/enemy_script_table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The operand counts are derived from the operand kinds; these are the
// instruction lengths of the file format, written out apart from the kinds
// so that a changed kind cannot silently move where the machine reads the
// next instruction.
// clang-format off
constexpr int32_t kFormatCommandOperands[game::kEnemyCommandCount] = {
    0,  -1, 2,  2,  2,  1,  0,  1,  -1, 1,  1,  1,  1,  1,  -1, 3,  4,  4,  4,  6,  6,  3,
    3,  3,  3,  1,  1,  1,  3,  3,  3,  3,  3,  3,  3,  1,  1,  1,  -1, 2,  2,  1,  2,  2,
    1,  2,  2,  2,  -1, -1, -1, -1, 2,  2,  2,  1,  -1, 1,  5,  0,  2,  0,  0,  1,
};
// clang-format on
// Set operations -1..10.
constexpr int32_t kFormatSetOperands[] = {0, 0, 1, 2, 1, 0, 2, 1, 1, 1, 0, 2};

TEST(EnemyScriptTable, OperandCountsAreTheInstructionLengthsOfTheFormat) {
    for (int32_t op = 0; op < game::kEnemyCommandCount; ++op) {
        EXPECT_EQ(game::GetEnemyCommandOperandCount(op), kFormatCommandOperands[op]) << game::GetEnemyCommandName(op);
        const char* kinds = game::GetEnemyCommandOperandKinds(op);
        EXPECT_EQ(kinds == nullptr, kFormatCommandOperands[op] < 0) << op;
    }
    for (int32_t op = game::kSetOpEnd; op <= game::kSetOpLast; ++op)
        EXPECT_EQ(game::GetSetOpOperandCount(op), kFormatSetOperands[op + 1]) << "set op " << op;
}

TEST(EnemyScriptTable, OpcodesOutsideTheTableHaveNoNameKindsOrCount) {
    for (int32_t op : {-1, game::kEnemyCommandCount, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(game::GetEnemyCommandName(op), nullptr) << op;
        EXPECT_EQ(game::GetEnemyCommandOperandKinds(op), nullptr) << op;
        EXPECT_EQ(game::GetEnemyCommandOperandCount(op), -1) << op;
    }
    for (int32_t op : {game::kSetOpEnd - 1, game::kSetOpLast + 1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(game::GetSetOpOperandKinds(op), nullptr) << op;
        EXPECT_EQ(game::GetSetOpOperandCount(op), -1) << op;
    }
    EXPECT_STREQ(game::GetEnemyCommandName(0), "Command_None");
    EXPECT_STREQ(game::GetEnemyCommandName(game::kEnemyCommandCount - 1), "Command_CreateItem");
}

}  // namespace
