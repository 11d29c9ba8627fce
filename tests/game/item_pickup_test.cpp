// Picking items up: an item is taken when its circle touches the ship's
// normal circle (touching counts), never while the ship is dying, and what
// it gives goes through the player's ApplyItem.
#include <gtest/gtest.h>

#include <memory>

#include "game/game_context.h"
#include "game/item/item_task.h"
#include "game/player/player_task.h"
#include "game/player_context.h"
#include "tests/game/stage_rig.h"

namespace {

using game::ItemTask;
using game::Vector2;
using stage_rig::StageRig;

class Pickup : public ::testing::Test {
protected:
    // The script has to be there before Start, and the player and its context are fetched only
    // afterwards, from the running stage. Both pointers are borrowed from the rig. If the fatal
    // check fails, the test body is not run.
    void SetUp() override {
        rig_.AddStageSource("[timeline]\nset 0\n Nop\n");
        rig_.Start();
        player_ = rig_.Stage()->GetPlayerTask();
        ASSERT_NE(player_, nullptr);
        context_ = rig_.Stage()->GetGameContext()->GetPlayerContext();
        rig_.Step(1);
    }
    // A still item at an offset from the ship's normal circle.
    std::shared_ptr<ItemTask> Near(float dx, float dy, int32_t kind = game::kItemLifeUp) {
        // The circle is read anew at each call, so (dx, dy) is the exact distance between the two
        // centres even if the ship has moved.
        const game::HitCircle& ship = player_->GetNormalCircle();
        return rig_.Stage()->GetItemManager()->SpawnItem({ship.x + dx, ship.y + dy}, kind);
    }

    StageRig rig_{false};
    game::PlayerTask* player_ = nullptr;
    game::PlayerContext* context_ = nullptr;
};

TEST_F(Pickup, AnItemIsTakenWhenItsCircleTouchesTheShip) {
    // Reach is the item's radius of 32 plus the ship's. Exactly r away still counts and half a
    // pixel more does not. The diagonal cases tell circles from boxes: (25, 25) is about 35.36
    // away and must miss although each offset alone is within r. That holds only while the ship's
    // radius stays below about 3.35.
    const float r = 32.0f + player_->GetNormalCircle().radius;
    // clang-format off
    struct Case {
        float dx, dy;
        bool taken;
    } cases[] = {
        {0, 0, true},       {r, 0, true},         {-r, 0, true},           {0, r, true},
        {0, -r, true},      {r + 0.5f, 0, false}, {0, -(r + 0.5f), false}, {24, 24, r * r >= 24 * 24 * 2},
        {25, 25, false},    {200, 0, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Lives go back to 2 each time, because at the maximum of 5 a taken item would add score
        // and no life.
        context_->lives = 2;
        const int32_t lives = context_->lives;
        auto item = Near(c.dx, c.dy);
        rig_.Step(1);
        EXPECT_EQ(item->IsDead(), c.taken) << c.dx << ", " << c.dy;
        EXPECT_EQ(context_->lives, c.taken ? lives + 1 : lives) << c.dx << ", " << c.dy;
        // An item that was missed is still there, so it is killed and one step run to remove it.
        // Otherwise it could be counted in the next case.
        item->SetDead();
        rig_.Step(1);
        EXPECT_EQ(rig_.Stage()->GetItemManager()->GetChildCount(), 0);
    }
}

TEST_F(Pickup, WhatEachKindGives) {
    // The default stocks top out at 6 bombs and 5 lives; a full stock scores
    // its bonus instead (doubled when the game doubles scores).
    struct Case {
        const char* what;
        int32_t kind;
        int32_t bombs, lives;
        int32_t bombsAfter, livesAfter;
        uint64_t bonus;
    } cases[] = {
        {"a bomb", game::kItemBomb, 3, 2, 4, 2, 0},
        {"a bomb on a full stock", game::kItemBomb, 6, 2, 6, 2, 500000},
        {"a bomb on an unlimited stock", game::kItemBomb, 0x7fff, 2, 0x7fff, 2, 500000},
        {"a life", game::kItemLifeUp, 3, 2, 3, 3, 0},
        {"a life at the most lives", game::kItemLifeUp, 3, 5, 3, 5, 1000000},
        {"a power-up", game::kItemPowerUp, 3, 2, 3, 2, 0},
    };
    for (const Case& c : cases) {
        context_->bombs = c.bombs;
        context_->lives = c.lives;
        // The score keeps growing from case to case, so only the difference is compared. With
        // doubling on, a bonus of 500000 is expected as 1000000.
        const uint64_t score = context_->score;
        const uint64_t factor = context_->scoreDoubling ? 2 : 1;
        auto item = Near(0, 0, c.kind);
        rig_.Step(1);
        EXPECT_TRUE(item->IsDead()) << c.what;
        EXPECT_EQ(context_->bombs, c.bombsAfter) << c.what;
        EXPECT_EQ(context_->lives, c.livesAfter) << c.what;
        EXPECT_EQ(context_->score - score, c.bonus * factor) << c.what;
        rig_.Step(1);
    }
}

TEST_F(Pickup, NothingIsTakenWhileTheShipIsDying) {
    // The ship must be open to a hit before Hit can be used. The limit of 1000 steps makes a ship
    // that never becomes vulnerable fail the check below instead of looping forever.
    for (int n = 0; n < 1000 && player_->IsInvulnerable(); ++n) rig_.Step(1);
    ASSERT_FALSE(player_->IsInvulnerable());
    // At zero offset this item would normally be taken on the next step, as the first test shows,
    // so the dying state is the only thing holding it back.
    auto item = Near(0, 0);
    player_->Hit();
    ASSERT_TRUE(player_->IsDying());
    const int32_t lives = context_->lives;
    rig_.Step(1);
    EXPECT_FALSE(item->IsDead());
    EXPECT_EQ(context_->lives, lives);
}

}  // namespace
