// The contacts of a frame: the ship's shots on enemies, the ship's body on
// enemies and bullets, the ground circle on ground sensors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/bullet/bullet_manager_task.h"
#include "game/collision/collision_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/game_context.h"
#include "game/gem/gem_manager_task.h"
#include "game/player/air_circle_task.h"
#include "game/player/player_shot_manager_task.h"
#include "game/player/player_task.h"
#include "game/player_context.h"
#include "tests/fixtures/stage_enemies.h"
#include "tests/frontend/sound_log.h"
#include "tests/game/stage_rig.h"

namespace {

using fixtures::EnemyStage;

// One enemy type (`type`: the keys after the name) that idles.
std::string Source(const std::string& type) {
    // The keys go straight behind the enemy's name, so each case can choose hit points, shapes and
    // kind. The tests spawn record 0, whose script waits and leaves the enemy idle.
    return "[enemies]\ne " + type +
           "\n[spawns]\ns type=e main=main death=death\n[code]\nmain: Wait 10000\n End\ndeath: End\n"
           "[timeline]\nset 1000000\n  Nop\n";
}

// The stage's collision manager; the test ends when there is none.
game::CollisionManagerTask* Collision(EnemyStage& stage) {
    // The manager is one of the stage's child tasks, so it is found by its type. The pointer is
    // borrowed and must not outlive the stage. Callers check it for null before use.
    for (const auto& child : stage.Stage().GetChildren())
        if (auto* c = dynamic_cast<game::CollisionManagerTask*>(child.get())) return c;
    return nullptr;
}

// Each case builds a new one, so no shots, scores or damage carry over. Score, lives and doubling
// are set to known values because the tests compare exact scores, which doubling would change.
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
        // Fires through the shot manager directly, without a stage frame in between, so the shots
        // are still at their starting places when the test calls the collision manager.
        game::PlayerShotManagerTask* shots = player->GetShotManager();
        for (int i = 0; i < 2 && shots->GetActive().Empty(); ++i) shots->Fire(false, true, {x, y - 34.0f}, true);
    }

    // The stage comes first because the constructor takes the player and the context out of it.
    // Both pointers are borrowed and end with the stage.
    EnemyStage stage;
    game::PlayerTask* player = nullptr;
    game::PlayerContext* context = nullptr;
};

TEST(CollideShots, EveryShotScoresUntilTheKillAndArmourSwallowsFirst) {
    const struct {
        const char* what;
        const char* type;
        // A hit scores 10 and costs 11 hit points: two hits give 20 and 100 - 22 = 78. With hp=11
        // the first hit kills, so the second shot flies on and three of the four are left. Armour
        // listed first uses up both shots with no score and no damage.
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
        // The two straight shots are the ones meant to hit and the two angled ones pass aside, so
        // the expected remainders below count from four.
        ASSERT_EQ(rig.player->GetShotManager()->GetActive().Size(), 4u);
        collision->CollideEnemies();
        EXPECT_EQ(rig.context->score, c.score);
        EXPECT_EQ(e->GetHitPoints(), c.hp);
        EXPECT_EQ(rig.player->GetShotManager()->GetActive().Size(), c.shotsLeft);
        // The shots in flight and the free ones must still add up to the whole pool of 256: a shot
        // used up by a hit goes back to the free list and is neither lost nor listed twice.
        EXPECT_EQ(rig.player->GetShotManager()->GetActive().Size() + rig.player->GetShotManager()->GetFreeList().Size(),
                  256u);
    }
}

// Enemies are passed over when no shot can reach them; at the rim of
// reach, where single precision decides, a shot still hits exactly when the
// circle test says so. One shot left, right, below or above an enemy at the
// sum of the radii and one, two and many steps of single precision beyond;
// and with radii whose sum rounds up, at that rounded sum.
TEST(CollideShots, AtTheRimOfReachAShotHitsExactlyWhenTheCirclesTouch) {
    struct Case {
        int direction;     // left, right, below, above
        int steps;         // of single precision beyond the sum; 3: 0.001 beyond
        float shotRadius;  // 0: the pattern's
    };
    std::vector<Case> cases;
    for (int steps = 0; steps < 4; ++steps)
        for (int direction = 0; direction < 4; ++direction) cases.push_back({direction, steps, 0.0f});
    // 12 + 3.3f rounds up: the circles touch a little beyond the exact sum.
    for (int direction = 0; direction < 4; ++direction) cases.push_back({direction, 0, 3.3f});
    const float along[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int hits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", steps " << c.steps << ", radius "
                                        << c.shotRadius);
        Rig rig("hp=1000000 shape=0,1,12");
        game::CollisionManagerTask* collision = Collision(rig.stage);
        ASSERT_TRUE(collision && rig.player);
        // At the origin the shot's coordinates hold the distance exactly.
        auto e = rig.stage.Spawn(0, {0.0f, 0.0f});
        rig.stage.Frame();
        rig.Volley(0.0f, 200.0f);
        game::PlayerShotManagerTask* shots = rig.player->GetShotManager();
        while (shots->GetActive().Size() > 1) shots->Release(*shots->GetActive().begin());
        ASSERT_EQ(shots->GetActive().Size(), 1u);
        game::PlayerShot& shot = *shots->GetActive().begin();
        game::PlayerShotPattern pattern = *shot.pattern;
        if (c.shotRadius > 0.0f) pattern.radius = c.shotRadius;
        shot.pattern = &pattern;
        const game::HitCircle& shape = *e->GetHitCircle(0);
        float d = shape.radius + pattern.radius;
        for (int step = 0; step < c.steps && c.steps < 3; ++step) d = std::nextafter(d, 1000.0f);
        if (c.steps == 3) d = d + 0.001f;
        shot.x = shape.x + along[c.direction][0] * d;
        shot.y = shape.y + along[c.direction][1] * d;
        const bool touches = game::CirclesIntersect(shape, {0, shot.x, shot.y, pattern.radius});
        hits += touches;
        const uint64_t score = rig.context->score;
        collision->CollideEnemies();
        EXPECT_EQ(shots->GetActive().Empty(), touches);
        EXPECT_EQ(rig.context->score > score, touches);
    }
    EXPECT_GE(hits, 8) << "the shots at the sum of the radii touch";
    EXPECT_LT(hits, static_cast<int>(cases.size())) << "and those well beyond do not";
}

TEST(CollideShots, AboveTheScreenAShotScoresButDoesNoDamage) {
    Rig rig("hp=100 model=\"enemy.sab\" shape=1,1,12");
    game::CollisionManagerTask* collision = Collision(rig.stage);
    ASSERT_TRUE(collision && rig.player);
    auto e = rig.stage.Spawn(0, {0.0f, 650.0f});
    rig.stage.Frame();
    // Aims at the height of the enemy's own hit circle instead of the spawn position, so the two
    // straight shots are level with the shape wherever it sits.
    rig.Volley(0.0f, e->GetHitCircle(0)->y);
    collision->CollideEnemies();
    // Both shots count as hits, 10 points each, although the hit points below stay at 100. Score
    // and damage are therefore decided separately.
    EXPECT_EQ(rig.context->score, 20u);
    EXPECT_EQ(e->GetHitPoints(), 100);
}

TEST(CollideBody, BodyAndArmourHurtWhileTheEnemyHurtsAndADyingShipIsLeftAlone) {
    const struct {
        const char* what;
        // The second number of a shape sets its kind: 1 is a body, 2 a ground sensor, 3 armour.
        // The ship passes over a ground sensor, while its shots do hit one.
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
        // Puts the ship on the centre of the hit circle, so the distance is 0 and whether it is
        // hit depends on the shape's kind and the ship's state, not on reach.
        rig.player->SetPosition(e->GetHitCircle(0)->x, e->GetHitCircle(0)->y);
        // Clears any invincibility left from the start, which could otherwise hide a hit that a
        // case expects.
        rig.player->SetInvincibleFrames(0);
        rig.player->Update(nullptr);
        if (c.dyingFirst) rig.player->Hit();
        const int32_t frames = rig.player->GetFramesInState();
        collision->CollideEnemies();
        // A ship that was dying beforehand reads as dying whatever the contact does. The second
        // term turns that case to false, and its frame count is compared separately below.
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
        // Kind 4 is armour and sensor in one, and the sensor half is enough to be silenced. The
        // last case has the same sensor as the first but belongs to a type of kind 3, so the
        // circle leaves it alone.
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
        // Turning off the contact with the ship's body leaves the ground circle as the thing under
        // test. An enemy that does not hurt the ship can still be silenced.
        e->SetPlayerCollision(false);
        // Within the ground circle's 128, outside the body's reach.
        rig.player->SetPosition(0.0f, 200.0f);
        rig.player->Update(nullptr);
        // The flag must be set beforehand. Silencing shows as this flag being cleared, so without
        // the check an enemy that never had it would pass as silenced.
        ASSERT_TRUE(e->GetFlags() & game::EnemyTask::kFlagHasRun);
        collision->CollideEnemies();
        EXPECT_EQ((e->GetFlags() & game::EnemyTask::kFlagHasRun) == 0, c.silenced);
    }
}

TEST(CollideBullets, TheBarrierErasesEveryBulletInsideAndTheShipDiesOnce) {
    for (bool invincible : {true, false}) {
        SCOPED_TRACE(invincible ? "invincible: the barrier" : "hittable: the tiny circle");
        // With sound services: the hit's sound tells each hit that counted.
        stage_rig::StageRig rig(true);
        rig.AddStageSource("[timeline]\nset 0\n  Nop\n");
        game::StageTask* stage = rig.Start();
        auto hitSound =
            frontend_fixtures::CountingEffect::Register(rig.App().GetSoundManager(), game::PlayerTask::kSoundHit);
        game::CollisionManagerTask* collision = nullptr;
        for (const auto& child : stage->GetChildren())
            if (auto* c = dynamic_cast<game::CollisionManagerTask*>(child.get())) collision = c;
        game::PlayerTask* player = stage->GetPlayerTask();
        ASSERT_TRUE(hitSound && collision && player && stage->GetBulletManager());
        game::BulletManagerTask& bullets = *stage->GetBulletManager();
        player->SetPosition(0.0f, 200.0f);
        player->SetInvincibleFrames(invincible ? 100 : 0);
        player->Update(nullptr);
        // Type 0 bullets (radius 6): on the ship, 20 off, 37 off (out of
        // the barrier's 32 + 6 ... just in at 37.9, out at 38.1).
        for (float dx : {0.0f, 0.0f, 20.0f, 37.9f, 38.1f}) bullets.Spawn({0, 0, 0.0f, 0.0f}, 0, {dx, 200.0f});
        // One vanishing bullet on the ship: it hits too.
        bullets.Spawn({0, 0, 0.0f, 0.0f}, 0, {1.0f, 200.0f});
        bullets.GetList(0).Back().type = game::BulletManagerTask::kVanishLow;
        collision->CollideBullets();
        EXPECT_EQ(bullets.GetList(0).Size(), invincible ? 1u : 3u);
        EXPECT_EQ(player->IsDying(), !invincible);
        EXPECT_EQ(bullets.GetActiveCount(), static_cast<int32_t>(bullets.GetList(0).Size()));
        // Three bullets on the tiny circle, one hit: the later ones find the
        // ship already dying.
        EXPECT_EQ(hitSound->plays, invincible ? 0 : 1);
    }
}

// A bomb with the beam grown `frames` frames from a ship at (0, 72): the
// beam is 80 wide and 64 + 30 per frame long, the press included (no ship
// model: no wind-up).
void Bomb(Rig& rig, int frames) {
    // Gives the ship bombs to spend, so the press is not refused for want of one.
    rig.context->bombs = 3;
    rig.player->SetPosition(0.0f, 72.0f);
    game::StageInput in;
    in.actionBits = game::StageInput::kBombPressed;
    for (int f = 0; f < frames; ++f) {
        rig.player->SetInput(in);
        rig.player->Update(nullptr);
        // The press lasts for one frame. The later updates run without input and let the same beam
        // grow.
        in.actionBits = 0;
    }
}

TEST(CollideBeam, TheLowestEnemyInTheBeamCutsItAndOnlyItBurns) {
    // One body of radius 12 at the root; or a body of 7 at the root over a
    // second one of 20 at the node 16 below it.
    const char* const kOne = "hp=1000 model=\"enemy.sab\" shape=1,1,12";
    const char* const kTwo = "hp=1000 model=\"enemy.sab\" shape=1,1,7 shape=2,1,20";
    const struct {
        const char* what;
        const char* type;
        float lowX, lowY, highY;  // the enemies' roots
        float length;             // the beam after the cut
        int32_t lowHp, highHp;
    } cases[] = {
        // The beam grew to 64 + 30 * 10 = 364 and reaches both.
        {"two in the beam: the lower burns", kOne, 0.0f, 300.0f, 400.0f, 300.0f - 12.0f - 72.0f, 1000 - 38, 1000},
        {"in list order the later, lower one cuts last", kOne, 0.0f, 400.0f, 250.0f, 250.0f - 12.0f - 72.0f, 1000,
         1000 - 38},
        {"out of reach: no cut, no burn", kOne, 0.0f, 600.0f, 700.0f, 364.0f, 1000, 1000},
        // A shape across the beam's base (beside the ship, not on it) cuts
        // it below 0 and still burns.
        {"across the base: a negative cut", kOne, 30.0f, 70.0f, 700.0f, 70.0f - 12.0f - 72.0f, 1000 - 38, 1000},
        // The body, off the tip's corner (x -40..40, up to 436), meets the
        // beam's box but not its chord; the shape below it would cut the
        // beam, but the first shape in the way has decided.
        {"a first shape in the box but off the chord hides the next", kTwo, 47.0f, 443.0f, 700.0f, 364.0f, 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.type);
        game::CollisionManagerTask* collision = Collision(rig.stage);
        ASSERT_TRUE(collision && rig.player);
        auto first = rig.stage.Spawn(0, {c.lowX, c.lowY});
        auto second = rig.stage.Spawn(0, {0.0f, c.highY});
        rig.stage.Frame();
        if (first->GetHitShapeCount() == 2) {
            ASSERT_EQ(first->GetHitCircle(1)->y, c.lowY - 16.0f);
        }
        Bomb(rig, 10);
        ASSERT_TRUE(rig.player->IsBombing());
        ASSERT_EQ(rig.player->GetBomb().GetLength(), 364.0f);
        collision->CollideEnemies();
        EXPECT_EQ(rig.player->GetBomb().GetLength(), c.length);
        EXPECT_EQ(rig.player->GetBomb().GetRect().height, c.length);
        EXPECT_EQ(first->GetHitPoints(), c.lowHp);
        EXPECT_EQ(second->GetHitPoints(), c.highHp);
    }
}

TEST(CollideBeam, BulletsInsideTheBeamStartToVanishOnceAndOthersAreLeft) {
    Rig rig("hp=100");
    game::CollisionManagerTask* collision = Collision(rig.stage);
    ASSERT_TRUE(collision && rig.player);
    game::BulletManagerTask& bullets = rig.stage.Bullets();
    Bomb(rig, 6);  // 80 wide from x -40, from y 72 up 244
    // Inside (type 0 and a high type), outside to the side, above the end,
    // on the half-open right edge, and one already vanishing.
    bullets.Spawn({0, 0, 0.0f, 0.0f}, 0, {0.0f, 200.0f});
    bullets.Spawn({9, 0, 0.0f, 0.0f}, 0, {-40.0f, 300.0f});
    bullets.Spawn({0, 0, 0.0f, 0.0f}, 0, {-41.0f, 200.0f});
    bullets.Spawn({0, 0, 0.0f, 0.0f}, 0, {0.0f, 317.0f});
    bullets.Spawn({0, 0, 0.0f, 0.0f}, 0, {40.0f, 200.0f});
    bullets.Spawn({0, 0, 0.0f, 0.0f}, 0, {10.0f, 150.0f});
    bullets.GetList(0).Back().type = game::BulletManagerTask::kVanishLow;
    // An age in the middle of the vanish. If the beam started the vanish over, it would read 0
    // afterwards instead of 5.
    bullets.GetList(0).Back().age = 5;
    collision->CollideBullets();
    std::vector<std::string> seen;
    // All the type lists are walked because a bullet that starts to vanish stays on the list it
    // was fired on: the one fired as type 9 now reads type 18.
    for (int32_t type = 0; type < game::BulletManagerTask::kTypeCount; ++type)
        bullets.GetList(type).ForEach([&](game::BulletNode& b) {
            seen.push_back(std::to_string(static_cast<int>(b.x)) + "," + std::to_string(static_cast<int>(b.y)) +
                           " type " + std::to_string(b.type) + " age " + std::to_string(b.age));
        });
    // Sorted as text so that the expected strings do not depend on the order of the lists. A minus
    // sign sorts before the digits, which puts the bullets at negative x first.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"-40,300 type 18 age 0", "-41,200 type 0 age -1", "0,200 type 17 age 0",
                                              "0,317 type 0 age -1", "10,150 type 17 age 5", "40,200 type 0 age -1"}));
}

TEST(CollideGems, TheShipCollectsWhatTouchesItAndAttractsWhatIsInReach) {
    for (bool firing : {false, true}) {
        SCOPED_TRACE(firing ? "firing: the tiny circle attracts" : "not firing: 256 px attract");
        Rig rig("hp=100");
        game::CollisionManagerTask* collision = Collision(rig.stage);
        ASSERT_TRUE(collision && rig.player);
        game::StageInput in;
        // Holding the shot button shrinks the reach for attracting gems. What the ship collects by
        // touch is the same in both passes.
        in.actionBits = firing ? game::StageInput::kShotHeld : 0;
        rig.player->SetInput(in);
        rig.player->SetPosition(0.0f, 100.0f);
        rig.player->Update(nullptr);
        rig.context->gemCounter = 0;
        game::GemManagerTask& gems = rig.stage.Gems();
        // A small crystal on the ship (radius 16 + 2), one 17 px off, one
        // 200 px off, one 300 px off; a gold nugget on the ship.
        gems.Spawn(0, {0.0f, 100.0f});
        gems.Spawn(0, {17.0f, 100.0f});
        gems.Spawn(0, {200.0f, 100.0f});
        gems.Spawn(0, {0.0f, 400.0f});
        gems.Spawn(3, {0.0f, 101.0f});
        // Cleared once the gems are in place, so the sum below comes from this collision pass
        // alone.
        rig.context->score = 0;
        collision->CollideGems();
        // Of five gems, the two crystals at 0 and 17 px and the nugget 1 px off are collected, as
        // 17 is less than 16 + 2. The crystals 200 and 300 px away stay.
        EXPECT_EQ(gems.GetActiveCount(), 2);
        EXPECT_EQ(rig.context->gemCounter, 10) << "two small crystals, 5 each";
        // 10 per crystal, then gold scores base 1 x counter 10 x tier 1.
        EXPECT_EQ(rig.context->score, 10u + 10u + 10u);
        std::vector<bool> attracted;
        gems.GetList(0).ForEach([&](game::Gem& g) { attracted.push_back(g.attracted); });
        // The two crystals left are in spawn order. The one at 200 px is within 256 and is
        // attracted unless the ship is firing; the one at 300 px is out of reach either way.
        EXPECT_EQ(attracted, (std::vector<bool>{!firing, false}));
    }
}

// The ship, its circle and the collision manager through one frame, the
// ship given `bits` (the stage's own update would read the devices).
struct ExRig : Rig {
    explicit ExRig(const std::string& type) : Rig(type) {
        collision = Collision(stage);
        circle = player->GetAirCircle();
    }
    void Frame(int32_t bits) {
        // The input must be set before the player's update, which reads it. The circle follows the
        // player, and the contacts come last so that they see this frame's positions. The enemies
        // are not updated here, so the target stands still.
        game::StageInput in;
        in.actionBits = bits;
        player->SetInput(in);
        player->Update(nullptr);
        circle->Update(nullptr);
        collision->CollideEnemies();
    }
    game::CollisionManagerTask* collision = nullptr;
    game::AirCircleTask* circle = nullptr;
};

TEST(CollideEx, TheExShotLocksTheCircleOnItsEnemyAndTheSwordsStrikeOnce) {
    using game::StageInput;
    const struct {
        const char* what;
        int holdFrames;  // EX held after the press
        // The highest number of swords seen during the run, not the number at its end.
        int32_t swords;
        int32_t damage;  // 0: no strike
    } cases[] = {
        {"released early: the circle fades without a sword", 20, 0, 0},
        // Swords come 3, 5, 6 and 8 frames apart once the fade-in is over.
        {"held for four swords", 50, 4, 780},
        {"held past the eighth sword: timed out, no strike", 400, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExRig rig("hp=3000 model=\"enemy.sab\" shape=1,1,20");
        ASSERT_TRUE(rig.collision && rig.circle);
        auto e = rig.stage.Spawn(0, {0.0f, 300.0f});
        rig.stage.Frame();
        rig.player->SetPosition(0.0f, 72.0f);
        // The charge counter rises by one for each frame without the button, so twenty idle frames
        // give the 20 asserted next.
        for (int f = 0; f < 20; ++f) rig.Frame(0);
        ASSERT_EQ(rig.player->GetChargeCounter(), 20) << "charged";
        rig.Frame(StageInput::kExPressed | StageInput::kExHeld);
        ASSERT_TRUE(rig.player->IsExSequenceRunning());
        // -1 means the circle has not locked yet, so the first locking frame is recorded and later
        // ones do not overwrite it.
        int lockedAt = -1, strikes = 0, maxSwords = 0;
        // The 80 frames after the release give the circle time to strike or fade and return to
        // idle, which the last two checks rely on.
        for (int f = 0; f < c.holdFrames + 80; ++f) {
            rig.Frame(f < c.holdFrames ? StageInput::kExHeld : 0);
            if (lockedAt < 0 && rig.circle->GetTarget() == e->GetTableIndex()) lockedAt = f;
            // Counts the frames that show strike damage. Exactly one is expected after a full
            // hold, so the damage must not linger into the next frame, where it could be dealt
            // again.
            if (rig.circle->GetStrikeDamage() > 0) ++strikes;
            maxSwords = std::max(maxSwords, rig.circle->GetSwordCount());
        }
        EXPECT_GE(lockedAt, 0) << "the EX shot hit and the circle locked";
        EXPECT_EQ(rig.context->score, 100u) << "the EX shot's hit scores, the strike does not";
        EXPECT_EQ(maxSwords, c.swords);
        EXPECT_EQ(strikes, c.damage > 0 ? 1 : 0);
        // Without a strike the enemy keeps all 3000 hit points even though the EX shot hit it, so
        // that shot scores and locks but does no damage. Four swords leave 3000 - 780 = 2220.
        EXPECT_EQ(e->GetHitPoints(), 3000 - c.damage);
        // The strike marks the enemy with the number of swords as its tier, 4 here. Eight swords
        // that timed out leave the tier at 0, because no strike took place.
        EXPECT_EQ(e->GetSwordTier(), c.damage > 0 ? c.swords : 0);
        EXPECT_EQ(rig.circle->GetState(), game::AirCircleTask::kIdle) << "back to idle at the end";
        EXPECT_FALSE(rig.player->IsExSequenceRunning());
    }
}

}  // namespace
