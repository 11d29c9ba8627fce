// The stage's tasks: built in their update order with weak links to them,
// and the per-frame state hash that replays are checked by.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/background/bg_task.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/effect/effect_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/gem/gem_manager_task.h"
#include "game/item/item_task.h"
#include "game/player/player_task.h"
#include "game/timeline/enemy_group_task.h"
#include "game/timeline/enemy_set_task.h"
#include "game/timeline/stage_player_task.h"
#include "tests/game/stage_rig.h"

namespace {

using stage_rig::StageRig;

TEST(StageBuild, TasksComeInTheirUpdateOrderAndTheLinksFindThem) {
    StageRig rig;
    rig.AddStageSource("[timeline]\nset 0\n Nop\n");
    game::StageTask* stage = rig.Start();
    std::vector<std::string> names;
    for (const auto& child : stage->GetChildren()) names.push_back(child->GetName());
    // The order is part of what is checked: moving a task in the stage's build changes when it
    // updates within a frame. The index comparisons below rely on this list too.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "BGTask", "StagePlayerTask", "EnemySetManagerTask", "EnemyGroupManagerTask",
                         "EnemyManagerTask", "BulletManagerTask", "GemManagerTask", "ItemManagerTask", "PlayerTask",
                         "CollisionManagerTask", "EffectManagerTask", "ForceDropManagerTask", "ConsoleTask"}));
    auto children = stage->GetChildren();
    EXPECT_EQ(stage->GetBGTask().get(), children[0].get());
    EXPECT_EQ(stage->GetStagePlayerTask().get(), children[1].get());
    EXPECT_EQ(stage->GetEnemySetManager().get(), children[2].get());
    EXPECT_EQ(stage->GetEnemyGroupManager().get(), children[3].get());
    EXPECT_EQ(stage->GetEnemyManagerTask(), children[4].get());
    EXPECT_EQ(stage->GetBulletManager(), children[5].get());
    EXPECT_EQ(stage->GetGemManager(), children[6].get());
    EXPECT_EQ(stage->GetItemManager(), children[7].get());
    // The cast brings the player's pointer to the base type the children are held by, so that the
    // same object compares equal even if its base part sits at another address.
    EXPECT_EQ(static_cast<qor::GameTask*>(stage->GetPlayerTask()), children[8].get());
    // Index 9, the collision manager, is passed over, so this goes from 8 to 10.
    EXPECT_EQ(stage->GetEffectManager(), children[10].get());
    EXPECT_EQ(stage->GetForceDropManager().get(), children[11].get());

    // Links do not keep a task: once it is gone they find nothing.
    children.clear();
    // The local children list had to be cleared first: its pointers would keep the tasks alive
    // past this call, and the links would still find them.
    stage->RemoveAllChildren();
    EXPECT_EQ(stage->GetEnemyManagerTask(), nullptr);
    EXPECT_EQ(stage->GetBulletManager(), nullptr);
    EXPECT_EQ(stage->GetPlayerTask(), nullptr);
    EXPECT_EQ(stage->GetGemManager(), nullptr);
    EXPECT_EQ(stage->GetEffectManager(), nullptr);
    EXPECT_EQ(stage->GetItemManager(), nullptr);
    EXPECT_FALSE(stage->GetBGTask());
}

TEST(StageBuild, TheBulletsOnTheFieldCountForTheForcedSlowdown) {
    StageRig rig;
    rig.AddStageSource("[timeline]\nset 0\n Nop\n");
    game::StageTask* stage = rig.Start();
    game::BulletManagerTask* bullets = stage->GetBulletManager();
    ASSERT_TRUE(bullets);
    EXPECT_EQ(bullets->GetPoolSize(), 1024) << "PARAM_MAX_BULLET_COUNT";
    for (int i = 0; i < 3; ++i) bullets->Spawn({0, 0, 0.0f, 0.0f}, 0, {0.0f, 300.0f});
    // No gem was spawned and no frame has run since the spawns, so the combined count is the three
    // bullets alone.
    EXPECT_EQ(stage->GetActiveBulletAndGemCount(), 3);
}

TEST(StageBuild, AStageWhoseFileIsMissingBuildsNothing) {
    StageRig rig;  // a content manager without the file
    // Start still returns a stage when the file is missing, so code using it has to expect null
    // links.
    game::StageTask* stage = rig.Start();
    EXPECT_TRUE(stage->IsStageFileMissing());
    EXPECT_EQ(stage->GetChildCount(), 0);
    EXPECT_EQ(stage->GetEnemyManagerTask(), nullptr);
    EXPECT_EQ(stage->GetBulletManager(), nullptr);
}

// The members spawn s, which comes from the idle enemy source put in front. StartCountedGroup and
// WaitKills share the counter 3, which a case further down raises while the wait is running.
const std::string kWaves = std::string(stage_rig::kIdleEnemySource) + R"([groups]
group pair
  member frame=0 spawn=s x=-20 y=700
  member frame=5 spawn=s x=20 y=700
[timeline]
set 2
  StartCountedGroup pair 3
  WaitKills 3 40
  StartGroup pair
set 100
  Nop
)";

// Builds a new rig on each call, so two calls share no state. Entry i is the hash after i + 1
// steps.
std::vector<uint64_t> Hashes(const std::string& source, int frames) {
    StageRig rig;
    rig.AddStageSource(source);
    rig.Start();
    std::vector<uint64_t> hashes;
    for (int i = 0; i < frames; ++i) {
        rig.Step(1);
        hashes.push_back(rig.Hash());
    }
    return hashes;
}

TEST(StageHash, TheSameStageGivesTheSameHashesFrameByFrame) {
    const auto a = Hashes(kWaves, 3000);
    const auto b = Hashes(kWaves, 3000);
    EXPECT_EQ(a, b);
    // Neighbours must differ as well, or a hash that never changed would pass the comparison
    // above.
    for (size_t i = 1; i < a.size(); ++i) ASSERT_NE(a[i], a[i - 1]) << "the frame counts in, frame " << i;
}

TEST(StageHash, OneChangedFieldChangesTheHash) {
    // Two rigs in step; each case changes one thing in the second one only.
    // clang-format off
    struct Case {
        const char* what;
        std::function<void(game::StageTask*)> change;
    } cases[] = {
        {"a kill counter", [](game::StageTask* s) { s->GetEnemyGroupManager()->CountKill(200); }},
        {"a kill counted in a running wait", [](game::StageTask* s) { s->GetEnemyGroupManager()->CountKill(3); }},
        {"another set", [](game::StageTask* s) { s->GetStagePlayerTask()->StartEnemySet(s->GetEnemySetManager().get(), 0); }},
        {"another group", [](game::StageTask* s) { game::EnemySetTask::SpawnGroup(s->GetEnemyGroupManager().get(), 0); }},
        {"another enemy",
         [](game::StageTask* s) {
             s->GetEnemyManagerTask()->CreateEnemy(s->GetStageData()->GetSpawnRecord(0), {0, 0}, 0);
         }},
        {"a bullet", [](game::StageTask* s) { s->GetBulletManager()->Spawn({3, 0, 1.0f, 0.0f}, 0, {0, 300}); }},
        {"the bullet cancel", [](game::StageTask* s) { s->GetBulletManager()->ExtendCancel(5); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        // New rigs for each case, so one case's change can't carry over into the next.
        StageRig a, b;
        a.AddStageSource(kWaves);
        b.AddStageSource(kWaves);
        a.Start();
        b.Start();
        // Four steps bring the timeline into its WaitKills, which the case of a kill counted in a
        // running wait needs.
        a.Step(4);
        b.Step(4);
        // Without equal hashes here, the difference checked below could come from something other
        // than the change.
        ASSERT_EQ(a.Hash(), b.Hash());
        // No step follows the change, so the hash has to take in the changed state itself and not
        // some later effect of it.
        c.change(b.Stage());
        EXPECT_NE(a.Hash(), b.Hash()) << c.what;
    }
}

TEST(StageHash, TheScrollIsPartOfTheHash) {
    // Two maps scrolling at different speeds over a stage without enemies.
    auto run = [](float speed) {
        StageRig rig(true);
        rig.AddStageSource("[timeline]\nset 0\n  Nop\n");
        // The y track runs in a straight line from 0 at frame 0 to -99 x speed at frame 99, which
        // is -speed a frame: speed 1 ends at -99 and speed 2 at -198. Ten steps are enough to set
        // the two scrolls apart.
        rig.AddModelText("map01.sab",
                         "node root\nmotion PATH_00 length=100 mode=once\ntrack root\n"
                         "key y 0 linear 0\nkey y 99 linear " +
                             std::to_string(-99 * speed) + "\n");
        rig.Start();
        rig.Step(10);
        return rig.Hash();
    };
    // Two runs at one speed must agree first, so that the difference below can be put down to the
    // speed.
    EXPECT_EQ(run(1), run(1));
    EXPECT_NE(run(1), run(2));
}

}  // namespace
