// The EX shot's flight, its hit and hit shape, and the launch flash that
// must leave the tree after one play whatever its motion is like.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "debug/hit_shape_overlay.h"
#include "engine/models/sa_model_data.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/player/player_ex_shot_task.h"
#include "game/player/player_task.h"
#include "game/stage_data.h"
#include "tests/fixtures/sab_fixture.h"
#include "tests/frontend/sound_log.h"
#include "tests/game/stage_rig.h"
#include "tools/models/model_text.h"

namespace {

using game::PlayerEffectTask;
using game::PlayerExShotTask;

// A started stage with idle enemies and a counter on the shot's hit sound.
class ShotRig {
public:
    // The stage is started and stepped once before the shot is built, because the shot's
    // constructor takes the stage pointer that Start returns. The shot is then held here and the
    // tests call its Update themselves, passing the ship's position, so each test decides exactly
    // how many frames the flight has had.
    ShotRig() : rig_(true) {
        rig_.AddStageSource(stage_rig::kIdleEnemySource);
        stage_ = rig_.Start();
        rig_.Step();
        hitSound_ =
            frontend_fixtures::CountingEffect::Register(rig_.App().GetSoundManager(), PlayerExShotTask::kSoundHit);
        shot_ = std::make_shared<PlayerExShotTask>(&rig_.App(), stage_, 0);
        shot_->Start();
    }
    // Goes through the manager with the stage's first spawn record, so a hit test gets an enemy
    // made from the stage's own data.
    std::shared_ptr<game::EnemyTask> Spawn() {
        auto* enemies = stage_->GetEnemyManagerTask();
        return enemies->GetEnemy(enemies->CreateEnemy(stage_->GetStageData()->GetSpawnRecord(0), {0.0f, 300.0f}, 0));
    }
    // With `length` >= 0 motion 0's length is patched to it in the bytes.
    static std::shared_ptr<qor::sa::SAModelData> Model(const std::string& text, int64_t length = -1) {
        tools::models::ModelDesc model;
        std::string error;
        EXPECT_TRUE(tools::models::ParseModelText(text, &model, &error)) << error;
        // Zero is a real length to patch in, which is why "leave it alone" is -1 and the test is
        // >= 0. The check also keeps a negative value away from the unsigned cast.
        if (length >= 0) return fixtures::models::LoadModelWithMotionLength(model, 0, static_cast<uint32_t>(length));
        return fixtures::models::LoadModel(model);
    }

    void Step(int frames) { rig_.Step(frames); }
    PlayerExShotTask& Shot() { return *shot_; }
    game::StageTask& Stage() { return *stage_; }
    AppGame& App() { return rig_.App(); }
    // A counter that failed to register reads as -1, so a test that expects 0 plays fails instead
    // of passing on a missing counter.
    int HitPlays() const { return hitSound_ ? hitSound_->plays : -1; }

private:
    // Declared first so that it is destroyed last: the shot holds pointers to this rig's app and
    // stage.
    stage_rig::StageRig rig_;
    game::StageTask* stage_ = nullptr;
    std::shared_ptr<frontend_fixtures::CountingEffect> hitSound_;
    std::shared_ptr<PlayerExShotTask> shot_;
};

// The launching update puts the shot 37 above the ship, 100 to 137. From then on update n adds n +
// 4: 6 gives 143, 7 gives 150, and the steps 6 to 14 add 90 to reach 227 on update 10. Update 28
// ends at 650, still flying; the next step of 33 reaches 683 and ends the flight.
TEST(ExShot, ClimbsAPixelFasterEachUpdateUntilTheTop) {
    ShotRig rig;
    rig.Shot().Update({50.0f, 100.0f});
    EXPECT_FALSE(rig.Shot().IsActive()) << "no launch without a request";
    rig.Shot().RequestFire();
    // clang-format off
    const struct {
        int update;
        float y;
        bool active;
    } rows[] = {
        {1, 137.0f, true}, {2, 143.0f, true}, {3, 150.0f, true}, {10, 227.0f, true},
        {28, 650.0f, true}, {29, 683.0f, false}, {30, 683.0f, false},
    };
    // clang-format on
    int update = 0;
    // The count of updates carries over from row to row, so the rows must stay in ascending order.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.update);
        // The ship moves on; the shot keeps the x it was launched at.
        for (; update < r.update; ++update) rig.Shot().Update({static_cast<float>(update), 100.0f});
        // Row 30 repeats the 683 of row 29: an ended shot stays where it stopped and does not
        // launch again without a request.
        EXPECT_EQ(rig.Shot().IsActive(), r.active);
        EXPECT_EQ(rig.Shot().GetPosition().y, r.y);
        EXPECT_EQ(rig.Shot().GetPosition().x, 0.0f);
        if (r.active) {
            // The launching update is frame 0, so the frame runs one behind the update count.
            EXPECT_EQ(rig.Shot().GetFrame(), r.update - 1);
            const game::HitCircle& c = rig.Shot().GetCircle();
            EXPECT_EQ(c.colour, PlayerExShotTask::kCircleColour);
            EXPECT_EQ(c.x, 0.0f);
            EXPECT_EQ(c.y, r.y) << "the circle is refreshed every frame";
            EXPECT_EQ(c.radius, 16.0f);
        }
    }
}

TEST(ExShot, ARequestWhileFlyingIsDroppedAndANewOneRelaunches) {
    ShotRig rig;
    rig.Shot().RequestFire();
    rig.Shot().Update({0.0f, 100.0f});
    rig.Shot().RequestFire();
    // The ship has moved to y 300, so a relaunch would show as 337 and not as the next climb to
    // 143.
    rig.Shot().Update({0.0f, 300.0f});
    EXPECT_EQ(rig.Shot().GetPosition().y, 143.0f) << "the flight goes on";
    rig.Shot().Update({0.0f, 300.0f});
    EXPECT_EQ(rig.Shot().GetPosition().y, 150.0f) << "the request was not kept for later";
    // The hit ends the flight, which makes the shot accept the next request.
    EXPECT_TRUE(rig.Shot().OnEnemyHit(rig.Spawn().get()));
    rig.Shot().RequestFire();
    rig.Shot().Update({-20.0f, 200.0f});
    EXPECT_TRUE(rig.Shot().IsActive());
    EXPECT_EQ(rig.Shot().GetPosition().x, -20.0f);
    // The new launch starts from the ship's current place, 200 + 37, with nothing carried over
    // from the old height.
    EXPECT_EQ(rig.Shot().GetPosition().y, 237.0f);
}

TEST(ExShot, AHitStopsItWithItsSoundAndNoEnemyIsNoHit) {
    const struct {
        const char* what;
        bool withEnemy;
        bool hit;
    } cases[] = {{"an enemy", true, true}, {"no enemy", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShotRig rig;
        // Spawned in both cases, so the pointer handed to OnEnemyHit is the only difference
        // between them.
        auto enemy = rig.Spawn();
        rig.Shot().RequestFire();
        rig.Shot().Update({0.0f, 100.0f});
        EXPECT_EQ(rig.Shot().OnEnemyHit(c.withEnemy ? enemy.get() : nullptr), c.hit);
        EXPECT_EQ(rig.Shot().IsActive(), !c.hit);
        EXPECT_EQ(rig.HitPlays(), c.hit ? 1 : 0);
        debug::HitShapeOverlay overlay(nullptr);
        rig.Shot().PushHitShape(overlay);
        EXPECT_EQ(overlay.GetCircles().size(), c.hit ? 0u : 1u) << "the circle shows only while it flies";
    }
}

TEST(ExShot, TheHashFollowsTheFlight) {
    ShotRig a, b;
    auto hash = [](const PlayerExShotTask& s) {
        game::StateHasher h;
        s.HashState(h);
        return h.Value();
    };
    // Two separate rigs must agree, so the hash cannot depend on addresses or on anything else
    // that differs per instance.
    EXPECT_EQ(hash(a.Shot()), hash(b.Shot()));
    a.Shot().RequestFire();
    b.Shot().RequestFire();
    a.Shot().Update({0.0f, 100.0f});
    b.Shot().Update({1.0f, 100.0f});
    EXPECT_NE(hash(a.Shot()), hash(b.Shot())) << "x";
    // Without this hit the request below would be dropped, and b would fly on at x 1.
    b.Shot().OnEnemyHit(b.Spawn().get());
    b.Shot().RequestFire();
    b.Shot().Update({0.0f, 100.0f});
    // A relaunched shot hashes like one on its first flight, so no trace of the earlier flight may
    // enter the hash.
    EXPECT_EQ(hash(a.Shot()), hash(b.Shot()));
    // Now b is on frame 1 at y 143 while a is still on frame 0 at 137, with the same x.
    b.Shot().Update({0.0f, 100.0f});
    EXPECT_NE(hash(a.Shot()), hash(b.Shot())) << "frame and y";
}

// A flash of one child whose motion 0 is `motion` (empty: no motion).
std::string FlashModel(const std::string& motion) { return "node root\nnode flash parent=root\n" + motion; }
// The last key is on frame 4 because a length of 5 covers frames 0 to 4.
constexpr const char* kOnce5 = "motion m length=5 mode=once\ntrack flash\nkey x 0 linear 0\nkey x 4 linear 8\n";

// A flash with a motion dies on the update after its length, 5 giving 6 and 1 giving 2, whether it
// loops or has no tracks. With nothing to play it dies on its first update.
TEST(ExShotFlash, LeavesAfterOnePlayOrAtOnceWhenItCannotFinish) {
    const struct {
        const char* what;
        std::string model;      // empty: no model data at all
        int64_t patchedLength;  // -1: as written
        int diesOnUpdate;
    } cases[] = {
        {"played once over 5 frames", FlashModel(kOnce5), -1, 6},
        {"played once over 1 frame", FlashModel("motion m length=1 mode=once\ntrack flash\nkey x 0 step 0\n"), -1, 2},
        {"looping over 5 frames", FlashModel("motion m length=5 mode=loop\ntrack flash\nkey x 0 step 0\n"), -1, 6},
        {"a motion without tracks", FlashModel("motion m length=5 mode=once\n"), -1, 6},
        {"a motion of no frames", FlashModel(kOnce5), 0, 1},
        {"no motion", FlashModel(""), -1, 1},
        {"no model data", "", -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShotRig rig;
        auto data = c.model.empty() ? nullptr : rig.Model(c.model, c.patchedLength);
        // A model that failed to load would be null too and would pass for the "no model data"
        // case, so the test stops here.
        ASSERT_TRUE(c.model.empty() || data);
        auto flash = std::make_shared<PlayerEffectTask>(&rig.App(), rig.Stage().GetPlayerTask(), data);
        flash->Start();
        int diedOn = 0;
        // The cap ends the loop for a flash that never dies; diedOn then stays 0, which no row
        // expects.
        for (int update = 1; update <= 40 && !diedOn; ++update) {
            flash->Update(nullptr);
            flash->Draw(nullptr, PlayerEffectTask::kDrawKey);
            if (flash->IsDead()) diedOn = update;
        }
        EXPECT_EQ(diedOn, c.diesOnUpdate);
    }
}

TEST(ExShotFlash, AFlashInTheTreeLeavesIt) {
    ShotRig rig;
    game::PlayerTask* player = rig.Stage().GetPlayerTask();
    ASSERT_TRUE(player);
    // Compared against a starting count, since the player may have children of its own.
    const int before = player->GetChildCount();
    player->AddChild(new PlayerEffectTask(
        &rig.App(), player, rig.Model(FlashModel("motion m length=3 mode=loop\ntrack flash\nkey x 0 step 0\n"))));
    EXPECT_EQ(player->GetChildCount(), before + 1);
    // Here the stage's own stepping must update and remove the flash; ten steps leave ample room
    // beyond its three frames.
    rig.Step(10);
    EXPECT_EQ(player->GetChildCount(), before) << "a looping flash is gone after its length";
}

}  // namespace
