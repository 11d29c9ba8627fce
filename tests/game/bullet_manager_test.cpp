// The bullet manager: the pool and its lists, Spawn's refusals, the motion
// of a frame, what the owner's table entry does to its bullets, and the
// release of nodes to the front of the free list.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/bullet/bullet_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/gem/gem_manager_task.h"
#include "tests/fixtures/stage_enemies.h"

namespace {

using fixtures::EnemyStage;
using game::BulletManagerTask;
using game::BulletNode;
using game::BulletSpawnDesc;
using game::EnemyTableEntry;
using Strings = std::vector<std::string>;

// Spawn 0 is an enemy that only waits, and the timeline's one set lies far beyond the few frames a
// test runs, so no enemy fires or moves a flag on its own.
const char* const kIdleStage =
    "[enemies]\ne hp=10\n[spawns]\ns type=e main=idle death=idle\n[code]\nidle: Wait 100000\n End\n"
    "[timeline]\nset 1000000\n  Nop\n";

// A bullet manager of its own pool size on a stage at the parameters'
// defaults, updated by hand: no enemy update runs between, so the table
// flags the test writes are the ones the bullets read.
class Field {
public:
    // The pool size goes through as asked, zero and negative values included; the default of 16
    // leaves room for tests that don't fill the pool.
    explicit Field(int32_t poolSize = 16) : stage_(kIdleStage), bullets_(&stage_.App(), &stage_.Stage(), poolSize) {
        stage_.StandInShip();
    }

    BulletManagerTask& Bullets() { return bullets_; }
    game::GemManagerTask& Gems() { return stage_.Gems(); }
    // The stage's gems in list order, as "gem TYPE at X, Y".
    Strings GemTrace() {
        // Ordered by gem type first and by place in the list second, so two gems of different
        // types can appear in another order than they were made. "%g" prints a whole coordinate
        // without decimals, as in "gem 5 at 10, 302", which lets tests compare plain strings.
        Strings trace;
        for (int32_t t = 0; t < game::GemManagerTask::kTypeCount; ++t)
            for (const game::Gem& g : Gems().GetList(t)) {
                char line[64];
                std::snprintf(line, sizeof line, "gem %d at %g, %g", t, static_cast<double>(g.x),
                              static_cast<double>(g.y));
                trace.push_back(line);
            }
        return trace;
    }
    // An owner with a table entry whose flags the test sets.
    int32_t NewOwner() {
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value; a failed spawn therefore goes on with -1.
        auto enemy = stage_.Spawn(0, {0.0f, 300.0f});
        EXPECT_TRUE(enemy);
        return enemy ? enemy->GetTableIndex() : -1;
    }
    // Replaces the whole flag word, so flags set earlier are lost unless they are given again. The
    // entry is dereferenced unchecked: the owner must be an index the table has.
    void SetFlags(int32_t owner, uint32_t flags) { stage_.Enemies().GetEntry(owner)->flags = flags; }
    // Gives the node itself, found as the last one on its type's list, since Spawn appends there.
    // The list is looked up only after Spawn has accepted the type; a refused type would index
    // outside the lists. Null stands for a refusal.
    BulletNode* Fire(int32_t type, float x, float y, uint16_t angle = 0, float speed = 0.0f, float accel = 0.0f,
                     int32_t owner = 0) {
        if (!bullets_.Spawn(BulletSpawnDesc{type, angle, speed, accel}, owner, {x, y})) return nullptr;
        return &bullets_.GetList(type).Back();
    }
    void Update(int frames = 1) {
        for (int i = 0; i < frames; ++i) bullets_.Update(nullptr);
    }
    // Everything Spawn may change, to see that a refusal changes none of it.
    std::vector<size_t> Counts() const {
        // The order is active count, peak, free nodes, then the size of each type's list, so one
        // comparison of two vectors covers them all.
        std::vector<size_t> c{static_cast<size_t>(bullets_.GetActiveCount()),
                              static_cast<size_t>(bullets_.GetPeakCount()), bullets_.GetFreeList().Size()};
        for (int32_t t = 0; t < BulletManagerTask::kTypeCount; ++t) c.push_back(bullets_.GetList(t).Size());
        return c;
    }

private:
    // Must stay declared before bullets_: members are built in order of declaration, and bullets_
    // is given pointers to this stage's app and stage. Destruction runs the other way, so the
    // manager goes first.
    EnemyStage stage_;
    BulletManagerTask bullets_;
};

TEST(BulletPool, TheSizeIsClampedAndEveryNodeStartsFree) {
    struct Case {
        // Sizes are held to 0..65536: -5 becomes 0, 65536 stays, and 65537 falls back to 65536.
        int32_t asked, size;
    } cases[] = {{-5, 0},      {INT32_MIN, 0}, {0, 0},         {1, 1},
                 {1024, 1024}, {65536, 65536}, {65537, 65536}, {INT32_MAX, 65536}};
    for (const Case& c : cases) {
        Field field(c.asked);
        EXPECT_EQ(field.Bullets().GetPoolSize(), c.size) << c.asked;
        EXPECT_EQ(field.Bullets().GetFreeList().Size(), static_cast<size_t>(c.size));
        EXPECT_EQ(field.Bullets().GetActiveCount(), 0);
    }
    Field empty(0);
    EXPECT_EQ(empty.Fire(0, 0.0f, 300.0f), nullptr) << "a pool of none takes no bullet";
}

TEST(BulletPool, TheAreaAndRadiiComeFromTheModeTable) {
    Field field;
    const game::FloatRect& area = field.Bullets().GetSpawnArea();
    EXPECT_EQ(area.minX, -240.0f);
    EXPECT_EQ(area.minY, 64.0f);
    EXPECT_EQ(area.maxX, 240.0f);
    EXPECT_EQ(area.maxY, 576.0f);
    const float radii[8] = {6.0f, 7.5f, 1.5f, 2.5f, 3.5f, 3.5f, 3.0f, 2.0f};
    // The eight radii repeat for the upper eight types: type 9 has the radius of type 1, 7.5.
    for (int32_t t = 0; t < 16; ++t) EXPECT_EQ(field.Bullets().GetRadius(t), radii[t % 8]) << t;
}

TEST(BulletSpawn, RefusalsReturnFalseAndChangeNothing) {
    struct Case {
        const char* name;
        int32_t type;
        float x, y;
        bool exhausted;
        // The area is half open: its left and lower edges take a bullet, its right and upper edges
        // refuse one. A NaN coordinate is refused too.
        bool taken;
    } cases[] = {
        {"the near edges are in", 0, -240.0f, 64.0f, false, true},
        {"just inside the far edges", 15, 239.99998f, 575.99994f, false, true},
        {"the right edge is out", 0, 240.0f, 300.0f, false, false},
        {"the bottom of the area is out", 0, 0.0f, 576.0f, false, false},
        {"just above its top is out", 0, 0.0f, 63.99999f, false, false},
        {"NaN is nowhere", 0, std::numeric_limits<float>::quiet_NaN(), 300.0f, false, false},
        {"type 16", 16, 0.0f, 300.0f, false, false},
        {"type -1 would index before the lists", -1, 0.0f, 300.0f, false, false},
        {"the lowest type", INT32_MIN, 0.0f, 300.0f, false, false},
        {"type -1 outside the area with the pool exhausted", -1, 1000.0f, 1000.0f, true, false},
        {"an exhausted pool", 3, 0.0f, 300.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field(2);
        // One bullet is out beforehand, so the counts compared below aren't all at their starting
        // values; a second one empties the pool of two.
        field.Fire(5, 0.0f, 300.0f);
        if (c.exhausted) field.Fire(5, 0.0f, 300.0f);
        const auto before = field.Counts();
        // Calls Spawn directly, as the plain result is what is tested here and several of the
        // types have no list to look in.
        const bool taken = field.Bullets().Spawn({c.type, 0, 1.0f, 0.0f}, 0, {c.x, c.y});
        EXPECT_EQ(taken, c.taken);
        if (!c.taken) {
            EXPECT_EQ(field.Counts(), before);
        }
    }
}

TEST(BulletSpawn, ANewBulletHeadsAlongItsAngleOnTheBackOfItsTypesList) {
    Field field(4);
    const int32_t owner = field.NewOwner();
    BulletNode* first = field.Fire(9, 10.0f, 300.0f, 0, 2.0f, 0.5f, owner);
    // Speed and acceleration both follow the angle. Pointing down, speed 3 gives vy -3, and an
    // acceleration of -0.25 gives ay +0.25, which brakes the fall.
    BulletNode* b = field.Fire(9, -20.0f, 100.0f, 0x8000, 3.0f, -0.25f, owner);
    ASSERT_TRUE(first && b);
    EXPECT_EQ(&field.Bullets().GetList(9).Front(), first);
    EXPECT_EQ(b->owner, owner);
    EXPECT_EQ(b->age, -1) << "0 on its first update";
    EXPECT_EQ(b->type, 9);
    EXPECT_EQ(b->angle, 0x8000);
    EXPECT_EQ(b->x, -20.0f);
    EXPECT_EQ(b->y, 100.0f);
    EXPECT_EQ(b->vy, -3.0f) << "0x8000 points down";
    EXPECT_EQ(b->ay, 0.25f);
    // Compared with a tolerance, since half a turn may leave a tiny sideways remainder; at angle 0
    // the sideways speed is exactly 0.
    EXPECT_NEAR(b->vx, 0.0f, 1e-6f);
    EXPECT_EQ(b->slowed, 0);
    EXPECT_EQ(first->vx, 0.0f) << "0 points straight up";
    EXPECT_EQ(first->vy, 2.0f);
    EXPECT_EQ(first->ay, 0.5f);
    EXPECT_EQ(field.Bullets().GetActiveCount(), 2);
    EXPECT_EQ(field.Bullets().GetFreeList().Size(), 2u);
}

TEST(BulletMotion, ExactPositionsNormalAndAtHalfSpeed) {
    // Straight up from y 300: the velocity grows by the acceleration (by half
    // of it when slowed) and the bullet moves by the new velocity (by half).
    struct Case {
        const char* name;
        float speed, accel;
        bool slowed;
        int frames;
        // Slowed and accelerating, vy goes 2.25, 2.5, 2.75 and y gains 1.125 + 1.25 + 1.375 =
        // 3.75. Braking, vy goes 0.5, 0, -0.5 and the moves cancel out. These values are exact in
        // single precision, so they can be compared with EXPECT_EQ.
        float y, vy;
    } cases[] = {
        {"still", 0.0f, 0.0f, false, 5, 300.0f, 0.0f},
        {"steady", 2.0f, 0.0f, false, 3, 306.0f, 2.0f},
        {"accelerating", 2.0f, 0.5f, false, 3, 309.0f, 3.5f},
        {"slowed", 2.0f, 0.0f, true, 3, 303.0f, 2.0f},
        {"slowed and accelerating", 2.0f, 0.5f, true, 3, 303.75f, 2.75f},
        {"braking through zero", 1.0f, -0.5f, false, 3, 300.0f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        const int32_t owner = field.NewOwner();
        field.SetFlags(owner, c.slowed ? EnemyTableEntry::kHalfSpeed : 0u);
        BulletNode* b = field.Fire(0, 0.0f, 300.0f, 0, c.speed, c.accel, owner);
        ASSERT_TRUE(b);
        field.Update(c.frames);
        EXPECT_EQ(b->x, 0.0f);
        EXPECT_EQ(b->y, c.y);
        EXPECT_EQ(b->vy, c.vy) << "the stored velocity is never halved";
        EXPECT_EQ(b->slowed, c.slowed ? 1 : 0);
        // The age starts at -1 and grows by one per update, so three frames end at age 2.
        EXPECT_EQ(b->age, c.frames - 1);
    }
}

TEST(BulletMotion, ABulletResumesItsFullSpeedWhenItsOwnerLetsGo) {
    Field field;
    const int32_t owner = field.NewOwner();
    BulletNode* b = field.Fire(0, 0.0f, 300.0f, 0, 2.0f, 0.5f, owner);
    // The second flag changes nothing in the motion: both frames go as they would under half speed
    // alone.
    field.SetFlags(owner, EnemyTableEntry::kHalfSpeed | EnemyTableEntry::kSwordLocked);
    field.Update(2);  // vy 2.25, 2.5; y + 1.125 + 1.25
    field.SetFlags(owner, 0);
    field.Update();  // vy 3, y + 3
    EXPECT_EQ(b->y, 305.375f);
    // The whole 0.5 is added to the 2.5 reached while slowed; the acceleration missed in the
    // slowed frames isn't made up.
    EXPECT_EQ(b->vy, 3.0f);
    EXPECT_EQ(b->slowed, 0);
}

TEST(BulletMotion, BulletsStayWithinTheKeepAreaAfterTheirMove) {
    // One step from a start inside the spawn area to a place at the keep
    // area's edges: sideways speed 1 at 16384 (+x) and 49152 (-x), 0 up and
    // 0x8000 down, each exactly along its axis.
    struct Case {
        const char* name;
        float x, y;
        uint16_t angle;
        float speed;
        // The cases place the keep area at x -272 to 272 and y 24 to 672, again with the low edges
        // in and the high ones out: -239 - 33 = -272 stays, 239 + 33 = 272 goes.
        bool kept;
    } cases[] = {
        {"the left edge stays", -239.0f, 300.0f, 49152, 33.0f, true},
        {"past the left edge", -239.0f, 300.0f, 49152, 33.5f, false},
        {"just inside the right edge", 239.0f, 300.0f, 16384, 32.99f, true},
        {"the right edge goes", 239.0f, 300.0f, 16384, 33.0f, false},
        {"just inside the top", 0.0f, 575.0f, 0, 96.9f, true},
        {"the top goes", 0.0f, 575.0f, 0, 97.0f, false},
        {"the bottom line stays", 0.0f, 64.0f, 0x8000, 40.0f, true},
        {"below it goes", 0.0f, 64.0f, 0x8000, 40.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        ASSERT_TRUE(field.Fire(0, c.x, c.y, c.angle, c.speed));
        field.Update();
        EXPECT_EQ(field.Bullets().GetActiveCount(), c.kept ? 1 : 0);
        // A release has to take the node off its list as well as lower the count.
        EXPECT_EQ(field.Bullets().GetList(0).Size(), c.kept ? 1u : 0u);
    }
}

TEST(BulletPool, TheNodeReleasedLastIsReusedFirst) {
    Field field(3);
    BulletNode* a = field.Fire(0, 0.0f, 300.0f);
    BulletNode* b = field.Fire(0, 0.0f, 300.0f, 0x8000, 300.0f);  // leaves at once
    BulletNode* c = field.Fire(4, 0.0f, 300.0f);
    field.Update();
    EXPECT_EQ(field.Bullets().GetActiveCount(), 2);
    // The peak holds the highest count reached, so it doesn't fall with the release.
    EXPECT_EQ(field.Bullets().GetPeakCount(), 3);
    EXPECT_EQ(&*field.Bullets().GetFreeList().begin(), b);
    EXPECT_EQ(b->owner, -1) << "a free node has no owner";
    // The old pointer now names a live bullet of type 2: a node's address identifies a place in
    // the pool, not one bullet.
    EXPECT_EQ(field.Fire(2, 0.0f, 300.0f), b);

    // a, then c leave: c was released last and comes back first.
    a->y = 1000.0f;
    // Far above the keep area, so the next update releases both. The lists are gone through by
    // rising type, which frees a (type 0) before c (type 4).
    c->y = 1000.0f;
    field.Update();
    EXPECT_EQ(field.Bullets().GetActiveCount(), 1);
    EXPECT_EQ(field.Fire(7, 0.0f, 300.0f), c);
    EXPECT_EQ(field.Fire(7, 0.0f, 300.0f), a);
    // All three nodes are out again, as b, c and a.
    EXPECT_EQ(field.Fire(7, 0.0f, 300.0f), nullptr) << "exhausted";
    EXPECT_EQ(field.Bullets().GetPeakCount(), 3);
}

TEST(BulletGold, ASwordKillTurnsTheOwnersBulletsIntoGemsOfTierPlusTwo) {
    Field field;
    const int32_t gilded = field.NewOwner();
    const int32_t other = field.NewOwner();
    field.Fire(0, 10.0f, 300.0f, 0, 2.0f, 0.0f, gilded);
    field.Fire(12, -50.0f, 200.0f, 0x8000, 1.0f, 0.0f, gilded);
    field.Fire(3, 0.0f, 100.0f, 0, 1.0f, 0.0f, other);
    field.Update();  // all at their second place now
    // Tier 3 makes gems of type 5, and tier 8 further down makes type 10. The gilded bullets stand
    // at y 302 and 199 by now.
    field.SetFlags(gilded, 3);
    field.Update();
    // Where each was before this frame's move, in list order.
    EXPECT_EQ(field.GemTrace(), (Strings{"gem 5 at 10, 302", "gem 5 at -50, 199"}));
    EXPECT_EQ(field.Bullets().GetActiveCount(), 1) << "gone at once";
    EXPECT_EQ(field.Bullets().GetList(3).Size(), 1u) << "another owner's bullet stays";

    field.SetFlags(other, 8);
    field.Update();
    // The other bullet went from 100 to 101 to 102 in the two earlier updates and is converted
    // there. The first two gems haven't moved, as only the bullet manager is updated.
    EXPECT_EQ(field.GemTrace(), (Strings{"gem 5 at 10, 302", "gem 5 at -50, 199", "gem 10 at 0, 102"}));
}

TEST(BulletGold, AVanishingBulletIsNotConverted) {
    Field field;
    const int32_t owner = field.NewOwner();
    BulletNode* b = field.Fire(1, 0.0f, 300.0f, 0, 0.0f, 0.0f, owner);
    field.Bullets().ExtendCancel(1);
    field.Update();
    ASSERT_EQ(b->type, BulletManagerTask::kVanishLow);
    // On a live bullet this would give a gem; a bullet that has begun to vanish is past
    // conversion.
    field.SetFlags(owner, 2);
    field.Update();
    EXPECT_EQ(field.Gems().GetActiveCount(), 0);
    EXPECT_EQ(field.Bullets().GetActiveCount(), 1) << "it vanishes on";
    EXPECT_EQ(b->age, 1);
}

TEST(BulletCancel, TheCountdownStartsTheVanishOfEveryBulletForItsFrames) {
    Field field;
    BulletNode* low = field.Fire(7, 0.0f, 300.0f, 0, 1.0f);
    // Types 7 and 8 are neighbours on either side of the split between the two kinds of vanish.
    BulletNode* high = field.Fire(8, 0.0f, 300.0f, 0, 1.0f);
    field.Bullets().ExtendCancel(3);
    // The countdown takes the larger value: neither the sum 5 nor the later 2.
    field.Bullets().ExtendCancel(2);
    EXPECT_EQ(field.Bullets().GetCancelCountdown(), 3) << "the longer stays";
    field.Update();
    EXPECT_EQ(low->type, BulletManagerTask::kVanishLow);
    EXPECT_EQ(high->type, BulletManagerTask::kVanishHigh);
    // From here on the type field no longer tells which list holds the node.
    EXPECT_EQ(field.Bullets().GetList(8).Size(), 1u) << "it stays on its type's list";
    EXPECT_EQ(high->age, 0);
    EXPECT_EQ(high->y, 301.0f) << "and keeps moving";

    // Fired between the countdown's updates: cancelled too.
    BulletNode* later = field.Fire(2, 0.0f, 300.0f);
    // The first of these two updates cancels the new bullet, the second brings the countdown to 0.
    field.Update(2);
    EXPECT_EQ(later->type, BulletManagerTask::kVanishLow);
    EXPECT_EQ(field.Bullets().GetCancelCountdown(), 0);
    BulletNode* after = field.Fire(2, 0.0f, 200.0f);
    field.Update();
    EXPECT_EQ(after->type, 2) << "the countdown is over";
}

TEST(BulletCancel, AVanishShowsAgesZeroToSevenAndEndsOnTheEighth) {
    Field field;
    const int32_t owner = field.NewOwner();
    BulletNode* b = field.Fire(0, 0.0f, 300.0f, 0, 0.0f, 0.0f, owner);
    // The flag stays set throughout, so the rising ages also show that a vanish under way isn't
    // started again each frame.
    field.SetFlags(owner, EnemyTableEntry::kCancel);
    for (int age = 0; age < 8; ++age) {
        field.Update();
        ASSERT_EQ(field.Bullets().GetActiveCount(), 1) << "age " << age;
        EXPECT_EQ(b->age, age);
        EXPECT_EQ(b->type, BulletManagerTask::kVanishLow);
    }
    // The ninth update: the first showed age 0 and the eighth age 7.
    field.Update();
    EXPECT_EQ(field.Bullets().GetActiveCount(), 0);
    EXPECT_EQ(field.Bullets().GetFreeList().Size(), 16u);
}

TEST(BulletOwner, AnOwnerThatNamesNoTableEntryReadsFlagsZero) {
    Field field;
    const int32_t owner = field.NewOwner();
    // The real entry would cancel, slow and gild a bullet, so a stray index that wrongly landed on
    // it would show in the checks below.
    field.SetFlags(owner, EnemyTableEntry::kCancel | EnemyTableEntry::kHalfSpeed | 4);
    for (int32_t stray : {-1, owner + 1, 4096, INT32_MAX}) {
        SCOPED_TRACE(stray);
        BulletNode* b = field.Fire(0, 0.0f, 300.0f, 0, 2.0f, 0.0f, stray);
        ASSERT_TRUE(b);
        field.Update();
        EXPECT_EQ(b->type, 0);
        EXPECT_EQ(b->slowed, 0);
        EXPECT_EQ(b->y, 302.0f);
        EXPECT_EQ(field.Gems().GetActiveCount(), 0);
        // Sends the bullet out of the keep area, so each stray starts with no bullet left over
        // from the last.
        b->y = 1000.0f;
        field.Update();
    }
}

TEST(BulletNoFire, TheCountdownNothingRaisesStaysZero) {
    // Spawn would succeed without a bullet while it ran; nothing raises it,
    // the player's respawn countdown (GPARAM_NO_BULLET_FRAMES) included.
    Field field;
    EXPECT_EQ(field.Bullets().GetNoFireCountdown(), 0);
    for (int i = 0; i < 200; ++i) {
        // At speed 100 a bullet passes 672 on its fourth update (400, 500, 600, 700), so no more
        // than four are out at once and 200 rounds never exhaust the pool of 16.
        ASSERT_TRUE(field.Fire(0, 0.0f, 300.0f, 0, 100.0f));
        field.Update();
        ASSERT_EQ(field.Bullets().GetNoFireCountdown(), 0);
    }
}

}  // namespace
