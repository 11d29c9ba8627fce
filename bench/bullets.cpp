// A full pool of 1024 bullets of every type (spinning, animated,
// accelerating, a quarter of them slowed by their owner): one bullet
// update, one pass into the sprite batch with no device behind it (End
// only empties the queue), and both as one frame. Goal: the frame at least
// 300 times real time (the "x_real_time" counter, frames a second over 60).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "engine/graphics/sprite_batch.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/stage_task.h"
#include "tests/rig/stage_rig.h"

namespace {

// Two owners: enemy 0 lets its bullets fly, enemy 1 holds them at half speed.
const char* const kSource =
    "[enemies]\ne hp=10\n[spawns]\ns type=e main=idle death=idle\n[code]\nidle: Wait 100000000\n End\n"
    "[timeline]\nset 100000000\n  Nop\n";

class BulletField {
public:
    BulletField() {
        rig_.AddStageSource(kSource);
        rig_.AddWhiteTexture("bullet.png", 512, 256);
        game::StageTask* stage = rig_.Start();
        bullets_ = stage->GetBulletManager();
        game::EnemyManagerTask* enemies = stage->GetEnemyManagerTask();
        if (!bullets_ || !enemies) return;
        rig_.Spawn(0, {0.0f, 300.0f});
        rig_.Spawn(0, {0.0f, 300.0f});
        enemies->GetEntry(1)->flags = game::EnemyTableEntry::kHalfSpeed;
        batch_ = std::make_unique<qor::graphics::SpriteBatch>(rig_.App().GetGraphicsDevice());
        Refill();
    }
    bool Ok() const { return rig_.Error().empty() && bullets_ && bullets_->GetTexture(); }

    // Whatever left the field comes back: the pool stays full. Slow bullets
    // spread over the field, every type, every heading, each accelerating.
    void Refill() {
        // Ends only because each Spawn takes an entry off the free list; a Spawn that took none
        // would loop forever.
        while (!bullets_->GetFreeList().Empty()) {
            const uint32_t i = next_++;
            // 37 shares no factor with 460, nor 53 with 500, so the positions step through all
            // whole x from -230 to 229 and y from 70 to 569 before repeating. For i = 13, 481 %
            // 460 = 21 gives x = -209, and 689 % 500 = 189 gives y = 259.
            const float x = -230.0f + static_cast<float>((i * 37u) % 460u);
            const float y = 70.0f + static_cast<float>((i * 53u) % 500u);
            // The heading wraps at 16 bits: i = 24 gives 65544, stored as 8, so successive rounds
            // are slightly shifted.
            const game::BulletSpawnDesc desc{static_cast<int32_t>(i % 16u), static_cast<uint16_t>(i * 2731u), 0.4f,
                                             0.002f};
            // Type and owner both come from i, so the slowed bullets have only types 0, 4, 8 and
            // 12.
            bullets_->Spawn(desc, i % 4u == 0 ? 1 : 0, {x, y});
        }
    }
    // Refilling is part of the measured time, but spawns only as many bullets as the pool has
    // lost.
    void Update() {
        bullets_->Update(nullptr);
        Refill();
    }
    void Draw() { bullets_->DrawSprites(*batch_); }
    const game::BulletManagerTask& Bullets() const { return *bullets_; }

private:
    rig::StageRig rig_;
    // Owned by the stage, so not to be used once stage_ is reset.
    game::BulletManagerTask* bullets_ = nullptr;
    std::unique_ptr<qor::graphics::SpriteBatch> batch_;
    uint32_t next_ = 0;
};

// kIsRate divides by the measured time: 18000 iterations in one second give 18000 / 60 = 300 times
// real time. This holds only while one iteration stands for one frame.
void Report(benchmark::State& state, const BulletField& field) {
    state.counters["bullets"] = field.Bullets().GetActiveCount();
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}

// The field is built before the loop, so its set-up is not timed.
void BM_BulletUpdate(benchmark::State& state) {
    BulletField field;
    if (!field.Ok()) return state.SkipWithError("no bullet manager or sheet");
    for (auto _ : state) field.Update();
    Report(state, field);
}
BENCHMARK(BM_BulletUpdate)->Unit(benchmark::kMicrosecond);

// No update runs between iterations, so the bullets stay where the constructor spawned them and
// the passes are comparable.
void BM_BulletDraw(benchmark::State& state) {
    BulletField field;
    if (!field.Ok()) return state.SkipWithError("no bullet manager or sheet");
    for (auto _ : state) field.Draw();
    Report(state, field);
}
BENCHMARK(BM_BulletDraw)->Unit(benchmark::kMicrosecond);

// Draws after updating, so the refilled pool is what gets drawn.
void BM_BulletFrame(benchmark::State& state) {
    BulletField field;
    if (!field.Ok()) return state.SkipWithError("no bullet manager or sheet");
    for (auto _ : state) {
        field.Update();
        field.Draw();
    }
    Report(state, field);
}
BENCHMARK(BM_BulletFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
