// One collision pass of a crowded frame: 200 enemies of four shapes at the
// top, the ship's 30 W-SHOT shots in flight below them and a full bullet
// pool spread round the ship without touching it. Goal: at least 1,000
// times real time (the "x_real_time" counter, passes a second over 60).
// Beside it, the yardstick: the same circle tests in the same order over
// flat arrays copied from the same frame; compare the two from one
// interleaved run (--benchmark_enable_random_interleaving=true).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/game_time.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/collision/collision_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/player/player_shot_manager_task.h"
#include "game/player/player_task.h"
#include "game/stage_task.h"
#include "tests/rig/stage_rig.h"

namespace {

// Without models the shapes sit at the enemy: body, body and armour,
// sensor and armour, and three bodies.
const char* const kSource = R"([enemies]
a hp=1000000 shape=0,1,16
b hp=1000000 shape=0,1,12 shape=0,3,6
c hp=1000000 shape=0,2,14 shape=0,4,8
d hp=1000000 shape=0,1,8 shape=0,1,10 shape=0,1,12
[spawns]
sa type=a main=main death=death
sb type=b main=main death=death
sc type=c main=main death=death
sd type=d main=main death=death
[code]
main: Wait 100000000
  End
death: End
[timeline]
set 100000000
  Nop
)";

class CollisionFrame {
public:
    CollisionFrame() : rig_(ShotOptions()) {
        rig_.AddStageSource(kSource);
        stage_ = rig_.Start();
        collision_ = rig_.Collision();
        game::EnemyManagerTask* enemies = stage_->GetEnemyManagerTask();
        player_ = stage_->GetPlayerTask();
        if (!enemies || !player_ || !collision_) return;
        for (int i = 0; i < 200; ++i)
            rig_.Spawn(i % 4, {static_cast<float>(i % 25 * 18 - 216), 560.0f + static_cast<float>(i / 25) * 9.0f});
        // One frame places the shapes and the ship.
        rig_.Step();
        player_->SetPosition(0.0f, 80.0f);
        // Six W-SHOT volleys: 30 shots, the highest still below the enemies.
        game::PlayerShotManagerTask* shots = player_->GetShotManager();
        for (int f = 0; f < 12 && shots->GetActive().Size() < 30; ++f) shots->Fire(false, true, {0.0f, 80.0f}, true);
        game::BulletManagerTask* bullets = stage_->GetBulletManager();
        for (int i = 0; bullets->GetActiveCount() < bullets->GetPoolSize() && i < 100000; ++i) {
            const float x = static_cast<float>(i % 47) * 10.0f - 230.0f;
            const float y = static_cast<float>((i / 47) % 60) * 10.0f + 30.0f;
            if (x * x + (y - 80.0f) * (y - 80.0f) < 50.0f * 50.0f) continue;
            bullets->Spawn({i % 8, 0, 0.0f, 0.0f}, 0, {x, y});
        }
    }
    bool Ready() const { return rig_.Error().empty() && collision_ && player_; }

    // What the pass tests, as plain arrays: per enemy its circles and what
    // decides which tests it takes, the shots, the ship's circles and every
    // bullet list with its radius.
    struct Flat {
        struct Enemy {
            uint32_t first, count;  // into circles
            bool shootable, ground;
        };
        std::vector<Enemy> enemies;
        std::vector<game::HitCircle> circles;
        std::vector<game::HitCircle> shots;
        game::HitCircle normal, groundCircle, ship;
        std::vector<std::vector<game::Vector2>> bullets;
        std::vector<float> radii;
    };
    Flat Flatten() {
        Flat f;
        for (game::EnemyTask& e : stage_->GetEnemyManagerTask()->GetLiveEnemies()) {
            f.enemies.push_back({static_cast<uint32_t>(f.circles.size()), static_cast<uint32_t>(e.GetHitShapeCount()),
                                 (e.GetFlags() & game::EnemyTask::kFlagShotCollision) != 0, e.GetType().kind == 0});
            for (int32_t i = 0; i < e.GetHitShapeCount(); ++i) f.circles.push_back(*e.GetHitCircle(i));
        }
        for (const game::PlayerShot& shot : player_->GetShotManager()->GetActive())
            f.shots.push_back({0, shot.x, shot.y, shot.pattern->radius});
        f.normal = player_->GetNormalCircle();
        f.groundCircle = player_->GetGroundCircle();
        f.ship = player_->GetInvincibleFrames() > 0 ? player_->GetBarrierCircle() : player_->GetNormalCircle();
        game::BulletManagerTask* bullets = stage_->GetBulletManager();
        for (int32_t type = 0; type < game::BulletManagerTask::kTypeCount; ++type) {
            f.bullets.emplace_back();
            for (const game::BulletNode& b : bullets->GetList(type)) f.bullets.back().push_back({b.x, b.y});
            f.radii.push_back(bullets->GetRadius(type));
        }
        return f;
    }
    void Pass() { collision_->Update(&time_); }
    bool Unchanged() const {
        return !player_->IsDying() && player_->GetShotManager()->GetActive().Size() == 30 &&
               stage_->GetBulletManager()->GetActiveCount() == stage_->GetBulletManager()->GetPoolSize() &&
               stage_->GetEnemyManagerTask()->GetLiveEnemyCount() == 200;
    }

private:
    // The ship fires W-SHOT.
    static rig::Options ShotOptions() {
        rig::Options options;
        options.shot = 1;
        return options;
    }

    rig::StageRig rig_;
    game::StageTask* stage_ = nullptr;
    game::CollisionManagerTask* collision_ = nullptr;
    game::PlayerTask* player_ = nullptr;
    // Not advanced anywhere here, so each pass gets the same time.
    qor::GameTime time_;
};

void BM_CollisionPass(benchmark::State& state) {
    CollisionFrame frame;
    if (!frame.Ready()) {
        state.SkipWithError("the stage was not built");
        return;
    }
    for (auto _ : state) frame.Pass();
    // Nothing touches: every pass does the whole work again.
    if (!frame.Unchanged()) state.SkipWithError("something touched");
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CollisionPass)->Unit(benchmark::kMicrosecond);

// The first circle of [first, first + count) touching `c`, as the pass asks.
int32_t FirstTouching(const std::vector<game::HitCircle>& circles, uint32_t first, uint32_t count,
                      const game::HitCircle& c) {
    for (uint32_t i = first; i < first + count; ++i)
        if (game::CirclesIntersect(circles[i], c)) return static_cast<int32_t>(i);
    return -1;
}

void BM_FlatArrayCollisionLoop(benchmark::State& state) {
    CollisionFrame frame;
    if (!frame.Ready()) {
        state.SkipWithError("the stage was not built");
        return;
    }
    const CollisionFrame::Flat f = frame.Flatten();
    int64_t contacts = 0;
    for (auto _ : state) {
        for (const CollisionFrame::Flat::Enemy& e : f.enemies) {
            if (e.shootable)
                for (const game::HitCircle& shot : f.shots)
                    contacts += FirstTouching(f.circles, e.first, e.count, shot) >= 0;
            contacts += FirstTouching(f.circles, e.first, e.count, f.normal) >= 0;
            if (e.ground) contacts += FirstTouching(f.circles, e.first, e.count, f.groundCircle) >= 0;
        }
        for (size_t type = 0; type < f.bullets.size(); ++type)
            for (const game::Vector2& b : f.bullets[type])
                contacts += game::CirclesIntersect({0, b.x, b.y, f.radii[type]}, f.ship);
        benchmark::DoNotOptimize(contacts);
    }
    if (contacts != 0) state.SkipWithError("something touched");
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlatArrayCollisionLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
