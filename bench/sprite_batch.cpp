// Sprite batch costs: building a full pass against a plain vertex loop, and
// drawing frames of full passes headless through OpenGL.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/content_readers.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/offscreen_context.h"
#include "platform/gfx/recording_device.h"
#include "tools/white_texture.h"

namespace {

using namespace qor::graphics;

std::shared_ptr<qor::BinData> WhitePng() {
    auto png = tools::WhiteTexturePng(16);
    auto data = std::make_shared<qor::BinData>(uint32_t(png.size()), nullptr);
    std::memcpy(data->GetData(), png.data(), png.size());
    return data;
}

// Queues 2048 sprites, four vertices each, sharing one texture, blend mode and filter. Position
// and angle change with i, so every sprite has its own rotation to work out.
void QueuePass(SpriteBatch& batch, Texture2D* texture) {
    RectangleF src{0, 0, 16, 16};
    for (int i = 0; i < 2048; ++i) {
        batch.Draw(texture, {float(i % 480), float((i * 7) % 640)}, &src, 0xffffffff, float(i) * 0.01f, {8, 8}, {1, 1},
                   0.0f, kBlendAlpha, kFilterPoint);
    }
}

// The batch's work with no device behind it: End only empties the queue.
void BM_SpriteBatchRotated2048(benchmark::State& state) {
    platform::gfx::RecordingDevice device;
    GraphicsDevice graphics;
    graphics.SetDevice(&device);
    // The device is attached only while the texture is made. It is detached before the batch is
    // built, which leaves the timed loop nothing to draw to.
    auto texture = qor::content::ContentReaderTexture2D(&graphics).ReadTexture(WhitePng());
    graphics.SetDevice(nullptr);
    SpriteBatch batch(&graphics);
    for (auto _ : state) {
        QueuePass(batch, texture.get());
        // Read before End, which empties the queue.
        benchmark::DoNotOptimize(batch.GetVertices().data());
        batch.End();
    }
    state.SetItemsProcessed(state.iterations() * 2048);
    // The device goes back in so that the texture is released with the device it was created on
    // still attached.
    graphics.SetDevice(&device);
    texture.reset();
}
BENCHMARK(BM_SpriteBatchRotated2048);

// The same 8192 vertices written by a plain loop.
void BM_PlainLoop8192Vertices(benchmark::State& state) {
    std::vector<SpriteVertex> vertices;
    // Reserved once outside the timing. clear() keeps the capacity, so the loop never pays for an
    // allocation.
    vertices.reserve(8192);
    for (auto _ : state) {
        for (int i = 0; i < 2048; ++i) {
            // With s = sin(-r), the sums below come to x cos r - y sin r and y cos r + x sin r, a
            // turn by r.
            const float r = float(i) * 0.01f, s = std::sin(-r), c = std::cos(-r);
            const float px = float(i % 480), py = float((i * 7) % 640);
            // Corners of a 16-pixel square around its origin (8, 8), moved half a pixel: 0 - 8 -
            // 0.5 = -8.5 and 16 - 8 - 0.5 = 7.5.
            const float xs[2] = {-8.5f, 7.5f}, ys[2] = {-8.5f, 7.5f};
            for (int k = 0; k < 4; ++k) {
                // Bit 0 of k picks the x side and bit 1 the y side: k = 2 gives (-8.5, 7.5) with
                // texture coordinates (0, 1).
                const float x = xs[k & 1], y = ys[k >> 1];
                vertices.push_back(
                    {x * c + y * s + px, y * c - x * s + py, 0.0f, 1.0f, 0xffffffff, float(k & 1), float(k >> 1)});
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        vertices.clear();
    }
    state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(BM_PlainLoop8192Vertices);

// A frame of 40 full passes drawn into the playfield target through OpenGL
// (Mesa's software renderer when run headless).
void BM_Frame40PassesOf2048(benchmark::State& state) {
    // Declared before the device that uses its window, so it is destroyed after it.
    platform::gfx::OffscreenContext context(480, 640);
    if (!context.IsValid()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    platform::gfx::GlDevice device(context.Window());
    GraphicsDevice graphics;
    graphics.SetDevice(&device);
    graphics.OnResetDevice();
    {
        // The inner block ends the lives of the texture and the batch before the device is
        // reported lost and detached below.
        auto texture = qor::content::ContentReaderTexture2D(&graphics).ReadTexture(WhitePng());
        RenderTarget2D* target = new RenderTarget2D(&graphics);
        graphics.SetRenderTarget(target);
        graphics.SetViewport({0, 0, 480, 640, 0.0f, 1.0f});
        SpriteBatch batch(&graphics);
        for (auto _ : state) {
            for (int pass = 0; pass < 40; ++pass) {
                batch.Begin();
                QueuePass(batch, texture.get());
                batch.End();
            }
            // OpenGL may queue commands and return early. Waiting here puts the rendering itself
            // inside the measured time.
            glFinish();
        }
        state.SetItemsProcessed(state.iterations() * 40 * 2048);
        // The target is unbound before it is released, so the graphics device is not left with a
        // released target.
        graphics.SetRenderTarget(nullptr);
        ReleaseResource(target);
    }
    graphics.OnLostDevice();
    graphics.SetDevice(nullptr);
}
// Wall time, because a software renderer may draw on other threads, whose work the main thread's
// CPU time would miss.
BENCHMARK(BM_Frame40PassesOf2048)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
