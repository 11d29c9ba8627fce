// One stage update with 200 enemies, each with a small model and four
// threads that move and turn: the enemies' share of a busy frame. Goal: at
// least 700 times real time in both cases (the "x_real_time" counter,
// updates a second over 60). Beside it, the yardstick: the same 800 threads'
// free motion as a plain loop over flat arrays, with nothing else an enemy
// does; compare the two from one interleaved run
// (--benchmark_enable_random_interleaving=true).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/deterministic.h"
#include "engine/models/sa_rotation.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/stage_task.h"
#include "tests/rig/stage_rig.h"
#include "tools/models/sab_writer.h"

namespace {

using tools::models::FloatKey;

// A root, a body and a muzzle; one looping motion on the muzzle.
tools::models::ModelDesc SmallModel() {
    tools::models::ModelDesc m;
    const char* names[] = {"root", "body", "bullet0"};
    for (int i = 0; i < 3; ++i) {
        tools::models::NodeDesc n;
        n.name = names[i];
        n.parent = static_cast<int16_t>(i == 0 ? -1 : 0);
        n.kind = i == 1 ? 0 : 1;
        n.atlas = i == 1 ? 1 : 0;
        n.width = n.height = 32.0f;
        n.y = static_cast<float>(i * 4 - 8);
        m.nodes.push_back(n);
    }
    m.atlases.emplace_back();
    m.atlases.push_back({"enemy", "enemy.png", {{"whole", 0, 0, 1, 1}}});
    tools::models::MotionDesc motion;
    motion.name = "spin";
    motion.length = 60;
    tools::models::TrackDesc track;
    track.node = 2;
    track.channels[qor::sa::kChannelX] = {FloatKey(0, qor::sa::kInterpLinear, 0.0f),
                                          FloatKey(59, qor::sa::kInterpLinear, 6.0f)};
    motion.tracks.push_back(track);
    m.motions.push_back(motion);
    tools::models::LinkTree(m);
    return m;
}

// Four threads that move and turn: the main one wobbles, one circles, one
// sways with the muzzle turned by its heading, one spirals. With `aiming`
// the swaying thread also turns toward the player, the fourth follows the
// player and the model faces its motion: a heading from a vector for each,
// every frame. Each thread starts its loop from its enemy's spawn point
// again, so all stay on screen however long the benchmark runs.
std::string Source(bool aiming) {
    std::string s = R"([enemies]
e hp=100 model="enemy.sab" shape=1,1,12 shape=2,3,6
[spawns]
s type=e main=main death=death
[code]
main: SetActiveMotion 0 true
)";
    if (aiming) s += "  SetActiveCurveFollow true\n";
    s += R"(  CreateSubTask 1 circle
  CreateSubTask 2 sway
  CreateSubTask 3 fourth
wobble: MoveAbsPos 0 0 0 false
  SetAbsVel 0.5 0 false
  SetAbsAngle 90 20 false
  Wait 20
  SetAbsAngle 270 20 false
  Wait 20
  Jump wobble
circle: MoveAbsPos 0 0 0 false
  SetAbsVel 1 0 false
  SetAbsAvel 3 0 false
  Wait 120
  Jump circle
sway: SetSyncNodeRot 2
  SetAbsVel 0.7 0 false
loop: MoveAbsPos 0 0 0 false
  SetRelAngle 180 30 true
)";
    s += aiming ? "  SetAngleFollow 2 10 false\n" : "  Wait 10\n";
    s += "  Jump loop\n";
    s += aiming
             ? "fourth: MoveAbsPos 0 0 0 false\n  MoveFollow 1 0.2 60 true\n  MoveRelPos 0 0 30 true\n  Jump fourth\n"
             : "fourth: MoveAbsPos 0 0 0 false\n  SetAbsVel 0.2 0 false\n  SetAbsAvel 1 0 false\n  SetRelAvel 2 60 "
               "true\n"
               "  SetAbsAvel 1 30 true\n  Jump fourth\n";
    s += "death: End\n[timeline]\nset 100000000\n  Nop\n";
    return s;
}

class EnemyFrame {
public:
    explicit EnemyFrame(bool aiming) {
        rig_.AddStageSource(Source(aiming));
        rig_.AddModel("enemy.sab", SmallModel());
        enemies_ = rig_.Start()->GetEnemyManagerTask();
        if (!enemies_) return;
        for (int i = 0; i < 200; ++i)
            rig_.Spawn(0, {static_cast<float>(i % 20 * 20 - 190), 250.0f + static_cast<float>(i / 20) * 30.0f});
    }

    bool Ready() const { return rig_.Error().empty() && enemies_; }
    void Update() { rig_.Step(); }
    int32_t Live() const { return enemies_->GetLiveEnemyCount(); }

private:
    rig::StageRig rig_;
    game::EnemyManagerTask* enemies_ = nullptr;
};

// Argument 0: threads that turn by their own angular speeds; 1: aiming too.
void BM_EnemyStageUpdate(benchmark::State& state) {
    EnemyFrame frame(state.range(0) != 0);
    if (!frame.Ready()) return state.SkipWithError("the stage was not built");
    for (auto _ : state) frame.Update();
    if (frame.Live() != 200) state.SkipWithError("enemies left the field");
    state.counters["enemies"] = frame.Live();
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnemyStageUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The movers' integration alone, 200 enemies of four threads, as flat
// arrays: turn, heading's sine and cosine, speed, offset; then each enemy's
// position as the sum of its threads' offsets.
void BM_PlainLoopMotion800(benchmark::State& state) {
    constexpr int kEnemies = 200;
    constexpr int kMovers = kEnemies * 4;
    std::vector<float> x(kMovers, 0.0f), y(kMovers, 0.0f), speed(kMovers), angularSpeed(kMovers);
    std::vector<int32_t> angle(kMovers, 0x8000);
    std::vector<float> enemyX(kEnemies), enemyY(kEnemies);
    for (int i = 0; i < kMovers; ++i) {
        speed[i] = 0.2f + static_cast<float>(i % 4) * 0.25f;
        angularSpeed[i] = static_cast<float>(i % 7) - 3.0f;
    }
    for (auto _ : state) {
        for (int i = 0; i < kMovers; ++i) {
            const float turn = angularSpeed[i] * 32768.0f / 180.0f;
            angle[i] = qor::math::AddAngle(angle[i], qor::math::TruncToInt(turn));
            const qor::sa::SASinCos sc = qor::sa::AngleSinCos(static_cast<uint32_t>(angle[i]));
            x[i] = x[i] + speed[i] * sc.sin;
            y[i] = y[i] + speed[i] * sc.cos;
        }
        for (int e = 0; e < kEnemies; ++e) {
            float sx = 0.0f, sy = 0.0f;
            for (int t = 0; t < 4; ++t) {
                sx = sx + x[e * 4 + t];
                sy = sy + y[e * 4 + t];
            }
            enemyX[e] = sx;
            enemyY[e] = sy;
        }
        benchmark::DoNotOptimize(enemyX.data());
        benchmark::DoNotOptimize(enemyY.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLoopMotion800)->Unit(benchmark::kMicrosecond);

}  // namespace
