// The task tree's update walk against the same virtual calls over a vector.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/game_task_manager.h"

namespace {

// Every benchmark here updates this many tasks per iteration, so their times per item compare
// directly.
constexpr int kTasks = 10'000;

class CountTask : public qor::GameTask {
public:
    CountTask() : qor::GameTask(nullptr, "CountTask") {}
    // The counter is passed to DoNotOptimize so the compiler must keep the increment. The time
    // argument is ignored, so a default GameTime serves all callers.
    void Update(qor::GameTime*) override { benchmark::DoNotOptimize(++counter); }
    int counter = 0;
};

void BM_TaskTreeWalkFlat(benchmark::State& state) {
    qor::GameTaskManager manager(nullptr);
    for (int i = 0; i < kTasks; ++i) manager.GetRootTask()->AddChild(new CountTask);
    qor::GameTime time;
    for (auto _ : state) manager.Update(&time);
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_TaskTreeWalkFlat);

// 100 managers of 99 children each, as a stage's managers hold their objects.
void BM_TaskTreeWalkTwoLevels(benchmark::State& state) {
    qor::GameTaskManager manager(nullptr);
    for (int i = 0; i < 100; ++i) {
        // The parents are counting tasks too: 100 + 100 x 99 = 10,000 updates, the same total as
        // the flat tree.
        auto parent = manager.GetRootTask()->AddChild(new CountTask);
        for (int j = 0; j < 99; ++j) parent->AddChild(new CountTask);
    }
    qor::GameTime time;
    for (auto _ : state) manager.Update(&time);
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_TaskTreeWalkTwoLevels);

// The baseline: separately allocated tasks called through base pointers, with no tree to walk.
// What the trees take beyond this is the cost of the walk.
void BM_VirtualCallsOverVector(benchmark::State& state) {
    std::vector<std::shared_ptr<qor::GameTask>> tasks;
    tasks.reserve(kTasks);
    for (int i = 0; i < kTasks; ++i) tasks.emplace_back(new CountTask);
    qor::GameTime time;
    for (auto _ : state)
        for (auto& t : tasks) t->Update(&time);
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_VirtualCallsOverVector);

}  // namespace
