// The sword circle: its states from the lock-on to the strike or the
// time-out, the swords' timings and the one frame of damage, the lock flag
// on the target, and what it does with odd parameters and missing models.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/param_table.h"
#include "engine/content/content_manager.h"
#include "engine/content/param_map.h"
#include "engine/models/sa_model_data.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/player/air_circle_task.h"
#include "game/stage_context.h"
#include "game/stage_data.h"
#include "game/state_hash.h"
#include "tests/fixtures/sab_fixture.h"
#include "tests/frontend/sound_log.h"
#include "tests/game/stage_rig.h"
#include "tools/models/model_text.h"

namespace {

using game::AirCircleTask;
using game::EnemyTask;

// Widens each char on its own to one UTF-16 unit, with no decoding, so it suits ASCII names and
// digits only.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A stage with idle enemies, the circle outside the tree (the test steps it
// as the ship would), and counters on the circle's sounds.
class CircleRig {
public:
    // The order matters: parameters are bound and models added before the stage starts, and the
    // sound counters are registered before the circle is made, so whatever the circle reads or
    // plays from its Start on meets the test's values. The stage gets this one step; afterwards
    // the tests update the circle alone.
    explicit CircleRig(const std::map<std::string, std::string>& params = {},
                       const std::map<std::string, std::shared_ptr<qor::sa::SAModelData>>& models = {})
        : rig_(true) {
        for (const auto& [key, value] : params) modeDefault_.SetValue(U16(key), U16(value));
        rig_.App().BindParams(nullptr, &modeDefault_, nullptr);
        rig_.AddStageSource(stage_rig::kIdleEnemySource);
        for (const auto& [name, data] : models)
            rig_.App().GetContentManager()->AddContent(nullptr, qor::content::ContentType::kSAModelData, name, data);
        stage_ = rig_.Start();
        rig_.Step();
        for (int id : {AirCircleTask::kSoundSword, AirCircleTask::kSoundStrike, AirCircleTask::kSoundTimeOut})
            sounds_[id] = frontend_fixtures::CountingEffect::Register(rig_.App().GetSoundManager(), id);
        circle_ = std::make_shared<AirCircleTask>(&rig_.App(), stage_);
        circle_->Start();
    }

    // A new idle enemy; its table index.
    int32_t Spawn(game::Vector2 at = {10.0f, 300.0f}) {
        return stage_->GetEnemyManagerTask()->CreateEnemy(stage_->GetStageData()->GetSpawnRecord(0), at, 0);
    }
    std::shared_ptr<EnemyTask> Enemy(int32_t index) { return stage_->GetEnemyManagerTask()->GetEnemy(index); }
    // -1 stands for an id without a counter, so a sound that was never registered cannot pass for
    // one played zero times.
    int Plays(int id) { return sounds_[id] ? sounds_[id]->plays : -1; }
    // Steps the circle only. The enemies stand still meanwhile, so a flag set on one stays until
    // the circle or the test changes it, and no other task draws from the stage's random
    // generator.
    void Update(int frames = 1) {
        for (int i = 0; i < frames; ++i) circle_->Update(nullptr);
    }
    bool Locked(int32_t index) {
        auto e = Enemy(index);
        return e && (e->GetFlags() & EnemyTask::kFlagSwordLocked);
    }

    AirCircleTask& Circle() { return *circle_; }
    game::StageTask& Stage() { return *stage_; }

private:
    stage_rig::StageRig rig_;
    game::ParamMap modeDefault_;
    game::StageTask* stage_ = nullptr;
    std::map<int, std::shared_ptr<frontend_fixtures::CountingEffect>> sounds_;
    // Declared last and so released first, while the application and the stage whose pointers it
    // was given still exist.
    std::shared_ptr<AirCircleTask> circle_;
};

}  // namespace

namespace game {
// The circle's counters, for the tests of their limits and of the hash.
struct AirCircleTaskTestAccess {
    static int32_t& State(AirCircleTask& c) { return c.state_; }
    static int32_t& Requested(AirCircleTask& c) { return c.requestedState_; }
    static int32_t& FramesInState(AirCircleTask& c) { return c.framesInState_; }
    static int32_t& StrikeDamage(AirCircleTask& c) { return c.strikeDamage_; }
    static int32_t& Target(AirCircleTask& c) { return c.target_; }
    static int32_t& Alpha(AirCircleTask& c) { return c.alpha_; }
    static int32_t& SwordCount(AirCircleTask& c) { return c.swordCount_; }
    static int32_t& DeployTimer(AirCircleTask& c) { return c.deployTimer_; }
    static AirCircleTask::Sword& Sword(AirCircleTask& c, int32_t i) { return c.swords_[static_cast<size_t>(i)]; }
};
}  // namespace game

namespace {

// What a case may do before an update. The first three are calls on the circle; kLoseTarget sets a
// flag on the enemy itself, which the circle has to notice in its own update.
enum Input { kLock, kRelease, kPlayerHit, kLoseTarget };

struct Row {
    int frame;
    int32_t state, alpha, swords;
};

// Entering a fade is its step 0 and eight more updates finish it, with alpha cut to a whole
// number: a lock at 1 gives 0, then 1 * 255 / 8 = 31 at update 2, 7 * 255 / 8 = 223 at 8 and 255
// at 9. Deploy follows at 10. The way out mirrors it: 255 on entry, 223 on the next update, 0
// eight updates after entry and idle on the ninth.
TEST(AirCircle, TracesFromTheLockToIdleByInput) {
    using S = AirCircleTask::State;
    // clang-format off
    const struct {
        const char* what;
        std::vector<std::pair<int, Input>> inputs;  // given before that update
        int frames;
        // The rows sit on both sides of a change. In the first case the swords come at 12, 17, 23
        // and 31, so the waits grow from 5 to 6 to 8 updates; the eighth comes at 87 and the
        // time-out 80 updates later, at 167.
        std::vector<Row> rows;
        // The damage falls on the tenth update of the attack, counting the one that enters it: a
        // release at 35 gives 44, and one at 13 gives 22. The fade-out starts on the update after.
        // 0 can mean none because frames count from 1.
        int damageFrame;  // 0: none
        int32_t damage;
        int swordSounds, strikeSounds, timeOutSounds;
    } cases[] = {
        {"held: eight swords, then the time-out, then a release only fades",
         {{1, kLock}, {170, kRelease}},
         180,
         {{1, S::kFadeIn, 0, 0},      {2, S::kFadeIn, 31, 0},     {3, S::kFadeIn, 63, 0},     {8, S::kFadeIn, 223, 0},
          {9, S::kFadeIn, 255, 0},    {10, S::kDeploy, 255, 0},   {11, S::kDeploy, 255, 0},   {12, S::kDeploy, 255, 1},
          {16, S::kDeploy, 255, 1},   {17, S::kDeploy, 255, 2},   {22, S::kDeploy, 255, 2},   {23, S::kDeploy, 255, 3},
          {30, S::kDeploy, 255, 3},   {31, S::kDeploy, 255, 4},   {39, S::kDeploy, 255, 5},   {51, S::kDeploy, 255, 5},
          {52, S::kDeploy, 255, 6},   {67, S::kDeploy, 255, 7},   {86, S::kDeploy, 255, 7},   {87, S::kDeploy, 255, 8},
          {166, S::kDeploy, 255, 8},  {167, S::kHold, 255, 8},    {169, S::kHold, 255, 8},    {170, S::kFadeOut, 255, 8},
          {171, S::kFadeOut, 223, 8}, {178, S::kFadeOut, 0, 8},   {179, S::kIdle, 0, 0},      {180, S::kIdle, 0, 0}},
         0, 0, 8, 0, 1},
        {"released with four swords: one frame of damage, fade, idle",
         {{1, kLock}, {35, kRelease}},
         60,
         {{34, S::kDeploy, 255, 4},
          {35, S::kAttack, 255, 4},
          {43, S::kAttack, 255, 4},
          {44, S::kAttack, 255, 4},
          {45, S::kFadeOut, 255, 4},
          {46, S::kFadeOut, 223, 4},
          {53, S::kFadeOut, 0, 4},
          {54, S::kIdle, 0, 0}},
         44, 780, 4, 4, 0},
        {"released with one sword strikes with the first row",
         {{1, kLock}, {13, kRelease}},
         30,
         {{12, S::kDeploy, 255, 1}, {13, S::kAttack, 255, 1}, {23, S::kFadeOut, 255, 1}},
         22, 880, 1, 1, 0},
        {"released before the first sword fades out at once",
         {{1, kLock}, {11, kRelease}},
         25,
         {{10, S::kDeploy, 255, 0}, {11, S::kFadeOut, 255, 0}, {19, S::kFadeOut, 0, 0}, {20, S::kIdle, 0, 0}},
         0, 0, 0, 0, 0},
        {"released during the fade-in strikes nothing on entering deploy",
         {{1, kLock}, {5, kRelease}},
         25,
         {{5, S::kFadeIn, 127, 0}, {9, S::kFadeIn, 255, 0}, {10, S::kFadeOut, 255, 0}, {18, S::kFadeOut, 0, 0},
          {19, S::kIdle, 0, 0}},
         0, 0, 0, 0, 0},
        {"the target ending its phase fades the circle",
         {{1, kLock}, {20, kLoseTarget}},
         35,
         {{19, S::kDeploy, 255, 2}, {20, S::kFadeOut, 255, 2}, {28, S::kFadeOut, 0, 2}, {29, S::kIdle, 0, 0}},
         0, 0, 2, 0, 0},
        {"a hit ship fades the circle",
         {{1, kLock}, {20, kPlayerHit}},
         35,
         {{19, S::kDeploy, 255, 2}, {20, S::kFadeOut, 255, 2}, {28, S::kFadeOut, 0, 2}, {29, S::kIdle, 0, 0}},
         0, 0, 2, 0, 0},
        {"a hit ship after the time-out fades it",
         {{1, kLock}, {168, kPlayerHit}},
         170,
         {{167, S::kHold, 255, 8}, {168, S::kFadeOut, 255, 8}},
         0, 0, 8, 0, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CircleRig rig;
        const int32_t target = rig.Spawn();
        ASSERT_GE(target, 0);
        std::vector<Row> seen;
        std::vector<std::pair<int, int32_t>> damage;
        for (int frame = 1; frame <= c.frames; ++frame) {
            // Inputs go in before the update with their number, so a lock at 1 already shows as a
            // fade-in in row 1.
            for (const auto& [at, input] : c.inputs) {
                if (at != frame) continue;
                switch (input) {
                    case kLock: rig.Circle().LockOnEnemy(target); break;
                    case kRelease: rig.Circle().SetReleased(); break;
                    case kPlayerHit: rig.Circle().SetPlayerHit(); break;
                    case kLoseTarget: rig.Enemy(target)->SetFlag(EnemyTask::kFlagPhaseEndedBefore, true); break;
                }
            }
            rig.Update();
            const AirCircleTask& circle = rig.Circle();
            seen.push_back({frame, circle.GetState(), circle.GetAlpha(), circle.GetSwordCount()});
            // Gathers every update with damage, not only the expected one, so the comparison below
            // also fails on a second frame of damage.
            if (circle.GetStrikeDamage() != 0) damage.emplace_back(frame, circle.GetStrikeDamage());
            if (circle.GetTarget() >= 0) {
                // The flag must follow the state on every update, not just in the listed rows: on
                // in deploy, hold and attack, off in both fades. Without a target there is no
                // enemy to ask.
                const bool locked =
                    circle.GetState() == S::kDeploy || circle.GetState() == S::kHold || circle.GetState() == S::kAttack;
                EXPECT_EQ(rig.Locked(target), locked) << "frame " << frame;
            }
        }
        for (const Row& r : c.rows) {
            ASSERT_LE(r.frame, static_cast<int>(seen.size()));
            const Row& s = seen[static_cast<size_t>(r.frame - 1)];
            EXPECT_EQ(s.state, r.state) << "frame " << r.frame;
            EXPECT_EQ(s.alpha, r.alpha) << "frame " << r.frame;
            EXPECT_EQ(s.swords, r.swords) << "frame " << r.frame;
        }
        std::vector<std::pair<int, int32_t>> wantDamage;
        if (c.damageFrame) wantDamage.emplace_back(c.damageFrame, c.damage);
        EXPECT_EQ(damage, wantDamage);
        EXPECT_EQ(rig.Plays(AirCircleTask::kSoundSword), c.swordSounds);
        EXPECT_EQ(rig.Plays(AirCircleTask::kSoundStrike), c.strikeSounds);
        EXPECT_EQ(rig.Plays(AirCircleTask::kSoundTimeOut), c.timeOutSounds);
    }
}

TEST(AirCircle, TheLockFlagIsOnTheTargetOnlyWhileLocked) {
    CircleRig rig;
    const int32_t target = rig.Spawn();
    const int32_t other = rig.Spawn({100.0f, 300.0f});
    rig.Circle().LockOnEnemy(target);
    for (int frame = 1; frame <= 9; ++frame) {
        rig.Update();
        EXPECT_FALSE(rig.Locked(target)) << "fading in, frame " << frame;
    }
    rig.Update();
    EXPECT_TRUE(rig.Locked(target)) << "deploying";
    EXPECT_FALSE(rig.Locked(other));
    // These two updates make 12, when the first sword appears. With none out, the release would
    // lead to the fade instead of a strike.
    rig.Update(2);
    ASSERT_EQ(rig.Circle().GetSwordCount(), 1);
    rig.Circle().SetReleased();
    rig.Update(3);
    EXPECT_TRUE(rig.Locked(target)) << "striking";
    // This reaches update 25: the damage came at 22, and the fade that began at 23 lasts until
    // alpha is 0 at 31.
    rig.Update(10);
    ASSERT_EQ(rig.Circle().GetState(), AirCircleTask::kFadeOut);
    EXPECT_FALSE(rig.Locked(target)) << "fading out";
    // A flag the enemy kept (its own update clears it) is cleared too.
    rig.Enemy(target)->SetFlag(EnemyTask::kFlagSwordLocked, true);
    rig.Update();
    EXPECT_FALSE(rig.Locked(target));
}

// With u from 0 up to but not including 1, trunc(4u) is 0 to 3, so the timers start between -4 and
// -1. For example, u = 0.8 gives 3 - 4 = -1.
TEST(AirCircle, StrikeTimersComeFromTheStageGeneratorOneDrawPerSwordInOrder) {
    // trunc(4u) - 4 of the first draws of a generator seeded 2026.
    const int32_t golden[] = {-4, -1, -3, -1, -1, -1, -4, -2};
    const struct {
        // Each release comes just after enough swords are out: the first, fourth and eighth appear
        // at 12, 31 and 87.
        int releaseAt;
        int32_t swords;
    } cases[] = {{13, 1}, {35, 4}, {88, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swords);
        CircleRig rig;
        const int32_t target = rig.Spawn();
        rig.Circle().LockOnEnemy(target);
        rig.Update(c.releaseAt - 1);
        // Seeded after the updates that deploy the swords and right before the release, so the
        // first outputs belong to the strike timers.
        rig.Stage().GetStageContext()->random.seed(2026);
        rig.Circle().SetReleased();
        rig.Update();
        ASSERT_EQ(rig.Circle().GetState(), AirCircleTask::kAttack);
        ASSERT_EQ(rig.Circle().GetSwordCount(), c.swords);
        for (int32_t i = 0; i < AirCircleTask::kMaxSwords; ++i) {
            const AirCircleTask::Sword& s = rig.Circle().GetSword(i);
            // The strike's own update has counted one frame already.
            EXPECT_EQ(s.strikeTimer, i < c.swords ? golden[i] + 1 : 0) << "sword " << i;
            // This tells apart what the timer cannot: a draw of -1 has already counted up to 0,
            // which is also the timer of a sword that is not out.
            EXPECT_EQ(s.struck != 0, i < c.swords) << "sword " << i;
        }
        // Exactly one draw per sword was taken.
        std::mt19937 reference(2026);
        // With four swords the reference skips four outputs, and both generators must then give
        // the same fifth.
        reference.discard(static_cast<unsigned long long>(c.swords));
        EXPECT_EQ(rig.Stage().GetStageContext()->random(), reference());
    }
}

// A taken lock shows at once, before any update: the fade-in is requested and the target's index
// and position are stored. A refused one must leave the target at -1.
TEST(AirCircle, LockOnIsRefusedWhileArmedForAMissingOrBeatenEnemyAndWhileUpdatesAreOff) {
    const struct {
        const char* what;
        bool armed;
        bool updatesOff;
        int32_t index;  // -2: the spawned one; -3: the spawned one, beaten
        bool taken;
    } cases[] = {
        {"a live enemy", false, false, -2, true},
        {"while armed", true, false, -2, false},
        {"while updates are off", false, true, -2, false},
        {"an enemy with no hit points", false, false, -3, false},
        {"no index", false, false, -1, false},
        {"past the table", false, false, 1 << 20, false},
        {"an empty entry", false, false, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CircleRig rig;
        const int32_t spawned = rig.Spawn({20.0f, 400.0f});
        ASSERT_GE(spawned, 0);
        int32_t index = c.index;
        if (index == -3) {
            auto enemy = rig.Enemy(spawned);
            ASSERT_TRUE(enemy);
            enemy->Damage(1000);
            ASSERT_LT(enemy->GetHitPoints(), 1);
        }
        // Both codes become the real index here, while -1 passes through as a tested value. The -3
        // step has to come first, while the code can still be told apart.
        if (index < -1) index = spawned;
        if (c.armed) {
            // A requested state is entered on the next update, so without that update the circle
            // would not yet be armed when the lock comes.
            rig.Circle().RequestState(AirCircleTask::kArmed);
            rig.Update();
        }
        rig.Circle().SetUpdateEnabled(!c.updatesOff);
        rig.Circle().LockOnEnemy(index);
        EXPECT_EQ(rig.Circle().GetRequestedState() == AirCircleTask::kFadeIn, c.taken);
        EXPECT_EQ(rig.Circle().GetTarget(), c.taken ? spawned : -1);
        if (c.taken) {
            EXPECT_EQ(rig.Circle().GetTargetX(), 20.0f);
            EXPECT_EQ(rig.Circle().GetTargetY(), 400.0f);
        }
    }
}

// An attack frame of 0 acts as 1: a release at 13 deals its damage at 13 with either, and at 22
// with the default. A sword frame of 1 or 0 brings the first sword on the update that enters
// deploy, 10 instead of 12.
TEST(AirCircle, FramesAtOrBelowZeroStillEndTheAttackAndBringTheSwords) {
    const struct {
        const char* what;
        std::map<std::string, std::string> params;
        int releaseAt;
        int firstSwordAt;  // update of the first sword
        int damageAt;      // update of the damage after the release
    } cases[] = {
        {"the defaults", {}, 13, 12, 22},
        {"attack frame 1", {{"GPARAM_SWORD_ATTACK_FRAME", "1"}}, 13, 12, 13},
        {"attack frame 0", {{"GPARAM_SWORD_ATTACK_FRAME", "0"}}, 13, 12, 13},
        // Below the row's range: the file's value is not taken.
        {"attack frame -7", {{"GPARAM_SWORD_ATTACK_FRAME", "-7"}}, 13, 12, 22},
        {"sword frame 1", {{"GPARAM_SWORD_FRAME_1", "1"}}, 11, 10, 20},
        {"sword frame 0", {{"GPARAM_SWORD_FRAME_1", "0"}}, 11, 10, 20},
        {"sword frame -3", {{"GPARAM_SWORD_FRAME_1", "-3"}}, 13, 12, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CircleRig rig(c.params);
        rig.Circle().LockOnEnemy(rig.Spawn());
        int firstSword = 0, damageAt = 0, idleAt = 0;
        for (int frame = 1; frame <= 60; ++frame) {
            if (frame == c.releaseAt) rig.Circle().SetReleased();
            rig.Update();
            if (!firstSword && rig.Circle().GetSwordCount() > 0) firstSword = frame;
            if (rig.Circle().GetStrikeDamage() > 0) {
                EXPECT_EQ(damageAt, 0) << "a second frame of damage at " << frame;
                damageAt = frame;
            }
            if (!idleAt && frame > 1 && rig.Circle().GetState() == AirCircleTask::kIdle) idleAt = frame;
        }
        EXPECT_EQ(firstSword, c.firstSwordAt);
        EXPECT_EQ(damageAt, c.damageAt);
        // This also fails when idle never came, since idleAt is then still 0.
        EXPECT_GT(idleAt, damageAt) << "the circle went back to idle";
    }
}

TEST(AirCircle, AnAttackWithoutSwordsDealsNothingAndFades) {
    const char* attackFrames[] = {"10", "1", "0"};
    // With swords out, 1 and 0 would deal damage on the entering update, so the check below has to
    // hold from the first update on.
    for (const char* frame : attackFrames) {
        SCOPED_TRACE(frame);
        CircleRig rig(std::map<std::string, std::string>{{"GPARAM_SWORD_ATTACK_FRAME", frame}});
        rig.Circle().LockOnEnemy(rig.Spawn());
        // Replaces the fade-in that the lock requested, so the attack begins with no sword out.
        rig.Circle().RequestState(AirCircleTask::kAttack);
        // A copy made before the updates: at the end both generators must give the same next
        // output, which shows that the attack took none.
        std::mt19937 copy = rig.Stage().GetStageContext()->random;
        for (int i = 0; i < 12; ++i) {
            rig.Update();
            EXPECT_EQ(rig.Circle().GetStrikeDamage(), 0) << "update " << i;
        }
        EXPECT_EQ(rig.Circle().GetState(), AirCircleTask::kIdle);
        EXPECT_EQ(rig.Stage().GetStageContext()->random(), copy()) << "no draw without a sword";
    }
}

TEST(AirCircle, SwordFramesOfZeroAddASwordEveryUpdateUpToEight) {
    std::map<std::string, std::string> params;
    for (int n = 1; n <= 8; ++n) params["GPARAM_SWORD_FRAME_" + std::to_string(n)] = "0";
    params["GPARAM_SWORD_TIME_OUT_FRAME"] = "0";
    CircleRig rig(params);
    rig.Circle().LockOnEnemy(rig.Spawn());
    // Nine updates finish the fade-in. The tenth, the first one counted, enters deploy and already
    // brings a sword, so the eighth comes at 17 and the two updates after it must not add a ninth.
    rig.Update(9);
    std::vector<int32_t> counts;
    for (int i = 0; i < 10; ++i) {
        rig.Update();
        counts.push_back(rig.Circle().GetSwordCount());
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 8, 8}));
    EXPECT_EQ(rig.Circle().GetState(), AirCircleTask::kHold) << "a time-out of 0 holds on the next update";
    EXPECT_EQ(rig.Plays(AirCircleTask::kSoundTimeOut), 1);
}

TEST(AirCircle, FramesInStateStopAtTheLargestInt) {
    const AirCircleTask::State states[] = {AirCircleTask::kIdle, AirCircleTask::kFadeIn, AirCircleTask::kFadeOut,
                                           AirCircleTask::kHold};
    for (AirCircleTask::State state : states) {
        SCOPED_TRACE(state);
        CircleRig rig;
        rig.Circle().LockOnEnemy(rig.Spawn());
        rig.Circle().RequestState(state);
        rig.Update();
        // One below the limit, so a single update reaches it and the next ones would overflow
        // without a stop.
        game::AirCircleTaskTestAccess::FramesInState(rig.Circle()) = INT32_MAX - 1;
        rig.Update();
        EXPECT_EQ(rig.Circle().GetFramesInState(), INT32_MAX);
        rig.Update(2);
        // Only a lower bound, as a state may end during these updates and the count begin again.
        // The alpha bounds catch a fade level taken from the huge count without a limit.
        EXPECT_GE(rig.Circle().GetFramesInState(), 0) << "it never wraps";
        EXPECT_GE(rig.Circle().GetAlpha(), 0);
        EXPECT_LE(rig.Circle().GetAlpha(), 255);
    }
}

TEST(AirCircle, WithoutModelsTheCapsStayTenAndNothingIsDrawn) {
    CircleRig rig;
    EXPECT_EQ(rig.Circle().GetSwordLevelCap(), AirCircleTask::kDefaultCap);
    EXPECT_EQ(rig.Circle().GetHitCap(), AirCircleTask::kDefaultCap);
    rig.Circle().LockOnEnemy(rig.Spawn());
    rig.Update(20);
    rig.Circle().SetReleased();
    for (int frame = 0; frame < 40; ++frame) {
        rig.Update();
        rig.Circle().Draw(nullptr, AirCircleTask::kDrawKey);
        for (int32_t i = 0; i < AirCircleTask::kMaxSwords; ++i) {
            // Levels and timers stop one below the cap, so the default of ten holds them at 9 or
            // less.
            EXPECT_LE(rig.Circle().GetSword(i).appearLevel, AirCircleTask::kDefaultCap - 1);
            EXPECT_LE(rig.Circle().GetSword(i).strikeTimer, AirCircleTask::kDefaultCap - 1);
        }
    }
    EXPECT_EQ(rig.Circle().GetState(), AirCircleTask::kIdle) << "the struck swords cleared without their effect";
}

// A root and one child; motion 0 plays once over `length` frames (0 as a
// damaged file has it).
std::shared_ptr<qor::sa::SAModelData> CappedModel(uint32_t length) {
    tools::models::ModelDesc model;
    std::string error;
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and this function
    // has to return one. The caller asserts that both models are there.
    EXPECT_TRUE(tools::models::ParseModelText(
        "node root\nnode child parent=root\nmotion m length=1 mode=once\ntrack child\nkey x 0 step 0\n", &model,
        &error))
        << error;
    return fixtures::models::LoadModelWithMotionLength(model, 0, length);
}

TEST(AirCircle, TheModelsMotionLengthsCapTheLevelsAndTimers) {
    const struct {
        const char* what;
        uint32_t swordLength, hitLength;
        int32_t levelCap, hitCap;
    } cases[] = {
        {"lengths 6 and 3", 6, 3, 6, 3},
        {"lengths of 0 keep a frame", 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sword = CappedModel(c.swordLength);
        auto hit = CappedModel(c.hitLength);
        ASSERT_TRUE(sword && hit);
        CircleRig rig({}, {{"eff007.sab", sword}, {"eff022.sab", hit}});
        EXPECT_EQ(rig.Circle().GetSwordLevelCap(), c.levelCap);
        EXPECT_EQ(rig.Circle().GetHitCap(), c.hitCap);
        rig.Circle().LockOnEnemy(rig.Spawn());
        rig.Update(20);
        // The first sword came at update 12, so by 20 it has had time to reach level 5 with a cap
        // of 6; with a cap of 1 it stays at 0.
        EXPECT_EQ(rig.Circle().GetSword(0).appearLevel, c.levelCap - 1);
        rig.Circle().SetReleased();
        int idleAt = 0;
        for (int frame = 0; frame < 40 && !idleAt; ++frame) {
            rig.Update();
            EXPECT_LE(rig.Circle().GetSword(0).strikeTimer, c.hitCap - 1);
            if (rig.Circle().GetState() == AirCircleTask::kIdle) idleAt = frame;
        }
        EXPECT_GT(idleAt, 0) << "the strike ended and the circle went idle";
        // Two swords are out at the release, as the second comes at 17 and the third not before
        // 23.
        EXPECT_EQ(rig.Plays(AirCircleTask::kSoundStrike), 2) << "each sword struck once";
    }
}

TEST(AirCircle, TheHashSeesEachFieldAndEachSwordRecord) {
    using Access = game::AirCircleTaskTestAccess;
    auto hash = [](const AirCircleTask& c) {
        game::StateHasher h;
        c.HashState(h);
        return h.Value();
    };
    CircleRig rig;
    const uint64_t base = hash(rig.Circle());
    const struct {
        const char* what;
        int32_t* (*field)(AirCircleTask&);
    } fields[] = {
        {"state", [](AirCircleTask& c) { return &Access::State(c); }},
        {"requested state", [](AirCircleTask& c) { return &Access::Requested(c); }},
        {"frames in state", [](AirCircleTask& c) { return &Access::FramesInState(c); }},
        {"strike damage", [](AirCircleTask& c) { return &Access::StrikeDamage(c); }},
        {"target", [](AirCircleTask& c) { return &Access::Target(c); }},
        {"alpha", [](AirCircleTask& c) { return &Access::Alpha(c); }},
        {"sword count", [](AirCircleTask& c) { return &Access::SwordCount(c); }},
        {"deploy timer", [](AirCircleTask& c) { return &Access::DeployTimer(c); }},
        {"sword 0 level", [](AirCircleTask& c) { return &Access::Sword(c, 0).appearLevel; }},
        {"sword 7 level", [](AirCircleTask& c) { return &Access::Sword(c, 7).appearLevel; }},
        {"sword 3 timer", [](AirCircleTask& c) { return &Access::Sword(c, 3).strikeTimer; }},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.what);
        int32_t* value = f.field(rig.Circle());
        // Any other value will do: the target, for example, goes from -1 to 2 and back. Putting it
        // back keeps base valid for the next field.
        const int32_t saved = *value;
        *value = saved + 3;
        EXPECT_NE(hash(rig.Circle()), base);
        *value = saved;
        EXPECT_EQ(hash(rig.Circle()), base);
    }
    // This comes last because it is not undone, and base no longer matches after it.
    Access::Sword(rig.Circle(), 5).struck = 1;
    EXPECT_NE(hash(rig.Circle()), base) << "sword 5 struck";
}

}  // namespace
