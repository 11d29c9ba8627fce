// Effects: a request plays motion 0 of a loaded effect model a number of
// times where it was asked for, then the effect removes itself; requests for
// what is not there, and effects that could never end, end at once.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "engine/models/sa_model.h"
#include "game/effect/effect_manager_task.h"
#include "game/effect/sa_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/stage_data.h"
#include "tests/fixtures/stage_enemies.h"
#include "tests/game/stage_rig.h"

namespace {

using game::EffectManagerTask;
using game::SATask;
using game::Vector2;
using stage_rig::StageRig;

// Motion 0 of `length` frames moves the root along x.
std::string EffectModel(int length) {
    return "node root\nnode spark parent=root\nmotion burst length=" + std::to_string(length) +
           " mode=once\ntrack spark\nkey x 0 linear 0\nkey x " + std::to_string(length - 1) + " linear 8\n";
}

class Effects : public ::testing::Test {
protected:
    explicit Effects(bool withServices = true) : rig_(withServices) {}
    void SetUp() override {
        rig_.AddStageSource("[timeline]\nset 0\n Nop\n");
        rig_.AddModelText("eff003.sab", EffectModel(10));
        rig_.AddModelText("eff004.sab", "node root\n");  // no motion at all
        rig_.AddModelText("eff4.sab", EffectModel(10));  // not an effect's name
        rig_.Start();
        manager_ = rig_.Stage()->GetEffectManager();
        ASSERT_NE(manager_, nullptr);
    }
    // Creates one effect and returns it (null when none was made).
    std::shared_ptr<SATask> Create(int32_t index, int32_t repeats, Vector2 position = {0, 320},
                                   Vector2 scale = {1, 1}) {
        const int before = manager_->GetChildCount();
        EffectManagerTask::CreateEffect(scale, index, manager_, EffectManagerTask::kTimelineEffectKey, repeats,
                                        position, 0.0f);
        if (manager_->GetChildCount() == before) return nullptr;
        return std::static_pointer_cast<SATask>(manager_->GetChildren().back());
    }
    // Updates until the effect marks itself dead; the number of updates.
    int UpdatesUntilDead(const std::shared_ptr<SATask>& effect, int bound = 1000) {
        for (int n = 1; n <= bound; ++n) {
            rig_.Step(1);
            if (effect->IsDead()) return n;
        }
        return -1;
    }

    StageRig rig_;
    EffectManagerTask* manager_ = nullptr;
};

TEST_F(Effects, OnlyLoadedSlotsInsideTheLibraryPlay) {
    EXPECT_TRUE(manager_->GetSlot(3));
    EXPECT_FALSE(manager_->GetSlot(5)) << "not in the content";
    EXPECT_FALSE(manager_->GetSlot(-1));
    EXPECT_FALSE(manager_->GetSlot(128));
    for (int32_t index : {-1, 128, 5, 1000}) EXPECT_EQ(Create(index, 1), nullptr) << index;
    EXPECT_NE(Create(3, 1), nullptr);
    EffectManagerTask::CreateEffect({1, 1}, 3, nullptr, 266, 1, {0, 0}, 0.0f);  // no manager: nothing
    EXPECT_EQ(manager_->GetChildCount(), 1);
}

TEST_F(Effects, AnEffectPlaysItsRepeatsAndEnds) {
    struct Case {
        int32_t repeats;
        int updates;
    } cases[] = {{1, 12}, {3, 32}, {2, 22}, {0, 1}, {-4, 1}};
    for (const Case& c : cases) {
        auto effect = Create(3, c.repeats);
        ASSERT_TRUE(effect);
        EXPECT_EQ(UpdatesUntilDead(effect), c.updates) << c.repeats << " repeats";
        if (c.repeats > 0) {
            EXPECT_FALSE(effect->GetModel()->IsVisible()) << "the last update hides it";
            EXPECT_EQ(effect->GetMotionLength(), 10);
        } else {
            EXPECT_EQ(effect->GetMotionLength(), -1);
            EXPECT_EQ(effect->GetModel()->GetInstance()->GetNodeState(0)->x, 0.0f) << "no pose was evaluated";
        }
        rig_.Step(1);
        EXPECT_EQ(manager_->GetChildCount(), 0) << "unlinked by the next walk";
    }
}

TEST_F(Effects, TheFirstTwoUpdatesShowFrameZeroThenTheMotionPlays) {
    auto effect = Create(3, 1);
    rig_.Step(1);
    EXPECT_EQ(effect->GetTime(), -1.0f);
    const float expected[] = {0, 1, 2, 9, 0};
    const int steps[] = {1, 1, 1, 7, 1};
    for (int i = 0; i < 5; ++i) {
        rig_.Step(steps[i]);
        EXPECT_EQ(effect->GetTime(), expected[i]) << i;
    }
}

TEST_F(Effects, AModelWithoutAMotionZeroEndsAtOnce) {
    // It would never learn a length to end by, and every PlayEffect of it
    // would pile up another task.
    auto effect = Create(4, 3);
    ASSERT_TRUE(effect);
    EXPECT_EQ(UpdatesUntilDead(effect), 1);
}

// Where an effect's model lands once evaluated: its root on the screen
// picture and its scale, for both callers. What each asks for (draw key,
// repeats) is in the stage requests' table.
TEST(EffectLanding, TheOriginLandsOnThePlayfieldPosition) {
    StageRig rig(true);
    rig.AddStageSource(
        "[enemies]\ne hp=100 model=\"enemy.sab\"\n[spawns]\ns type=e main=m death=m\n"
        "[code]\nm: Wait 1000\n End\n[timeline]\nset 0\n  PlayEffect 3 2\n");
    rig.AddModel("enemy.sab", fixtures::EnemyModel());
    rig.AddModelText("eff003.sab", EffectModel(10));
    game::StageTask* stage = rig.Start();
    EffectManagerTask* manager = stage->GetEffectManager();
    ASSERT_TRUE(manager && stage->GetEnemyManagerTask());
    // The enemy's body node sits on its root at (0, 320); the script's
    // offset (10, 20) is turned to (10, -20).
    const int32_t index =
        stage->GetEnemyManagerTask()->CreateEnemy(stage->GetStageData()->GetSpawnRecord(0), {0.0f, 320.0f}, 0);
    auto enemy = stage->GetEnemyManagerTask()->GetEnemy(index);
    ASSERT_TRUE(enemy);
    enemy->PlayEffectAtNode(10.0f, 20.0f, fixtures::kBodyNode, 3, 2.0f);
    rig.Step(1);  // the timeline's PlayEffect, and a first update for both
    ASSERT_EQ(manager->GetChildCount(), 2);
    const struct {
        const char* what;
        float screenX, screenY, scale;
    } cases[] = {
        {"the enemy's, at (10, 300)", 250.0f, 340.0f, 2.0f},
        {"the timeline's, at the playfield's centre (0, 320)", 240.0f, 320.0f, 1.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        auto effect = std::static_pointer_cast<SATask>(manager->GetChildren()[i]);
        ASSERT_TRUE(effect->GetModel());
        const qor::sa::SANodeState* root = effect->GetModel()->GetInstance()->GetNodeState(0);
        EXPECT_EQ(root->x, cases[i].screenX);
        EXPECT_EQ(-root->y, cases[i].screenY) << "the model space draws a node at (x, -y)";
        EXPECT_EQ(root->scaleX, cases[i].scale);
        EXPECT_EQ(root->scaleY, cases[i].scale);
        EXPECT_EQ(effect->GetTransform().angle, 0u);
    }
}

class EffectsWithoutTextures : public Effects {
protected:
    EffectsWithoutTextures() : Effects(false) {}
};

TEST_F(EffectsWithoutTextures, AnApplicationWithoutTheTextureAccessorLoadsNoLibrary) {
    EXPECT_FALSE(manager_->GetSlot(3));
    EXPECT_EQ(Create(3, 1), nullptr);
    // An effect whose model could not be built is not played through it.
    auto effect = manager_->MakeEffectTask(
        new SATask(&rig_.App(), nullptr, EffectManagerTask::kEnemyEffectKey, 2, qor::sa::SATransform{}));
    EXPECT_EQ(effect->GetModel(), nullptr);
    EXPECT_EQ(UpdatesUntilDead(effect), 1);
}

}  // namespace
