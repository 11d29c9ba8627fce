// A full pool of 1024 bullets of every type (spinning, animated,
// accelerating, a quarter of them slowed by their owner): one bullet
// update, one pass into the sprite batch with no device behind it (End
// only empties the queue), and both as one frame. Goal: the frame at least
// 300 times real time (the "x_real_time" counter, frames a second over 60).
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
#include "game/bullet/bullet_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/game_context.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "platform/gfx/recording_device.h"
#include "tools/png_file.h"
#include "tools/stage/stage_assembler.h"

namespace {

// Copies the bytes, so the vector may be changed or freed afterwards.
std::shared_ptr<qor::BinData> Buffer(const std::vector<uint8_t>& bytes) {
    auto buffer = std::make_shared<qor::BinData>(static_cast<uint32_t>(bytes.size()), nullptr);
    std::copy(bytes.begin(), bytes.end(), buffer->GetData());
    return buffer;
}

// Two owners: enemy 0 lets its bullets fly, enemy 1 holds them at half speed.
const char* const kSource =
    "[enemies]\ne hp=10\n[spawns]\ns type=e main=idle death=idle\n[code]\nidle: Wait 100000000\n End\n"
    "[timeline]\nset 100000000\n  Nop\n";

// Builds a stage with two owners and a full bullet pool, with no graphics device attached while it
// runs. The constructor supplies the content first, then the context and the stage, then the
// enemies, and fills the pool last. Callers check Ok before Update or Draw, because a failed
// set-up leaves pointers null.
class BulletField {
public:
    BulletField() {
        app_.BindParams(nullptr, nullptr, nullptr);
        auto content = std::make_unique<qor::content::ContentManager>(nullptr);
        content->Start();
        // Kept because the application takes over the unique_ptr, while content is still to be
        // added.
        qor::content::ContentManager* manager = content.get();
        app_.AdoptContentManager(std::move(content));
        std::vector<uint8_t> bytes;
        std::string error;
        if (!tools::AssembleStage(kSource, &bytes, &error)) std::fprintf(stderr, "%s\n", error.c_str());
        auto data = game::LoadStageData(Buffer(bytes));
        manager->AddContent(nullptr, qor::content::ContentType::kStageData, "stage01a.bstg", data);
        // The sheet's size, made while a device is there to take it.
        app_.GetGraphicsDevice()->SetDevice(&device_);
        std::vector<uint8_t> png;
        // 512 * 256 pixels of four 0xFF bytes: an opaque white sheet.
        std::vector<uint8_t> white(512u * 256u * 4u, 0xFF);
        tools::EncodePng(512, 256, tools::PixelLayout::kRgba, white.data(), &png);
        texture_ = qor::content::ContentReaderTexture2D(app_.GetGraphicsDevice()).ReadTexture(Buffer(png));
        app_.GetGraphicsDevice()->SetDevice(nullptr);
        manager->AddContent(nullptr, qor::content::ContentType::kTexture2D, "bullet.png", texture_);

        context_ = std::make_unique<game::GameContext>(&app_);
        context_->Start(1, game::GameContext::kNormalPlay, 0, 0, false, nullptr);
        stage_ = app_.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app_, context_.get()));
        bullets_ = stage_->GetBulletManager();
        game::EnemyManagerTask* enemies = stage_->GetEnemyManagerTask();
        // Leaves batch_ null and the pool unfilled. Without a bullet manager, Ok then reports the
        // failure.
        if (!bullets_ || !enemies) return;
        enemies->CreateEnemy(data->GetSpawnRecord(0), {0.0f, 300.0f}, 0);
        enemies->CreateEnemy(data->GetSpawnRecord(0), {0.0f, 300.0f}, 0);
        // The second enemy created is entry 1, the owner that Refill names for a quarter of the
        // bullets.
        enemies->GetEntry(1)->flags = game::EnemyTableEntry::kHalfSpeed;
        batch_ = std::make_unique<qor::graphics::SpriteBatch>(app_.GetGraphicsDevice());
        Refill();
    }
    ~BulletField() {
        // The stage goes before the context it was given a pointer to. The device is attached
        // again before the texture is released, as it was when the texture was made.
        stage_.reset();
        app_.GetTaskManager()->ResetRoot(&app_);
        app_.GetGraphicsDevice()->SetDevice(&device_);
        texture_.reset();
    }
    bool Ok() const { return bullets_ && bullets_->GetTexture(); }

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
    // Declared before app_ so that it is destroyed after it: the destructor leaves the
    // application's graphics device pointing here.
    platform::gfx::RecordingDevice device_;
    AppGame app_;
    std::shared_ptr<qor::graphics::Texture2D> texture_;
    std::unique_ptr<game::GameContext> context_;
    std::shared_ptr<game::StageTask> stage_;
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
