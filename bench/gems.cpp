// A full pool of 1024 gems of every type, half of them homing on the ship:
// one gem update, the pickup pass the collision manager makes over them
// (attract and collect circles against every gem), and one pass into the
// sprite batch with no device behind it, each alone and as one frame.
// Goal: the frame at least 300 times real time (the "x_real_time" counter,
// frames a second over 60).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "engine/content/bin_data.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/content_readers.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"
#include "game/gem/gem_manager_task.h"
#include "game/game_context.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "platform/gfx/recording_device.h"
#include "tools/png_file.h"
#include "tools/stage/stage_assembler.h"

namespace {

std::shared_ptr<qor::BinData> Buffer(const std::vector<uint8_t>& bytes) {
    auto buffer = std::make_shared<qor::BinData>(static_cast<uint32_t>(bytes.size()), nullptr);
    std::copy(bytes.begin(), bytes.end(), buffer->GetData());
    return buffer;
}

const char* const kSource = "[timeline]\nset 100000000\n  Nop\n";

// The ship sits still low on the field; the circles are the defaults'.
constexpr float kShipX = 0.0f, kShipY = 72.0f;
constexpr float kAttractRadius = 80.0f, kCollectRadius = 16.0f;

class GemField {
public:
    GemField() {
        app_.BindParams(nullptr, nullptr, nullptr);
        auto content = std::make_unique<qor::content::ContentManager>(nullptr);
        content->Start();
        qor::content::ContentManager* manager = content.get();
        app_.AdoptContentManager(std::move(content));
        std::vector<uint8_t> bytes;
        std::string error;
        if (!tools::AssembleStage(kSource, &bytes, &error)) std::fprintf(stderr, "%s\n", error.c_str());
        manager->AddContent(nullptr, qor::content::ContentType::kStageData, "stage01a.bstg",
                            game::LoadStageData(Buffer(bytes)));
        // The sheet's size, made while a device is there to take it.
        app_.GetGraphicsDevice()->SetDevice(&device_);
        std::vector<uint8_t> png;
        std::vector<uint8_t> white(512u * 512u * 4u, 0xFF);
        tools::EncodePng(512, 512, tools::PixelLayout::kRgba, white.data(), &png);
        texture_ = qor::content::ContentReaderTexture2D(app_.GetGraphicsDevice()).ReadTexture(Buffer(png));
        app_.GetGraphicsDevice()->SetDevice(nullptr);
        manager->AddContent(nullptr, qor::content::ContentType::kTexture2D, "crystal.png", texture_);

        context_ = std::make_unique<game::GameContext>(&app_);
        context_->Start(1, game::GameContext::kNormalPlay, 0, 0, false, nullptr);
        stage_ = app_.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app_, context_.get()));
        gems_ = stage_->GetGemManager();
        if (!gems_) return;
        batch_ = std::make_unique<qor::graphics::SpriteBatch>(app_.GetGraphicsDevice());
        Refill();
    }
    ~GemField() {
        stage_.reset();
        app_.GetTaskManager()->ResetRoot(&app_);
        app_.GetGraphicsDevice()->SetDevice(&device_);
        texture_.reset();
    }
    bool Ok() const { return gems_ && gems_->GetTexture(); }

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
    platform::gfx::RecordingDevice device_;
    AppGame app_;
    std::shared_ptr<qor::graphics::Texture2D> texture_;
    std::unique_ptr<game::GameContext> context_;
    std::shared_ptr<game::StageTask> stage_;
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
