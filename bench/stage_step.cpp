// One stage step, without drawing, at the densest moment of stage 5 in
// RANKER: the build's own content, the ship kept alive (debug invincibility)
// and left without input, so the stage plays itself out to its boss. The
// setup plays the stage once to find the frame where the bullet and gem
// pools are fullest, then plays it again to just before it; the benchmark
// steps the 300 frames around it. Goal: at least 100 times real time (the
// "x_real_time" counter, steps a second over 60).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "app/app_game.h"
#include "app/param_table.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/game_time.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/game_context.h"
#include "game/gem/gem_manager_task.h"
#include "game/stage_data.h"
#include "game/stage_task.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStage = 5;
constexpr int kRanker = 1;
constexpr int kScanFrames = 4 * 60 * 60;
constexpr int kMeasuredFrames = 300;

class StageFileReader : public qor::content::IContentReader {
public:
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData> bytes) override {
        return game::ContentReaderStageData().Read(name, std::move(bytes));
    }
};

// The build's content folder: beside the benchmark's own folder.
fs::path BuiltContent() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "content";
}

// A started application over a private copy of the build's archives (the
// engine opens a file for one reader at a time), with stage 5 RANKER on its
// task tree.
class StageFive {
public:
    StageFive() {
        const fs::path content = folder_ / "content";
        std::error_code ec;
        fs::create_directories(content, ec);
        for (const char* name : {"static.pac", "common.pac", "game.pac", "stage05.pac"})
            fs::copy_file(BuiltContent() / name, content / name, fs::copy_options::overwrite_existing, ec);
        app_.SetProgramFolder(folder_.string());
        app_.Initialize();
        qor::content::ContentManager* manager = app_.GetContentManager();
        const char* ext[] = {".bstg"};
        manager->RegisterReader(qor::content::ContentType::kStageData, 1, ext, std::make_shared<StageFileReader>());
        for (const char* name : {"static.pac", "common.pac", "game.pac", "stage05.pac"})
            ok_ = qor::content::LoadArchiveAndWait(*manager, (content / name).string()) && ok_;
        app_.LoadContent();
        app_.SetDebugInvincibility(true);
        context_ = std::make_unique<game::GameContext>(&app_);
        context_->Start(kStage, game::GameContext::kNormalPlay, kRanker, 0, false, nullptr);
        stage_ = app_.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app_, context_.get()));
    }
    ~StageFive() {
        stage_.reset();
        app_.GetTaskManager()->ResetRoot(&app_);
        app_.UnloadContent();
        app_.Shutdown();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    bool Ok() const { return ok_ && stage_ && stage_->GetBulletManager(); }
    void Step() { app_.GetTaskManager()->Update(&time_); }
    int32_t Crowd() const {
        const game::BulletManagerTask* bullets = stage_->GetBulletManager();
        const game::GemManagerTask* gems = stage_->GetGemManager();
        return (bullets ? bullets->GetActiveCount() : 0) + (gems ? gems->GetActiveCount() : 0);
    }
    int32_t Enemies() const {
        const game::EnemyManagerTask* enemies = stage_->GetEnemyManagerTask();
        return enemies ? enemies->GetLiveEnemyCount() : 0;
    }

private:
    fs::path folder_ = fs::temp_directory_path() / ("korvane-stage-step-" + std::to_string(::getpid()));
    AppGame app_;
    std::unique_ptr<game::GameContext> context_;
    std::shared_ptr<game::StageTask> stage_;
    qor::GameTime time_;
    bool ok_ = true;
};

void BM_StageFiveRankerDensestStep(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    int densest = 0;
    int32_t most = -1;
    {
        StageFive scan;
        if (!scan.Ok()) {
            state.SkipWithError("no stage 5 content: build the game first");
            return;
        }
        for (int f = 0; f < kScanFrames; ++f) {
            scan.Step();
            if (scan.Crowd() > most) most = scan.Crowd(), densest = f;
        }
    }
    StageFive stage;
    const int from = densest > kMeasuredFrames / 2 ? densest - kMeasuredFrames / 2 : 0;
    for (int f = 0; f < from; ++f) stage.Step();
    int64_t crowd = 0;
    for (auto _ : state) {
        stage.Step();
        crowd += stage.Crowd();
    }
    state.counters["densest_frame"] = densest;
    state.counters["peak_bullets_and_gems"] = most;
    state.counters["mean_bullets_and_gems"] =
        static_cast<double>(crowd) / static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["enemies_at_end"] = stage.Enemies();
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StageFiveRankerDensestStep)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
