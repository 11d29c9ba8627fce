// The contacts of a frame: the ship's shots on enemies, the ship's body on
// enemies and bullets, the ground circle on ground sensors.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/bullet/bullet_manager_task.h"
#include "game/collision/collision_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/game_context.h"
#include "game/player/player_shot_manager_task.h"
#include "game/player/player_task.h"
#include "game/player_context.h"
#include "tests/fixtures/stage_enemies.h"

namespace {

using fixtures::EnemyStage;

// One enemy type (`type`: the keys after the name) that idles.
std::string Source(const std::string& type) {
    return "[enemies]\ne " + type +
           "\n[spawns]\ns type=e main=main death=death\n[code]\nmain: Wait 10000\n End\ndeath: End\n"
           "[timeline]\nset 1000000\n  Nop\n";
}

// The stage's collision manager; the test ends when there is none.
game::CollisionManagerTask* Collision(EnemyStage& stage) {
    for (const auto& child : stage.Stage().GetChildren())
        if (auto* c = dynamic_cast<game::CollisionManagerTask*>(child.get())) return c;
    return nullptr;
}

struct Rig {
    explicit Rig(const std::string& type) : stage(Source(type)) {
        player = stage.Stage().GetPlayerTask();
        context = stage.Stage().GetGameContext()->GetPlayerContext();
        context->score = 0;
        context->lives = 3;
        context->scoreDoubling = false;
    }
    // A volley of the S-SHOT from a ship 34 below `y`: its two straight
    // shots land at (x - 14, y) and (x + 14, y), the angled ones far aside.
    // Volleys go on even frames only: a second Fire when the first was odd.
    void Volley(float x, float y) {
        game::PlayerShotManagerTask* shots = player->GetShotManager();
        for (int i = 0; i < 2 && shots->GetActive().Empty(); ++i) shots->Fire(false, true, {x, y - 34.0f}, true);
    }

    EnemyStage stage;
    game::PlayerTask* player = nullptr;
    game::PlayerContext* context = nullptr;
};

TEST(CollideShots, EveryShotScoresUntilTheKillAndArmourSwallowsFirst) {
    const struct {
        const char* what;
        const char* type;
        uint64_t score;
        int32_t hp;
        size_t shotsLeft;
    } cases[] = {
        {"two shots on one enemy both score", "hp=100 model=\"enemy.sab\" shape=1,1,12", 20, 78, 2},
        {"the second passes after the kill", "hp=11 model=\"enemy.sab\" shape=1,1,12", 10, 0, 3},
        {"armour first swallows the shot", "hp=100 model=\"enemy.sab\" shape=1,3,12 shape=1,1,12", 0, 100, 2},
        {"a ground sensor is shot like a body", "hp=100 model=\"enemy.sab\" shape=1,2,12", 20, 78, 2},
        {"a shot touching nothing flies on", "hp=100 model=\"enemy.sab\" shape=1,1,1", 0, 100, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.type);
        game::CollisionManagerTask* collision = Collision(rig.stage);
        ASSERT_TRUE(collision && rig.player);
        auto e = rig.stage.Spawn(0, {0.0f, 300.0f});
        rig.stage.Frame();
        rig.Volley(0.0f, 300.0f);
        ASSERT_EQ(rig.player->GetShotManager()->GetActive().Size(), 4u);
        collision->CollideEnemies();
        EXPECT_EQ(rig.context->score, c.score);
        EXPECT_EQ(e->GetHitPoints(), c.hp);
        EXPECT_EQ(rig.player->GetShotManager()->GetActive().Size(), c.shotsLeft);
        EXPECT_EQ(rig.player->GetShotManager()->GetActive().Size() + rig.player->GetShotManager()->GetFreeList().Size(),
                  256u);
    }
}

TEST(CollideShots, AboveTheScreenAShotScoresButDoesNoDamage) {
    Rig rig("hp=100 model=\"enemy.sab\" shape=1,1,12");
    game::CollisionManagerTask* collision = Collision(rig.stage);
    ASSERT_TRUE(collision && rig.player);
    auto e = rig.stage.Spawn(0, {0.0f, 650.0f});
    rig.stage.Frame();
    rig.Volley(0.0f, e->GetHitCircle(0)->y);
    collision->CollideEnemies();
    EXPECT_EQ(rig.context->score, 20u);
    EXPECT_EQ(e->GetHitPoints(), 100);
}

TEST(CollideBody, BodyAndArmourHurtWhileTheEnemyHurtsAndADyingShipIsLeftAlone) {
    const struct {
        const char* what;
        const char* type;
        bool playerCollision;
        bool dyingFirst;
        bool hit;
    } cases[] = {
        {"a body", "hp=100 model=\"enemy.sab\" shape=1,1,12", true, false, true},
        {"armour", "hp=100 model=\"enemy.sab\" shape=1,3,12", true, false, true},
        {"a ground sensor", "hp=100 model=\"enemy.sab\" shape=1,2,12", true, false, false},
        {"a body that does not hurt", "hp=100 model=\"enemy.sab\" shape=1,1,12", false, false, false},
        {"a dying ship", "hp=100 model=\"enemy.sab\" shape=1,1,12", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.type);
        game::CollisionManagerTask* collision = Collision(rig.stage);
        ASSERT_TRUE(collision && rig.player);
        auto e = rig.stage.Spawn(0, {0.0f, 300.0f});
        rig.stage.Frame();
        e->SetPlayerCollision(c.playerCollision);
        rig.player->SetPosition(e->GetHitCircle(0)->x, e->GetHitCircle(0)->y);
        rig.player->SetInvincibleFrames(0);
        rig.player->Update(nullptr);
        if (c.dyingFirst) rig.player->Hit();
        const int32_t frames = rig.player->GetFramesInState();
        collision->CollideEnemies();
        EXPECT_EQ(rig.player->IsDying() && (!c.dyingFirst), c.hit);
        if (c.dyingFirst) {
            EXPECT_EQ(rig.player->GetFramesInState(), frames) << "not hit again";
        }
        EXPECT_EQ(e->GetHitPoints(), 100) << "a body hit costs the enemy nothing";
    }
}

TEST(CollideGround, TheGroundCircleSilencesSensorsOfKindZeroTypesOnly) {
    const struct {
        const char* what;
        const char* type;
        bool silenced;
    } cases[] = {
        {"a ground sensor", "hp=100 model=\"enemy.sab\" shape=1,2,12", true},
        {"armour and sensor", "hp=100 model=\"enemy.sab\" shape=1,4,12", true},
        {"a body", "hp=100 model=\"enemy.sab\" shape=1,1,12", false},
        {"a sensor of another kind of type", "kind=3 hp=100 model=\"enemy.sab\" shape=1,2,12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.type);
        game::CollisionManagerTask* collision = Collision(rig.stage);
        ASSERT_TRUE(collision && rig.player);
        auto e = rig.stage.Spawn(0, {0.0f, 300.0f});
        rig.stage.Frame();
        e->SetPlayerCollision(false);
        // Within the ground circle's 128, outside the body's reach.
        rig.player->SetPosition(0.0f, 200.0f);
        rig.player->Update(nullptr);
        ASSERT_TRUE(e->GetFlags() & game::EnemyTask::kFlagHasRun);
        collision->CollideEnemies();
        EXPECT_EQ((e->GetFlags() & game::EnemyTask::kFlagHasRun) == 0, c.silenced);
    }
}

TEST(CollideBullets, TheBarrierErasesEveryBulletInsideAndTheShipDiesOnce) {
    for (bool invincible : {true, false}) {
        SCOPED_TRACE(invincible ? "invincible: the barrier" : "hittable: the tiny circle");
        Rig rig("hp=100");
        game::CollisionManagerTask* collision = Collision(rig.stage);
        ASSERT_TRUE(collision && rig.player);
        game::BulletManagerTask& bullets = rig.stage.Bullets();
        rig.player->SetPosition(0.0f, 200.0f);
        rig.player->SetInvincibleFrames(invincible ? 100 : 0);
        rig.player->Update(nullptr);
        // Type 0 bullets (radius 6): on the ship, 20 off, 37 off (out of
        // the barrier's 32 + 6 ... just in at 37.9, out at 38.1).
        for (float dx : {0.0f, 0.0f, 20.0f, 37.9f, 38.1f}) bullets.Spawn({0, 0, 0.0f, 0.0f}, 0, {dx, 200.0f});
        // One vanishing bullet on the ship: it hits too.
        bullets.Spawn({0, 0, 0.0f, 0.0f}, 0, {1.0f, 200.0f});
        bullets.GetList(0).Back().type = game::BulletManagerTask::kVanishLow;
        collision->CollideBullets();
        EXPECT_EQ(bullets.GetList(0).Size(), invincible ? 1u : 3u);
        EXPECT_EQ(rig.player->IsDying(), !invincible);
        EXPECT_EQ(bullets.GetActiveCount(), static_cast<int32_t>(bullets.GetList(0).Size()));
    }
}

}  // namespace
