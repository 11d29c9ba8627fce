// Items: what SpawnItem makes of each kind, the bomb item's headings (nine
// zones, two draws each), its bounce and its leaving once the stage ends.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "engine/math/deterministic.h"
#include "game/item/item_task.h"
#include "game/stage_context.h"
#include "tests/game/stage_rig.h"

namespace {

using game::BombItemTask;
using game::ItemManagerTask;
using game::ItemTask;
using game::Vector2;
using stage_rig::StageRig;

// A bomb item a test can put anywhere with any velocity.
class PlacedBomb : public BombItemTask {
public:
    using BombItemTask::BombItemTask;
    // Sets the two members and nothing else. The hit shape is not touched here, so a test that
    // reads it has to call Move first.
    void Place(Vector2 position, Vector2 velocity) {
        position_ = position;
        velocity_ = velocity;
    }
};

class Items : public ::testing::Test {
protected:
    void SetUp() override {
        rig_.AddStageSource("[timeline]\nset 0\n Nop\n");
        rig_.Start();
        items_ = rig_.Stage()->GetItemManager();
        ASSERT_NE(items_, nullptr);
    }
    // Hands out the stage's own generator by reference. Storing the result in a plain std::mt19937
    // copies its whole state, and that copy is the snapshot DrawsSince needs.
    std::mt19937& Random() { return rig_.Stage()->GetStageContext()->random; }
    // How many draws the generator took since `before`, up to `bound`.
    int DrawsSince(std::mt19937 before, int bound = 16) {
        // The snapshot came in by value, so it can be advanced here without disturbing the stage.
        // It is compared before each advance: no draws gives 0 at once, two draws give a mismatch
        // at n = 0 and n = 1 and a match at n = 2. A generator further than `bound` draws ahead
        // gives -1, which equals no expected count.
        for (int n = 0; n <= bound; ++n) {
            if (before == Random()) return n;
            before();
        }
        return -1;
    }
    std::shared_ptr<PlacedBomb> Placed(Vector2 position, Vector2 velocity) {
        // AddChild links the new bomb into the manager's tree and gives back a shared pointer, so
        // a test can still ask the bomb about itself after it has left the tree. Place then
        // overrides whatever motion the bomb was built with.
        auto bomb = items_->AddChild(new PlacedBomb(&rig_.App(), rig_.Stage(), position));
        bomb->Place(position, velocity);
        return bomb;
    }

    StageRig rig_{false};
    // Borrowed from the rig's stage and set in SetUp, so it is usable for as long as rig_ lives.
    ItemManagerTask* items_ = nullptr;
};

// The made items stay in the tree from case to case, so the child count is compared with the count
// just before the spawn and not with zero. The draw count is checked for refused kinds too, since
// one stray draw would shift all later random numbers of the stage.
TEST_F(Items, EachKindMakesItsItemAndOthersNothing) {
    struct Case {
        int32_t kind;
        const char* name;  // null: nothing is made
        int draws;
    } cases[] = {
        {0, "PowerUpItemTask", 0}, {1, "BombItemTask", 2}, {2, "LifeUpItemTask", 0},
        {3, nullptr, 0},           {-1, nullptr, 0},       {1000, nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::mt19937 before = Random();
        const int children = items_->GetChildCount();
        auto item = items_->SpawnItem({10.0f, 300.0f}, c.kind);
        EXPECT_EQ(DrawsSince(before), c.draws) << c.kind;
        if (!c.name) {
            EXPECT_EQ(item, nullptr) << c.kind;
            EXPECT_EQ(items_->GetChildCount(), children) << c.kind;
            // Nothing was made, so the checks below would dereference null.
            continue;
        }
        ASSERT_NE(item, nullptr) << c.kind;
        EXPECT_EQ(item->GetName(), std::string(c.name));
        EXPECT_EQ(item->GetKind(), c.kind);
        EXPECT_EQ(item->GetAge(), -1) << "not updated yet";
        EXPECT_EQ(item->GetShape().radius, 32.0f) << "every item can be reached";
        EXPECT_EQ(item->GetShape().colour, 12);
        EXPECT_EQ(item->GetShape().x, 10.0f);
        EXPECT_EQ(item->GetShape().y, 300.0f);
    }
}

// Age starts at -1 and each update adds one, so 50 steps leave it at 49. Neither item has a
// velocity, and the one at y 20 shows that the bounce area of the bomb item does not apply to the
// other kinds.
TEST_F(Items, StillItemsStayWhereTheyWereDropped) {
    auto life = items_->SpawnItem({-100.0f, 200.0f}, 2);
    auto power = items_->SpawnItem({100.0f, 20.0f}, 0);  // outside a bomb item's keep area
    const std::mt19937 before = Random();
    rig_.Step(50);
    for (const auto& item : {life, power}) {
        EXPECT_FALSE(item->IsDead());
        EXPECT_EQ(item->GetAge(), 49);
        EXPECT_EQ(item->GetVelocity().x, 0.0f);
        EXPECT_EQ(item->GetVelocity().y, 0.0f);
    }
    EXPECT_EQ(life->GetPosition().x, -100.0f);
    EXPECT_EQ(power->GetPosition().y, 20.0f);
    EXPECT_EQ(DrawsSince(before), 0) << "the stage's draws stay the same with still items about";
}

// The positions sit right at the zone borders: x -208 and 208 still count as the middle, y 88 and
// 608 as well, while -209, 87 and even 208.5 or 608.5 fall in the edge zones. The bottom middle
// range runs on to 81920 instead of wrapping, so that left (49152) through up (65536) to right
// (81920) stays one rising interval.
TEST(BombItemHeading, EachZoneKeepsAwayFromTheEdgesItIsNear) {
    // clang-format off
    struct Case {
        const char* zone;
        Vector2 position;
        int32_t start, end;
    } cases[] = {
        {"bottom left", {-209, 87}, 0, 16384},      {"bottom middle", {-208, 0}, 49152, 81920},
        {"bottom right", {209, 50}, 49152, 65536},  {"middle left", {-240, 88}, 0, 32768},
        {"centre", {208, 608}, 0, 65536},           {"middle right", {230, 300}, 32768, 65536},
        {"top left", {-230, 609}, 16384, 32768},    {"top middle", {0, 640}, 16384, 49152},
        {"top right", {208.5f, 608.5f}, 32768, 49152},
    };
    // clang-format on
    for (const Case& c : cases) {
        const BombItemTask::HeadingRange r = BombItemTask::RangeAt(c.position);
        EXPECT_EQ(r.start, c.start) << c.zone;
        EXPECT_EQ(r.end, c.end) << c.zone;
    }
}

TEST(BombItemHeading, TheAngleKeeps2730UnitsFromBothEndsOfItsRange) {
    // u is the angle's draw as a fraction; draws near 2^32 round to 1.
    struct Case {
        BombItemTask::HeadingRange range;
        float u;
        int32_t angle;
    } cases[] = {
        {{0, 65536}, 0.0f, 2730},
        {{0, 65536}, 1.0f, 65536 - 2730},
        {{0, 65536}, 0.5f, 32768},
        {{49152, 81920}, 1.0f, 81920 - 2730},
        {{49152, 81920}, 0.25f, 49152 + 2730 + 6827},
        {{32768, 49152}, 0.0f, 32768 + 2730},
        {{32768, 49152}, qor::math::UnitFromDraw(0xFFFFFFFFu), 49152 - 2730},
    };
    // The draw is spread over the range less both margins. For {49152, 81920} that leaves 32768 -
    // 5460 = 27308 units, a quarter of which is 6827, so u = 0.25 gives 49152 + 2730 + 6827 =
    // 58709. A draw that rounds up to 1 lands on the end less 2730 and not beyond it.
    for (const Case& c : cases)
        EXPECT_EQ(BombItemTask::HeadingAngle(c.range, c.u), c.angle) << c.range.start << " " << c.u;
}

TEST(BombItemHeading, TheVelocityIsTwoPixelsAlongTheHeading) {
    // 0 is up, 16384 right; angles past a turn wrap.
    struct Case {
        int32_t angle;
        float vx, vy;
    } cases[] = {
        {0, 0.0f, 2.0f}, {16384, 2.0f, 0.0f}, {32768, 0.0f, -2.0f}, {49152, -2.0f, 0.0f}, {65536 + 16384, 2.0f, 0.0f},
    };
    // Wrapping matters because the bottom middle range yields angles above 65536. The comparison
    // has a tolerance since the sine and cosine of a quarter turn need not come out as exact
    // zeros.
    for (const Case& c : cases) {
        const Vector2 v = BombItemTask::HeadingVelocity(c.angle, 2.0f);
        EXPECT_NEAR(v.x, c.vx, 1e-6f) << c.angle;
        EXPECT_NEAR(v.y, c.vy, 1e-6f) << c.angle;
    }
}

TEST_F(Items, AHeadingTakesTwoDrawsAndStaysInItsZone) {
    // From a corner only a quarter turn is open: up and to the right.
    auto bomb = Placed({-230.0f, 60.0f}, {0, 0});
    // The corner's range is 0 to 16384, so with its margins the angle lies between 2730 and 13654
    // and neither component can reach zero: the smaller is at least about 0.52. Fifty rounds try
    // many draws against that bound.
    for (int n = 0; n < 50; ++n) {
        const std::mt19937 before = Random();
        bomb->PickHeading();
        EXPECT_EQ(DrawsSince(before), 2);
        EXPECT_GT(bomb->GetVelocity().x, 0.0f);
        EXPECT_GT(bomb->GetVelocity().y, 0.0f);
        EXPECT_NEAR(bomb->GetVelocity().x * bomb->GetVelocity().x + bomb->GetVelocity().y * bomb->GetVelocity().y, 4.0f,
                    1e-5f);
    }
}

// The area is closed at its low edges and open at its high ones: x -240 and y 56 are still inside,
// x 240 and y 640 are not. Once the stage has ended there is no bounce, and the item dies outside
// limits 32 further out on each side, which is its radius, so its circle has then left the area.
TEST_F(Items, ABombItemBouncesOffTheHalfOpenAreaUntilTheStageEnds) {
    struct Case {
        const char* what;
        Vector2 position, velocity;
        bool stageEnd;
        bool bounces;
        bool dead;
    } cases[] = {
        {"reaches x 240", {238, 300}, {2, 0}, false, true, false},
        {"reaches x -240", {-238, 300}, {-2, 0}, false, false, false},
        {"reaches y 56", {0, 58}, {0, -2}, false, false, false},
        {"passes y 56", {0, 57}, {0, -2}, false, true, false},
        {"reaches y 640", {0, 638}, {0, 2}, false, true, false},
        {"ended, reaches x 240", {238, 300}, {2, 0}, true, false, false},
        {"ended, reaches x 272", {270, 300}, {2, 0}, true, false, true},
        {"ended, reaches x -272", {-270, 300}, {-2, 0}, true, false, false},
        {"ended, passes x -272", {-271, 300}, {-2, 0}, true, false, true},
        {"ended, reaches y 24", {0, 26}, {0, -2}, true, false, false},
        {"ended, passes y 24", {0, 25}, {0, -2}, true, false, true},
        {"ended, reaches y 672", {0, 670}, {0, 2}, true, false, true},
    };
    for (const Case& c : cases) {
        rig_.Stage()->GetStageContext()->stageEnd = c.stageEnd;
        auto bomb = Placed(c.position, c.velocity);
        // Copied after the bomb is built, so that draws made while building it are not counted as
        // a bounce.
        const std::mt19937 before = Random();
        bomb->Move();
        EXPECT_EQ(DrawsSince(before), c.bounces ? 2 : 0) << c.what;
        const Vector2 p = bomb->GetPosition(), v = bomb->GetVelocity();
        // On a bounce the step that crossed the edge is dropped: a bomb at x 238 with velocity 2
        // would reach 240, so it goes from 238 along its new velocity instead.
        if (c.bounces) {
            // One step from where it was along the new heading, not tested again.
            EXPECT_EQ(p.x, c.position.x + v.x) << c.what;
            EXPECT_EQ(p.y, c.position.y + v.y) << c.what;
        } else {
            EXPECT_EQ(p.x, c.position.x + c.velocity.x) << c.what;
            EXPECT_EQ(p.y, c.position.y + c.velocity.y) << c.what;
        }
        EXPECT_EQ(bomb->GetShape().x, p.x) << c.what;
        EXPECT_EQ(bomb->GetShape().y, p.y) << c.what;
        EXPECT_EQ(bomb->IsDead(), c.dead) << c.what;
        bomb->SetDead();
    }
}

// At (238, 300) the range is 32768 to 65536, so with the margins the sideways velocity is at most
// about -0.52 and the single move already brings the bomb to the left of 238.
TEST_F(Items, ABouncedItemTurnsAwayFromTheEdge) {
    auto bomb = Placed({238, 300}, {2, 0});
    bomb->Move();
    EXPECT_LT(bomb->GetVelocity().x, 0.0f) << "from the right edge only leftward headings";
    EXPECT_LT(bomb->GetPosition().x, 238.0f);
}

TEST_F(Items, ABombItemAnimatesAndLeavesAfterTheStageEnd) {
    auto bomb = items_->SpawnItem({0.0f, 300.0f}, 1);
    rig_.Step(600);
    EXPECT_FALSE(bomb->IsDead()) << "the bounce keeps it in while the stage plays";
    EXPECT_EQ(bomb->GetAge(), 599);
    rig_.Stage()->GetStageContext()->stageEnd = true;
    rig_.Step(1000);  // at 2 pixels a frame any heading leaves within 460 frames
    EXPECT_TRUE(bomb->IsDead());
    EXPECT_EQ(items_->GetChildCount(), 0) << "and leaves the tree";
}

TEST_F(Items, WithoutItsPictureAnItemStillPlays) {
    // This rig has no textures: the items load none and draw nothing.
    for (int32_t kind : {0, 1, 2}) {
        auto item = items_->SpawnItem({0.0f, 300.0f}, kind);
        EXPECT_EQ(item->GetTexture(), nullptr);
        // The first argument is null for both draw keys, so neither call may use it when the item
        // has no texture.
        item->Draw(nullptr, ItemTask::kDrawKey);
        item->Draw(nullptr, ItemTask::kHitShapeKey);
    }
    rig_.Step(3);
    // Three frames move the bomb item 6 pixels at most, far from an edge, and the other two stand
    // still, so all three must remain.
    EXPECT_EQ(items_->GetChildCount(), 3);
}

}  // namespace
