// A full pool of 1024 gems of every type, half of them homing on the ship:
// one gem update, the pickup pass the collision manager makes over them
// (attract and collect circles against every gem), and one pass into the
// sprite batch with no device behind it, each alone and as one frame.
// Goal: the frame at least 300 times real time (the "x_real_time" counter,
// frames a second over 60).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "engine/graphics/sprite_batch.h"
#include "game/gem/gem_manager_task.h"
#include "game/stage_task.h"
#include "tests/rig/stage_rig.h"

namespace {

const char* const kSource = "[timeline]\nset 100000000\n  Nop\n";

// The ship sits still low on the field; the circles are the defaults'.
constexpr float kShipX = 0.0f, kShipY = 72.0f;
constexpr float kAttractRadius = 80.0f, kCollectRadius = 16.0f;

class GemField {
public:
    GemField() {
        rig_.AddStageSource(kSource);
        rig_.AddWhiteTexture("crystal.png", 512, 512);
        gems_ = rig_.Start()->GetGemManager();
        if (!gems_) return;
        batch_ = std::make_unique<qor::graphics::SpriteBatch>(rig_.App().GetGraphicsDevice());
        Refill();
    }
    bool Ok() const { return rig_.Error().empty() && gems_ && gems_->GetTexture(); }

    // Whatever was collected or fell out comes back: the pool stays full,
    // every other gem homing from wherever it starts.
    void Refill() {
        while (!gems_->GetFreeList().Empty()) {
            const uint32_t i = next_++;
            const float x = -250.0f + static_cast<float>((i * 37u) % 500u);
            const float y = 100.0f + static_cast<float>((i * 53u) % 560u);
            const int32_t type = static_cast<int32_t>(i % 11u);
            if (!gems_->Spawn(type, {x, y})) break;
            gems_->GetList(type).Back().attracted = (i & 1u) ? 1 : 0;
        }
    }
    void Update() {
        gems_->Step({kShipX, kShipY}, true);
        Refill();
    }
    // Each gem against the two circles, in type order.
    void Collide() {
        for (int32_t t = 0; t < game::GemManagerTask::kTypeCount; ++t) {
            const float r = gems_->GetRadius(t);
            gems_->GetList(t).ForEach([&](game::Gem& g) {
                const float dx = g.x - kShipX;
                const float dy = g.y - kShipY;
                const float d2 = dx * dx + dy * dy;
                const float collect = r + kCollectRadius;
                const float attract = r + kAttractRadius;
                if (d2 < collect * collect) {
                    gems_->Release(g);
                    ++collected_;
                } else if (d2 < attract * attract) {
                    g.attracted = 1;
                }
            });
        }
    }
    void Draw() { gems_->DrawSprites(*batch_); }
    const game::GemManagerTask& Gems() const { return *gems_; }

private:
    rig::StageRig rig_;
    game::GemManagerTask* gems_ = nullptr;
    std::unique_ptr<qor::graphics::SpriteBatch> batch_;
    uint32_t next_ = 0;
    uint64_t collected_ = 0;
};

void Report(benchmark::State& state, const GemField& field) {
    state.counters["gems"] = field.Gems().GetActiveCount();
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}

void BM_GemUpdate(benchmark::State& state) {
    GemField field;
    if (!field.Ok()) return state.SkipWithError("no gem manager or sheet");
    for (auto _ : state) field.Update();
    Report(state, field);
}
BENCHMARK(BM_GemUpdate)->Unit(benchmark::kMicrosecond);

void BM_GemDraw(benchmark::State& state) {
    GemField field;
    if (!field.Ok()) return state.SkipWithError("no gem manager or sheet");
    for (auto _ : state) field.Draw();
    Report(state, field);
}
BENCHMARK(BM_GemDraw)->Unit(benchmark::kMicrosecond);

void BM_GemFrame(benchmark::State& state) {
    GemField field;
    if (!field.Ok()) return state.SkipWithError("no gem manager or sheet");
    for (auto _ : state) {
        field.Update();
        field.Collide();
        field.Draw();
    }
    Report(state, field);
}
BENCHMARK(BM_GemFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
