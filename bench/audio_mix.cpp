// Mixing 32 voices of mixed formats for one second of output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound/manual_output.h"
#include "platform/sound/sound_device.h"

namespace {

// Times the mixing alone: the device and its 32 looping voices are set up once, before the loop,
// and keep playing from one iteration to the next.
void BM_Mix32VoicesOneSecond(benchmark::State& state) {
    auto output = std::make_unique<platform::sound::ManualOutput>();
    // Taken before the move, since the device owns the output afterwards; valid while the device
    // lives.
    platform::sound::ManualOutput* clock = output.get();
    auto device = std::make_unique<platform::sound::Device>(std::move(output));
    const platform::sound::WaveFormat formats[] = {
        {1, 22050, 8}, {2, 44100, 16}, {1, 44100, 16}, {2, 11025, 8}, {1, 32000, 16}, {2, 48000, 16},
    };
    std::vector<std::shared_ptr<platform::sound::Buffer>> voices;
    for (int i = 0; i < 32; ++i) {
        const auto& f = formats[i % 6];
        // Halving the rate before multiplying keeps whole frames: 11025 / 2 is 5512, times 2 bytes
        // gives 11024.
        const uint32_t bytes = f.samplesPerSec / 2 * f.BlockAlign();  // half a second, looping
        auto b = device->CreateBuffer(f, bytes);
        void *p1, *p2;
        uint32_t n1, n2;
        b->Lock(0, bytes, &p1, &n1, &p2, &n2);
        for (uint32_t k = 0; k < n1; ++k) static_cast<uint8_t*>(p1)[k] = uint8_t(k * 37 + i);
        b->Unlock(p1, n1, p2, n2);
        // Volumes run from -600 to -1000 and pans from -5000 to 4300, so the voices do not share
        // one setting.
        b->SetVolume(-600 - 100 * (i % 5));
        b->SetPan(-5000 + 300 * i);
        b->Play(platform::sound::kPlayLooping);
        voices.push_back(b);
    }
    // As the SDL callback asks: 1,024 frames at a time.
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        // 43 full pulls make 44032 frames, and the last asks for the remaining 68.
        for (uint32_t done = 0; done < 44100; done += 1024) {
            clock->Pull(out.data(), std::min<uint32_t>(1024, 44100 - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetLabel("goal: under 20 ms per iteration");
}
BENCHMARK(BM_Mix32VoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
