/*
 * Checks an enemy as a whole, frame by frame in a test stage: the order of steps in its update,
 * damage and kills, phases, removal off screen, its model and the way it is drawn, along with the
 * table and flags its manager keeps. Source builds a stage with one enemy type and two spawn
 * records. FrameTrace and NewBullets turn what one frame produced into text, so that a test can
 * compare a frame's effects in order. Many results show up a frame after their cause, so the
 * number of Frame calls before a check is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/param_table.h"
#include "engine/models/sa_model.h"
#include "game/background/bg_task.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_sa_callbacks.h"
#include "game/enemy/enemy_script_work.h"
#include "game/enemy/enemy_task.h"
#include "game/gem/gem_manager_task.h"
#include "game/item/item_task.h"
#include "game/player/player_task.h"
#include "game/player_context.h"
#include "game/stage_context.h"
#include "game/timeline/enemy_group_task.h"
#include "tests/fixtures/sab_fixture.h"
#include "tests/fixtures/stage_enemies.h"
#include "tests/fixtures/stage_fixtures.h"

namespace {

using fixtures::EnemyStage;
using fixtures::ShipStandIn;
using Strings = std::vector<std::string>;

// A stage with one enemy type (`type`: the keys after the name) whose spawn
// record 0 runs "main" and dies through "death"; record 1 runs "other".
// Pattern p fires one still bullet a frame for as long as it runs (an
// interval of 1 never counts a volley).
std::string Source(const std::string& type, const std::string& code) {
    return "[bullets]\nb type=0 stack=1\n[patterns]\np bullet=b rows=1 columns=1 volleys=1 interval=1\n"
           "[enemies]\ne " +
           type + "\n[spawns]\ns type=e main=main death=death\nt type=e main=other death=death\n[code]\n" + code +
           "\n[timeline]\nset 1000000\n  Nop\n";
}

// The tests rely on these numbers: 100 hit points, 300 points for the kill, 20 frames of bullet
// cancel and 3 crystals. A shape lists its node, its kind and its radius, so the first is a circle
// of radius 12 on node 1.
const char* const kShapes = "hp=100 score=300 cancel=20 model=\"enemy.sab\" crystals=3 shape=1,1,12 shape=2,3,4";
// Both threads wait longer than any test using this script runs, so nothing the script does
// disturbs the result. The death thread ends on its first step.
const char* const kIdle = "main: Wait 10000\n End\nother: Wait 10000\n End\ndeath: End";

// EnemyTask hides the IsDead of GameTask with its own, which is true from the kill on. Removal
// comes later, once the death thread has ended, so the tests have to ask the base class by name.
bool Removed(const game::EnemyTask& e) { return e.qor::GameTask::IsDead(); }

// The scores one frame gave the ship, then the items dropped in it
// (their first update has made them age 0), where they were dropped.
Strings FrameTrace(EnemyStage& stage, ShipStandIn& ship) {
    // What happened before the call is dropped, so the result holds the effects of exactly one
    // frame.
    ship.trace.clear();
    stage.Frame();
    Strings out = ship.trace;
    if (game::ItemManagerTask* items = stage.Stage().GetItemManager())
        for (const auto& child : items->GetChildren()) {
            const auto* item = static_cast<const game::ItemTask*>(child.get());
            // Age 0 marks an item made in this frame; older ones were reported by an earlier call.
            if (item->GetAge() != 0) continue;
            char line[64];
            // The item's first update has already moved it by its velocity, so taking that
            // velocity off again gives the height of the drop.
            std::snprintf(line, sizeof line, "item %d at y %g", item->GetKind(),
                          static_cast<double>(item->GetPosition().y - item->GetVelocity().y));
            out.push_back(line);
        }
    return out;
}

// The bullets fired in the last frame (their first update has made them
// age 0), with their owner, place and heading.
Strings NewBullets(EnemyStage& stage) {
    Strings out;
    for (int32_t t = 0; t < game::BulletManagerTask::kTypeCount; ++t)
        for (const game::BulletNode& b : stage.Bullets().GetList(t))
            if (b.age == 0) {
                char line[96];
                std::snprintf(line, sizeof line, "bullet of %d at %g, %g heading %d", b.owner, b.x, b.y, b.angle);
                out.push_back(line);
            }
    return out;
}

// Shape 2,1,12 puts the hit circle on node 2, which lies 16 below the enemy, and that offset
// exposes when the model is evaluated: after the move to 290 the circle must be at 274, not at
// 284. The enemy lives for just two updates, so both the first update and the last one are seen.
TEST(EnemyUpdate, OneUpdateInTheOrderOfItsSteps) {
    EnemyStage stage(Source("kind=3 hp=100 model=\"enemy.sab\" shape=2,1,12",
                            "main: MoveRelPos 0 -10 0 false\n CreateItem 1\n Bullet p 0\n Wait 1\n CreateItem 2\n End\n"
                            "other: End\ndeath: End"));
    ShipStandIn& ship = stage.StandInShip();
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    game::EnemyTableEntry* entry = stage.Enemies().GetEntry(e->GetTableIndex());
    // Stale bits are planted in the table entry, with a gold tier of 5 in the low byte, so that
    // the check after the frame can tell an update that rewrites the flags from one that leaves
    // them alone.
    entry->flags = game::EnemyTableEntry::kCancel | game::EnemyTableEntry::kHalfSpeed | 5;

    // The threads run before the position moves (the item drops where the
    // enemy was), and the first update never fires.
    EXPECT_EQ(FrameTrace(stage, ship), (Strings{"item 1 at y 300"}));
    // The generator exists after frame 1 although no bullet has left it yet.
    EXPECT_EQ(e->GetBulletGeneratorCount(), 1u);
    EXPECT_EQ(NewBullets(stage), Strings{});
    EXPECT_EQ(entry->flags, 0u) << "the enemy's bits and the gold tier are renewed by each update";
    EXPECT_EQ(e->GetPosition().y, 290.0f);
    // Hit shapes follow their nodes once the model is evaluated there.
    ASSERT_TRUE(e->GetHitCircle(0));
    EXPECT_EQ(e->GetHitCircle(0)->y, 274.0f);
    EXPECT_EQ(e->GetHitCircle(0)->colour, 1) << "the kind in the colour slot";
    EXPECT_EQ(e->GetHitCircle(1), nullptr);
    EXPECT_TRUE(e->HasEnteredScreen());
    EXPECT_FALSE(stage.Stage().GetStageContext()->stageEnd);

    // Frame 2: the main thread ends (its slot empties, so its offset no
    // longer counts), the generator still fires, from its node (16 below)
    // where the model stands after the move, along the thread's heading;
    // then the enemy goes and, being the stage's last (kind 3), ends the stage.
    EXPECT_EQ(FrameTrace(stage, ship), (Strings{"item 2 at y 290"}));
    // With main's offset of -10 gone the enemy is back at 300, so its node is at 284. The item was
    // dropped at 290 because the threads run before the position is worked out again. Angles count
    // 65536 to a full turn, which makes 32768 half a turn.
    EXPECT_EQ(NewBullets(stage), Strings{"bullet of 0 at 0, 284 heading 32768"});
    EXPECT_TRUE(Removed(*e));
    EXPECT_TRUE(stage.Stage().GetStageContext()->stageEnd);
    const int32_t index = e->GetTableIndex();
    // The test gives up its own handle before the next frame, so the last check sees what the
    // table alone still knows of the enemy.
    e.reset();
    stage.Frame();
    EXPECT_TRUE(stage.Enemies().IsValidIndex(index)) << "the table keeps the entry";
    EXPECT_FALSE(stage.Enemies().GetEnemy(index));
}

// Frame 1 holds in each case because a first update does not fire. In the case that stops being
// exclusive, the flag is set in frame 1 and seen by the manager in frame 2, when the script clears
// it again; the manager sees that in frame 3, and the first enemy fires.
TEST(EnemyUpdate, BulletsLeaveFromTheSecondUpdateAboveTheFiringLineOnTheExclusiveEnemysTurn) {
    // clang-format off
    struct Case {
        const char* name;
        float y;
        const char* otherCode;  // a second enemy's script, or null for none
        bool selfExclusive;
        Strings generatorUpdates;  // frames 1 .. 3
    } cases[] = {
        {"alone", 300.0f, nullptr, false, {"hold", "fire", "fire"}},
        {"below the firing line", 200.0f, nullptr, false, {"hold", "hold", "hold"}},
        // The manager sees the exclusive flag from the frame after it was set.
        {"beside an exclusive enemy", 300.0f, "other: SetExclusiveAttack true\n Wait 10000", false,
         {"hold", "hold", "hold"}},
        {"beside one that stops being exclusive", 300.0f,
         "other: SetExclusiveAttack true\n Wait 1\n SetExclusiveAttack false\n Wait 10000", false,
         {"hold", "hold", "fire"}},
        {"exclusive itself", 300.0f, "other: SetExclusiveAttack true\n Wait 10000", true,
         {"hold", "fire", "fire"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both enemies are exclusive when selfExclusive is set, which shows that one exclusive
        // enemy does not silence another.
        const std::string main = c.selfExclusive ? "main: SetExclusiveAttack true\n Bullet p 0\n Wait 10000\n End\n"
                                                 : "main: Bullet p 0\n Wait 10000\n End\n";
        EnemyStage stage(
            Source(kShapes, main + (c.otherCode ? c.otherCode : "other: Wait 10000") + "\n End\ndeath: End"));
        auto e = stage.Spawn(0, {0.0f, c.y});
        if (c.otherCode) stage.Spawn(1, {100.0f, 300.0f});
        Strings updates;
        for (int frame = 0; frame < 3; ++frame) {
            stage.Frame();
            // One still bullet is due each frame, so an empty list means that the generator was
            // held back and not that it was between volleys.
            updates.push_back(NewBullets(stage).empty() ? "hold" : "fire");
            ASSERT_EQ(e->GetBulletGeneratorCount(), 1u) << "a silent generator runs on";
        }
        EXPECT_EQ(updates, c.generatorUpdates);
    }
}

// The limits themselves count as outside. 239.99998 and 639.99994 are the nearest floats below 240
// and 640, so these cases fail if a comparison is changed to let the limit in.
TEST(EnemyDamage, OnlyOnScreenAndOnlyWhileAlive) {
    // clang-format off
    struct Case {
        float x, y;
        bool damaged;
    } cases[] = {
        {0.0f, 300.0f, true},       {240.0f, 300.0f, false},       {-240.0f, 300.0f, false},
        {239.99998f, 300.0f, true}, {-239.99998f, 300.0f, true},   {0.0f, 640.0f, false},
        {0.0f, 639.99994f, true},   {0.0f, 20.0f, true},  // below the bottom line still counts
    };
    // clang-format on
    for (const Case& c : cases) {
        EnemyStage stage(Source(kShapes, kIdle));
        auto e = stage.Spawn(0, {c.x, c.y});
        stage.Frame();
        e->Damage(10);
        EXPECT_EQ(e->GetHitPoints(), c.damaged ? 90 : 100) << c.x << ", " << c.y;
        EXPECT_EQ((e->GetFlags() & game::EnemyTask::kFlagHit) != 0, c.damaged);
    }
}

// The kill's effects come at once, inside Damage: the score, the crystals and the bullet cancel
// are there before another frame runs. The death thread then takes two frames, one for its Bullet
// and Wait and one for its End, and the enemy stays in the stage until that End.
TEST(EnemyDamage, AKillScoresDropsCancelsBulletsAndRunsTheDeathThread) {
    EnemyStage stage(Source(kShapes, "main: Wait 10000\n End\nother: End\ndeath: Bullet p 0\n Wait 1\n End"));
    ShipStandIn& ship = stage.StandInShip();
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    ship.trace.clear();
    e->Damage(99);
    EXPECT_EQ(ship.trace, Strings{}) << "1 hit point left: no floor, nothing more";
    EXPECT_TRUE(e->GetFlags() & game::EnemyTask::kFlagLowHitPoints);
    // 5 points of damage on the 1 point left give 0 and not -4.
    e->Damage(5);
    EXPECT_EQ(e->GetHitPoints(), 0) << "the last floor is 0";
    EXPECT_TRUE(e->IsDead());
    EXPECT_EQ(ship.trace, Strings{"score 300"});
    EXPECT_EQ(stage.Gems().GetActiveCount(), 3) << "the type's crystals";
    // Small ones (the ship is far), in the square of the first shape's radius.
    for (const game::Gem& g : stage.Gems().GetList(0)) {
        EXPECT_LE(std::fabs(g.x), 12.0f);
        EXPECT_LE(std::fabs(g.y - 300.0f), 12.0f);
    }
    EXPECT_EQ(stage.Bullets().GetCancelCountdown(), 20) << "the type's cancel frames";
    // A second kill would bring the score to 600.
    e->Damage(5);
    EXPECT_EQ(ship.score, 300) << "a dead enemy takes no more damage";

    // The death thread's Bullet starts a generator that is deleted at once.
    EXPECT_EQ(FrameTrace(stage, ship), Strings{});
    EXPECT_EQ(e->GetBulletGeneratorCount(), 0u);
    EXPECT_EQ(stage.Bullets().GetPeakCount(), 0) << "it never fires";
    EXPECT_FALSE(Removed(*e));
    stage.Frame();
    EXPECT_TRUE(Removed(*e)) << "removed when the death thread ends";
}

TEST(EnemyDamage, TheSwordsTurnAKillIntoGoldInsteadOfCrystals) {
    EnemyStage stage(Source(kShapes, kIdle));
    stage.StandInShip();
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    // The tier is set before the killing hit, as it is the kill that chooses between gold and
    // crystals.
    e->SetSwordTier(3);
    e->Damage(1000);
    EXPECT_EQ(stage.Gems().GetActiveCount(), 0) << "no crystals";
    EXPECT_EQ(e->GetPendingGoldTier(), 3);
    stage.Frame();
    // The tier waits on the enemy until its next update copies it to the low byte of the table
    // entry's flags.
    EXPECT_EQ(stage.Enemies().GetEntry(e->GetTableIndex())->flags & 0xFFu, 3u) << "the bullets turn to gold of tier 3";
}

// With no stand-in the enemies reach the stage's own ship; once it is gone
// they are told where it starts, alive, and a kill scores nothing.
TEST(EnemyShip, TheStagesShipAnswersUntilItIsGone) {
    EnemyStage stage(Source(kShapes, kIdle));
    game::StageTask& s = stage.Stage();
    game::PlayerTask* ship = s.GetPlayerTask();
    ASSERT_TRUE(ship);
    game::PlayerContext* context = s.GetGameContext()->GetPlayerContext();
    // The context is put in a known state: with doubling off, the kill's 300 points arrive as 300.
    // With the automatic bomb off here and the invincible frames cleared further down, the single
    // Hit is enough to leave the ship dying.
    context->score = 0;
    context->scoreDoubling = false;
    context->autoBomb = false;
    auto first = stage.Spawn(0, {0.0f, 300.0f});
    auto second = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    ship->SetPosition(50.0f, 120.0f);
    EXPECT_EQ(first->GetPlayerPosition().x, 50.0f);
    EXPECT_EQ(first->GetPlayerPosition().y, 120.0f);
    EXPECT_TRUE(s.IsPlayerAlive());
    first->Damage(1000);
    EXPECT_EQ(context->score, 300u) << "the kill scores on the ship";
    ship->SetInvincibleFrames(0);
    ship->Hit();
    EXPECT_FALSE(s.IsPlayerAlive()) << "a dying ship";

    // The plain ship pointer must not be used after this line, since the stage gives up the task
    // here. Everything below asks the stage or the enemy instead.
    ASSERT_TRUE(s.RemoveChild(ship->weak_from_this()));
    ASSERT_EQ(s.GetPlayerTask(), nullptr);
    // This is the fallback position for a stage without a ship, no longer the 50, 120 set above.
    EXPECT_EQ(second->GetPlayerPosition().x, 0.0f);
    EXPECT_EQ(second->GetPlayerPosition().y, 72.0f);
    EXPECT_TRUE(s.IsPlayerAlive());
    second->Damage(1000);
    EXPECT_TRUE(second->IsDead());
    EXPECT_EQ(context->score, 300u);
    // Crystals do not depend on a ship: 3 from each enemy make 6, although only the first kill
    // scored.
    EXPECT_EQ(stage.Gems().GetActiveCount(), 6) << "both kills dropped their crystals";
}

// Main's phase ends at 60 hit points and goes on at the label phase. The damage stops at the floor
// at once, but the jump waits for the next update, so between the two the enemy stands at its
// floor and further hits change nothing.
TEST(EnemyPhases, AFloorStopsTheDamageAndTheNextUpdateJumpsTheMainThread) {
    EnemyStage stage(Source(kShapes,
                            "main: SetHitPointJump phase 60\n Bullet p 0\n MoveRelPos 0 -50 20 true\n Wait 10000\n"
                            "phase: AddVar 0 1\n Wait 10000\n End\nother: End\ndeath: End"));
    ShipStandIn& ship = stage.StandInShip();
    auto e = stage.Spawn(0, {0.0f, 400.0f});
    // Two frames leave the generator running and the 20-frame movement unfinished, so that the
    // jump has both to cut off.
    stage.Frame(2);
    ASSERT_EQ(e->GetBulletGeneratorCount(), 1u);
    ship.trace.clear();
    // 70 points would bring the enemy to 30; the floor keeps it at 60 and the excess is lost.
    e->Damage(70);
    EXPECT_EQ(e->GetHitPoints(), 60);
    EXPECT_TRUE(e->IsPhaseEnded());
    EXPECT_FALSE(e->GetFlags() & game::EnemyTask::kFlagLowHitPoints) << "a phase end clears the blink";
    EXPECT_EQ(ship.trace, Strings{}) << "a floor drops as a kill does, without score";
    EXPECT_EQ(stage.Gems().GetActiveCount(), 3);
    EXPECT_EQ(stage.Bullets().GetCancelCountdown(), 20) << "and cancels the bullets";
    e->Damage(10);
    EXPECT_EQ(e->GetHitPoints(), 60) << "nothing passes the floor";
    EXPECT_EQ(stage.Gems().GetActiveCount(), 3) << "the phase ends once";

    stage.Frame();
    EXPECT_EQ(*e->GetVar(0), 1.0f) << "the main thread runs from the phase's entry";
    EXPECT_EQ(e->GetBulletGeneratorCount(), 0u);
    EXPECT_EQ(e->GetPhaseIndex(), 1);
    // The jump reuses the thread and its mover. It clears the movement in progress but not the
    // speed and heading, so the new phase carries on from the old motion.
    const game::EnemyMover& motion = e->GetThread(0)->GetMotion();
    EXPECT_FALSE(motion.IsHolding()) << "the held movement is cleared";
    EXPECT_EQ(motion.GetMode(), game::EnemyMover::kNone);
    EXPECT_NE(motion.GetSpeed(), 0.0f) << "speed and heading stay";

    // The 60 points left go in one hit, since no phase remains to stop it.
    e->Damage(60);
    EXPECT_TRUE(e->IsDead()) << "past the last phase the floor is 0";
}

// Frame 1 runs the ForceHitPointJump, frame 2 finds no phase to go to and sets the hit points to
// 0, and frame 3 ends the death thread's Wait 1 and removes the enemy. No Damage call is involved,
// which is why nothing is scored.
TEST(EnemyPhases, ForcingAPhaseEndWithNoPhaseLeftKillsWithoutScoreOrDrop) {
    EnemyStage stage(Source(kShapes, "main: ForceHitPointJump\n Wait 10000\n End\nother: End\ndeath: Wait 1\n End"));
    ShipStandIn& ship = stage.StandInShip();
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    EXPECT_EQ(e->GetHitPoints(), 100) << "the phase end is seen by the next update";
    stage.Frame();
    EXPECT_EQ(e->GetHitPoints(), 0);
    EXPECT_EQ(ship.trace, Strings{});
    EXPECT_FALSE(Removed(*e)) << "the death thread runs first";
    stage.Frame();
    EXPECT_TRUE(Removed(*e));
}

TEST(EnemyUpdate, AnEnemyThatLeftTheScreenIsRemovedAfterMoreThan120FramesOutside) {
    // Size 12 and scale 1.5: the margin is 18, so x = 258 is outside and 257.9 inside.
    struct Case {
        const char* moveBy;
        int framesToRemoval;  // 0: never
    } cases[] = {{"258", 122}, {"257.9", 0}, {"-300", 122}};
    for (const Case& c : cases) {
        // The Wait 1 keeps the enemy on screen for frame 1, so that it counts as having entered.
        // It is outside from frame 2 on: after 121 frames it has spent 120 outside and stays, and
        // frame 122 is the 121st, which removes it. The side limit is 240 plus the margin of 18.
        EnemyStage stage(Source(kShapes, std::string("main: Wait 1\n MoveRelPos ") + c.moveBy +
                                             " 0 0 false\n Wait 10000\n End\nother: End\ndeath: End"));
        auto e = stage.Spawn(0, {0.0f, 300.0f});
        stage.Frame(121);
        EXPECT_FALSE(Removed(*e)) << c.moveBy;
        stage.Frame();
        // The case that is not to be removed is checked at this same frame, where the expected
        // value is false.
        EXPECT_EQ(Removed(*e), c.framesToRemoval == 122) << c.moveBy;
    }
    // One that never entered the screen is never timed out.
    EnemyStage stage(Source(kShapes, kIdle));
    // A height of 1000 is far above the screen, and 300 frames are well over the 120 that would
    // remove an enemy seen before.
    auto e = stage.Spawn(0, {0.0f, 1000.0f});
    stage.Frame(300);
    EXPECT_FALSE(Removed(*e));
    EXPECT_FALSE(e->HasEnteredScreen());
}

TEST(EnemyUpdate, GroundEnemiesStandOnTheScrollingBackground) {
    // A ground enemy has two positions: a point on the map, which its script moves, and the place
    // on screen, which is that point less the scroll so far. The Wait 30 lets the script move the
    // map point in frame 31, so it goes from 400 to 405 while the scroll keeps running.
    EnemyStage stage(Source("hp=10 ground=true",
                            "main: Wait 30\n MoveRelPos 0 5 0 false\n Wait 10000\n End\n"
                            "other: Wait 10000\n End\ndeath: End"),
                     false, true);
    auto bg = stage.Stage().GetBGTask();
    ASSERT_TRUE(bg && bg->GetModel()) << "the map scrolls";
    auto ground = stage.Spawn(0, {20.0f, 400.0f});
    EXPECT_EQ(ground->GetPosition().y, 400.0f) << "made before the first scroll";
    for (int frame = 1; frame <= 40; ++frame) {
        stage.Frame();
        const float scrollY = bg->GetScrollTotalY();
        const float mapY = frame > 30 ? 405.0f : 400.0f;
        ASSERT_EQ(ground->GetMapPosition().y, mapY) << "frame " << frame;
        ASSERT_EQ(ground->GetPosition().y, mapY - scrollY) << "frame " << frame;
        ASSERT_EQ(ground->GetPosition().x, 20.0f - bg->GetScrollTotalX());
    }
    // With no scroll both positions would be the same and the checks in the loop would prove
    // nothing.
    EXPECT_NE(bg->GetScrollTotalY(), 0.0f);
    // One made later starts where its map point is on screen now.
    auto late = stage.Spawn(0, {0.0f, 400.0f});
    EXPECT_EQ(late->GetPosition().y, 400.0f - bg->GetScrollTotalY());
}

TEST(EnemyDamage, ScriptedChildrenCountInTheirCreatorsKillSlotWithoutAddingToIt) {
    // Kept as it always was: a set waiting on the slot sees it emptied by
    // the child while the group's own enemy lives, and the counter goes
    // below 0 when both are destroyed.
    EnemyStage stage(
        "[enemies]\ne hp=10 shape=0,1,8\n[spawns]\ns type=e main=main death=death\nt type=e main=other death=death\n"
        "[groups]\ngroup g\n  member frame=0 spawn=s x=0 y=300\n"
        "[code]\nmain: CreateChild t 0\n Wait 10000\n End\nother: Wait 10000\n End\ndeath: Wait 10\n End\n"
        "[timeline]\nset 0\n  StartCountedGroup g 1\n  WaitKills 1 600\n");
    auto groups = stage.Stage().GetEnemyGroupManager();
    ASSERT_TRUE(groups);
    // One frame is enough for the whole chain: the timeline starts the group, the group makes its
    // member, and the member's script makes the child. Both enemies are therefore in the table
    // afterwards.
    stage.Frame();
    ASSERT_EQ(stage.Enemies().GetTableSize(), 2);
    auto parent = stage.Enemies().GetEnemy(0);
    auto child = stage.Enemies().GetEnemy(1);
    EXPECT_EQ(child->GetKillSlot(), 1);
    EXPECT_EQ(groups->GetKillCounter(1), 1) << "the group counted its one member";
    // 10 points are all its hit points. The death threads wait 10 frames, so the counter drops
    // with the kill and not with the removal.
    child->Damage(10);
    EXPECT_EQ(groups->GetKillCounter(1), 0);
    EXPECT_FALSE(parent->IsDead());
    parent->Damage(10);
    EXPECT_EQ(groups->GetKillCounter(1), -1);
}

// CreateEnemy gives back the new table index, or -1 when it made nothing. A refused call takes up
// no entry, which is why the loop below still starts at index 0. An entry also outlives its enemy,
// so the capacity bounds the enemies made over a stage and not those alive at one time.
TEST(EnemyManager, TheTableIsBoundedAndMissingRowsMakeNoEnemy) {
    EnemyStage stage(Source(kShapes, kIdle));
    game::EnemyManagerTask& enemies = stage.Enemies();
    EXPECT_EQ(enemies.GetCapacity(), 4096);
    EXPECT_EQ(enemies.CreateEnemy(std::nullopt, {}, 0), -1) << "a spawn index outside the table";
    game::SpawnRecord badType = *stage.Data().GetSpawnRecord(0);
    // The copy of a good record is changed in one field; the stage has a single enemy type, so 7
    // is outside.
    badType.type = 7;
    EXPECT_EQ(enemies.CreateEnemy(badType, {}, 0), -1) << "a type outside the table";
    EXPECT_EQ(enemies.GetTableSize(), 0);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(enemies.CreateEnemy(stage.Data().GetSpawnRecord(0), {}, 0), i);
    EXPECT_EQ(enemies.CreateEnemy(stage.Data().GetSpawnRecord(0), {}, 0), -1) << "the 4097th enemy of a stage";

    // A parameter table's count is clamped before anything is reserved.
    struct Case {
        int32_t asked, capacity;
    } cases[] = {{-5, 0}, {0, 0}, {100, 100}, {65536, 65536}, {1 << 30, 65536}, {INT32_MAX, 65536}};
    for (const Case& c : cases) {
        // A manager built directly, outside the stage's own, takes the asked count as its
        // argument. Negative counts become 0 and large ones 65536, so 1 << 30 reserves no more
        // than 65536 does.
        game::EnemyManagerTask manager(&stage.App(), &stage.Stage(), c.asked);
        EXPECT_EQ(manager.GetCapacity(), c.capacity) << c.asked;
    }
}

// The manager updates before the enemies in a frame, so it sees a flag set by a script one frame
// late. The gauge and the exclusive flag also end at different times: the gauge goes with the
// kill, while the flag holds until the enemy is removed.
TEST(EnemyManager, TheGaugeFollowsALiveEnemyAndTheExclusiveFlagItsOwner) {
    EnemyStage stage(Source(kShapes,
                            "main: ShowHitPointGauge\n SetExclusiveAttack true\n Wait 10000\n End\n"
                            "other: Wait 10000\n End\ndeath: Wait 1\n End"));
    auto boss = stage.Spawn(0, {0.0f, 300.0f});
    stage.Spawn(1, {0.0f, 300.0f});
    stage.Frame();
    EXPECT_EQ(stage.Enemies().GetGaugeEnemy(), boss->GetTableIndex());
    EXPECT_FALSE(stage.Enemies().IsExclusive()) << "seen in the next manager update";
    stage.Frame();
    EXPECT_TRUE(stage.Enemies().IsExclusive());
    boss->Damage(1000);
    stage.Frame();
    EXPECT_EQ(stage.Enemies().GetGaugeEnemy(), -1) << "no gauge for a dead enemy";
    EXPECT_TRUE(stage.Enemies().IsExclusive()) << "it still lives, running its death thread";
    // The first of these frames ends the death thread's Wait 1 and removes the enemy; the second
    // lets the manager find it gone.
    stage.Frame(2);
    EXPECT_FALSE(stage.Enemies().IsExclusive());
}

// The list has one entry for each of the model's six nodes, and an unnamed slot holds 0, the root.
// A slot without a node of its own therefore leads to the enemy's own position and not to an
// invalid node.
TEST(EnemyModel, NodeSlotsNameTheBulletNodes) {
    EnemyStage stage(Source(kShapes, kIdle));
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    // bullet0 and bullet1; bullet9 is past the six nodes and names nothing.
    EXPECT_EQ(e->GetNodeSlots(), (std::vector<int32_t>{fixtures::kBullet0Node, fixtures::kBullet1Node, 0, 0, 0, 0}));
    // The size is the 12 of the first shape, not the 4 of the second; the margin for leaving the
    // screen is built on it.
    EXPECT_EQ(e->GetSize(), 12.0f);
}

// Without a model each node number, even -1, leads to the enemy's own position. The child is made
// before the MoveRelPos in the script and stands at 20, 300; the parent ends at 25, 305, and so
// does the circle on node 3.
TEST(EnemyModel, WithoutAModelTheEnemyIsItsOnlyNode) {
    EnemyStage stage(
        Source("hp=10 model=\"missing.sab\" shape=3,1,8",
               "main: CreateEnemy t 4\n MoveRelPos 5 5 0 false\n Wait 10000\n End\nother: Wait 10000\n End\n"
               "death: End"));
    auto e = stage.Spawn(0, {20.0f, 300.0f});
    EXPECT_EQ(e->GetModel(), nullptr);
    stage.Frame(2);
    EXPECT_EQ(e->GetNodePosition(3).x, 25.0f);
    EXPECT_EQ(e->GetNodePosition(-1).y, 305.0f);
    EXPECT_EQ(e->GetHitCircle(0)->x, 25.0f);
    auto child = stage.Enemies().GetEnemy(1);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetSpawnPosition().x, 20.0f) << "made where the parent was";
}

// With a model loaded, a number outside its nodes gives 0, 0 instead of the enemy's position. The
// range is 0 up to but not including kEnemyModelNodes, whose own value is the first one past the
// end.
TEST(EnemyModel, NodesOutsideTheModelAreAtTheOrigin) {
    EnemyStage stage(Source(kShapes, kIdle));
    auto e = stage.Spawn(0, {20.0f, 300.0f});
    for (int32_t node : {-1, fixtures::kEnemyModelNodes, 1000}) {
        EXPECT_EQ(e->GetNodePosition(node).x, 0.0f) << node;
        EXPECT_EQ(e->GetNodePosition(node).y, 0.0f) << node;
    }
    // Before its first update an enemy's nodes already stand at its spawn point.
    EXPECT_EQ(e->GetNodePosition(fixtures::kBullet1Node).x, 28.0f);
    EXPECT_EQ(e->GetNodePosition(fixtures::kBullet1Node).y, 304.0f);
}

// Both threads steer node 5, the turret, and the pair of the later slot is applied last. In frame
// 1 the heading of 45 degrees is 8192; half a turn makes 40960, and the model's rotation of 49152
// brings it to 90112, or 24576 within one turn. In frame 2 slot 1 gives up its sync, and main's 90
// degrees give 32768.
TEST(EnemyModel, SyncNodesTurnWithTheirThreadAndTheModelFacesItsMotion) {
    EnemyStage stage(
        Source(kShapes,
               "main: SetSyncNodeRot 5\n CreateSubTask 1 other\n SetActiveCurveFollow true\n"
               " SetAbsAngle 90 0 false\n SetAbsVel 2 0 false\n Wait 10000\n End\n"
               "other: SetSyncNodeRot 5\n SetAbsAngle 45 0 false\n Wait 1\n SetSyncNodeRot -1\n Wait 10000\n"
               " End\ndeath: End"));
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    auto turret = [&] {
        // The stored angle is a sum that can pass a full turn, so just its low 16 bits are
        // compared.
        return static_cast<int32_t>(e->GetModel()->GetInstance()->GetNodeState(fixtures::kTurretNode)->angle & 0xFFFFu);
    };
    stage.Frame();
    // The later thread's pair wins (its heading + half a turn), and the whole
    // model turns to face its motion on top.
    EXPECT_EQ(turret(), (8192 + 0x8000 + 0x8000 + 16384) & 0xFFFF);
    EXPECT_EQ(e->GetModelRotation(), 0x8000 + 16384) << "moving right";
    stage.Frame();
    EXPECT_EQ(turret(), (16384 + 0x8000 + 0x8000 + 16384) & 0xFFFF) << "main's pair once the other ends its sync";
}

// The pairs can reach UpdateAnimation through a callback object or as a plain list, and both ways
// must turn the nodes alike. The awkward pairs are included on purpose: an angle over 16 bits, a
// node that does not exist, a node named twice and one pair too many.
TEST(EnemyModel, TheSyncPairsTurnNodesAlikeAsACallbackOrHandedOver) {
    EnemyStage stage(Source(kShapes, kIdle));
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    game::EnemySACallback pairs;
    pairs.Add(fixtures::kTurretNode, 0x12345);  // kept as 16 bits
    pairs.Add(-3, 1);                           // no such node
    pairs.Add(fixtures::kTurretNode, 0x8007);   // the last for a node wins
    pairs.Add(fixtures::kBullet1Node, 99);
    pairs.Add(fixtures::kBullet1Node, 5);  // past one per thread: dropped
    // Four of the five are kept. The pair for node -3 takes a place too: it is ignored when
    // applied, not when added.
    ASSERT_EQ(pairs.Pairs().size(), game::EnemySACallback::kMaxPairs);
    EXPECT_EQ(pairs.Pairs()[0].angle, 0x2345u);
    qor::sa::SAModel called, handed;
    // Both models share the data of the enemy's model but have instances of their own, so the
    // first update cannot influence the second.
    for (qor::sa::SAModel* m : {&called, &handed}) ASSERT_TRUE(m->SetData(nullptr, e->GetModel()->GetData()));
    const qor::sa::SATransform place{10.0f, 20.0f, 1.0f, 1.0f, 0x4000u, 0xFFFFFFFFu};
    called.UpdateAnimation(1.0f, &place, &pairs);
    handed.UpdateAnimation(1.0f, &place, nullptr, pairs.Pairs());
    const int32_t n = called.GetInstance()->GetNodeCount();
    for (int32_t i = 0; i < n; ++i)
        fixtures::models::ExpectSameNodeState(*called.GetInstance()->GetNodeState(i),
                                              *handed.GetInstance()->GetNodeState(i), "node " + std::to_string(i));
    // The pair replaces the node's own angle before the quarter turn of the place is added: 0x8007
    // + 0x4000 = 0xC007.
    EXPECT_EQ(called.GetInstance()->GetNodeState(fixtures::kTurretNode)->angle & 0xFFFFu,
              (0x8007u + 0x4000u) & 0xFFFFu);
    // 99 and not 5 shows that the fifth pair was dropped and did not overwrite the fourth.
    EXPECT_EQ(called.GetInstance()->GetNodeState(fixtures::kBullet1Node)->angle & 0xFFFFu, (99u + 0x4000u) & 0xFFFFu);
}

// Ground layers 0 to 129 map to keys 3 to 132 and air layers 0 to 128 to keys 135 to 263, with
// anything outside held at the nearer end. The highest ground key stays below the lowest air key,
// so no layer value can mix the two bands.
TEST(EnemyDraw, DrawLayersStayInTheirBand) {
    // clang-format off
    struct Case {
        bool ground;
        int32_t layer, key;
    } cases[] = {
        {false, 0, 135},  {false, 10, 145}, {false, 128, 263}, {false, 129, 263}, {false, -4, 135},
        {true, 0, 3},     {true, 7, 10},    {true, 129, 132},  {true, 130, 132},  {true, -1, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The assembler refuses layers outside the band: they come from foreign files.
        const std::vector<uint8_t> bytes = fixtures::PatchEnemyTypeWord(
            fixtures::AssembleStageOrFail(Source(std::string("hp=1 ground=") + (c.ground ? "true" : "false"), kIdle)),
            0, offsetof(game::stage_file::EnemyTypeRow, drawLayer), c.layer);
        EnemyStage stage(bytes);
        auto e = stage.Spawn(0, {0.0f, 300.0f});
        EXPECT_EQ(e->GetDrawKey(), c.key) << (c.ground ? "ground " : "air ") << c.layer;
    }
}

// A hit takes precedence over low hit points, but just while the flash flag is on. The low hit
// point blink follows the frame number in runs of four: frames 4 to 7 give the visible red, and
// frames 3 and 8 give a red with alpha 0, for which the pass still reports that it draws.
TEST(EnemyDraw, TheSecondPassFlashesWhenHitAndBlinksOnLowHitPoints) {
    using game::EnemyTask;
    struct Case {
        uint32_t flags;
        int32_t frame;
        bool drawn;
        uint32_t colour;
    } cases[] = {
        {0, 0, false, 0},
        {EnemyTask::kFlagHit, 0, false, 0},  // hit on a frame the flash is off
        {EnemyTask::kFlagHit | EnemyTask::kFlagFlash, 0, true, 0x80FFFFFFu},
        {EnemyTask::kFlagHit | EnemyTask::kFlagFlash | EnemyTask::kFlagLowHitPoints, 4, true, 0x80FFFFFFu},
        {EnemyTask::kFlagLowHitPoints, 3, true, 0x00FF0000u},
        {EnemyTask::kFlagLowHitPoints, 4, true, 0x40FF0000u},
        {EnemyTask::kFlagLowHitPoints | EnemyTask::kFlagFlash, 7, true, 0x40FF0000u},
        {EnemyTask::kFlagLowHitPoints, 8, true, 0x00FF0000u},
    };
    for (const Case& c : cases) {
        uint32_t colour = 0;
        EXPECT_EQ(game::EnemyFlashColour(c.flags, c.frame, &colour), c.drawn) << std::hex << c.flags << " " << c.frame;
        // When nothing is drawn the colour is left out of the comparison, as it has no meaning
        // then.
        if (c.drawn) {
            EXPECT_EQ(colour, c.colour) << std::hex << c.flags << " " << c.frame;
        }
    }

    // The flash flag alternates while hit every frame and is on otherwise.
    EnemyStage stage(Source(kShapes, kIdle));
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    std::vector<bool> flash;
    for (int frame = 0; frame < 4; ++frame) {
        e->Damage(1);
        stage.Frame();
        e->Damage(1);  // the flag is read by the next draw, with the hit flag set
        flash.push_back((e->GetFlags() & EnemyTask::kFlagFlash) != 0);
    }
    stage.Frame();
    EXPECT_EQ(flash, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(e->GetFlags() & EnemyTask::kFlagFlash);
}

// The added node is a copy of the body that differs in its name and blend, so a difference between
// the two passes comes from the blend alone. The normal pass draws both nodes; the flash pass
// skips the additive one.
TEST(EnemyDraw, TheFlatColourPassDrawsOnlyNormallyBlendedNodesInItsColour) {
    tools::models::ModelDesc desc = fixtures::EnemyModel();
    tools::models::NodeDesc glow = desc.nodes[fixtures::kBodyNode];
    glow.name = "glow";
    glow.blend = 1;  // additive: left out of the flash
    desc.nodes.push_back(glow);
    // The tree has to be linked again after a node is added by hand, and before the model is
    // loaded from the description.
    tools::models::LinkTree(desc);
    auto data = fixtures::models::LoadModel(desc);
    ASSERT_TRUE(data);
    fixtures::models::FakeTextures textures;
    fixtures::models::TableTextureAccessor accessor;
    accessor.table["enemy.png"] = textures.Make(64.0f, 64.0f);
    qor::sa::SAModel model;
    ASSERT_TRUE(model.SetData(&accessor, data));
    // A step of 0 places the nodes without advancing the animation, so both passes draw the same
    // pose.
    model.UpdateAnimation(0.0f, nullptr, nullptr);

    fixtures::models::RecordingSink normal(&textures), flash(&textures);
    model.Draw(&normal, nullptr);
    game::EnemySADrawCallback callback(0x80FFFFFFu);
    model.Draw(&flash, &callback);
    // The counts are asserted and not just expected, since the lines below read the first call of
    // each list.
    ASSERT_EQ(normal.calls.size(), 2u);
    ASSERT_EQ(flash.calls.size(), 1u);
    EXPECT_EQ(flash.calls[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(flash.calls[0].blend, game::EnemySADrawCallback::kFlatColourBlend);
    // The same position and scale make the flash cover the body exactly.
    EXPECT_EQ(flash.calls[0].position.x, normal.calls[0].position.x);
    EXPECT_EQ(flash.calls[0].scale.x, normal.calls[0].scale.x);
}

}  // namespace
