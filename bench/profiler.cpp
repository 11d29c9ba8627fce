// What timing costs: a profile section opened and closed against the two
// reads of the counter it is allowed, with the allocations it makes; and
// the hit-shape overlay's draw per circle.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "app/app_game.h"
#include "debug/debug_manager_task.h"
#include "debug/hit_shape_overlay.h"
#include "debug/profile_scope.h"
#include "debug/profile_task.h"
#include "engine/graphics/colors.h"
#include "engine/graphics/graphics_device.h"
#include "engine/memory/app_allocator.h"
#include "platform/gfx/recording_device.h"
#include "platform/system/clock.h"

namespace {

using qor::graphics::Colors;

// Every allocation made through global new while it is the current pool.
class CountingPool : public AppAllocator {
public:
    CountingPool() : AppAllocator(15) {}
    void* AllocateTagged(size_t size, uint32_t tag, uint32_t line) override {
        count.fetch_add(1, std::memory_order_relaxed);
        return AppAllocator::AllocateTagged(size, tag, line);
    }
    std::atomic<int64_t> count{0};
};

// Routes global new through a counting pool for its lifetime. Counts stay
// at 0 in builds that leave new with the runtime; `works` tells.
class AllocationCounter {
public:
    AllocationCounter() : saved_(GetCurrentAllocator()), main_(&Pool()) {
        SetCurrentAllocator(&main_);
        const int64_t before = Pool().count;
        int* probe = new int(0);
        benchmark::DoNotOptimize(probe);
        delete probe;
        works = Pool().count > before;
        start_ = Pool().count;
    }
    ~AllocationCounter() { SetCurrentAllocator(saved_); }
    int64_t Count() const { return Pool().count - start_; }
    bool works = false;

private:
    // Blocks made through it may be freed after it is gone.
    static CountingPool& Pool() {
        static CountingPool* pool = new CountingPool;
        return *pool;
    }
    nolt::IAllocator* saved_;
    MainAllocator main_;
    int64_t start_ = 0;
};

void ReportAllocations(benchmark::State& state, const AllocationCounter& counter, int64_t sections) {
    state.counters["allocs_per_section"] =
        counter.works && sections > 0 ? static_cast<double>(counter.Count()) / static_cast<double>(sections) : -1.0;
}

// A section the way the managers open one: the scope finds the profiler
// through the application's debug manager. A frame holds 64 sections, so
// every 64th turn starts a new one (its cost is shared among them).
void BM_ProfileScope(benchmark::State& state) {
    AppGame app;
    auto profile = debug::InstallDebugManager(&app)->GetProfileTask();
    int64_t sections = 0;
    int inFrame = 0;
    AllocationCounter allocations;
    for (auto _ : state) {
        {
            debug::ProfileScope scope(&app, "BulletManagerTask::Update", Colors::Black);
            benchmark::DoNotOptimize(scope);
        }
        ++sections;
        if (++inFrame == debug::ProfileTask::kMaxRecords) {
            profile->ResetFrame();
            inFrame = 0;
        }
    }
    ReportAllocations(state, allocations, sections);
}
BENCHMARK(BM_ProfileScope);

// Begin and End on the profiler itself, without the lookup.
void BM_ProfileBeginEnd(benchmark::State& state) {
    AppGame app;
    auto profile = debug::InstallDebugManager(&app)->GetProfileTask();
    int64_t sections = 0;
    int inFrame = 0;
    AllocationCounter allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile->Begin("BulletManagerTask::Update", Colors::Black));
        benchmark::DoNotOptimize(profile->End());
        ++sections;
        if (++inFrame == debug::ProfileTask::kMaxRecords) {
            profile->ResetFrame();
            inFrame = 0;
        }
    }
    ReportAllocations(state, allocations, sections);
}
BENCHMARK(BM_ProfileBeginEnd);

// What a section may cost: the two reads of the high-resolution counter.
void BM_TwoCounterReads(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::system::QueryCounter());
        benchmark::DoNotOptimize(platform::system::QueryCounter());
    }
}
BENCHMARK(BM_TwoCounterReads);

// 2,000 circles (a screen full of bullets) in one line-list draw into the
// recording device; the counter gives the time per circle.
void BM_HitShapeOverlayDraw(benchmark::State& state) {
    platform::gfx::RecordingDevice device(480, 640);
    qor::graphics::GraphicsDevice graphics;
    graphics.SetDevice(&device);
    graphics.OnResetDevice();
    debug::HitShapeOverlay overlay(&graphics);
    constexpr int kCircles = 2000;
    for (int i = 0; i < kCircles; ++i)
        overlay.Push({debug::kShapeBullet, float(i % 480 - 240), float(i % 640), 3.0f + float(i % 5)});
    for (auto _ : state) {
        overlay.Draw();
        state.PauseTiming();
        device.ClearCalls();
        state.ResumeTiming();
    }
    state.counters["per_circle"] =
        benchmark::Counter(kCircles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    graphics.SetDevice(nullptr);
}
BENCHMARK(BM_HitShapeOverlayDraw);

}  // namespace
