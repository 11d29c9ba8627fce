// Input scripts as `run --input` plays them: parsing a script of the largest
// size allowed, and one poll's read of a frame, which must cost the same in
// a script of a thousand spans as in one of a million (a poll is 1/60 s of
// game at most).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"
#include "tools/input_script.h"

namespace {

namespace pi = platform::input;

// A stage-clocked script of about `bytes` bytes, one key held per line.
std::string LongScript(size_t bytes) {
    std::string text = "clock stage\n";
    static const char* const kKeys[] = {"Z", "X", "LEFT", "RIGHT", "UP", "DOWN"};
    for (int frame = 0; text.size() < bytes; frame += 2)
        text += std::to_string(frame) + "-" + std::to_string(frame + 1) + " " + kKeys[frame % 6] + "\n";
    return text;
}

void BM_ParseScriptOf16MiB(benchmark::State& state) {
    const std::string text = LongScript((16u << 20) - 64);
    for (auto _ : state) {
        pi::ScriptedInput script;
        std::string error;
        benchmark::DoNotOptimize(tools::ParseInputScript(text, &script, &error));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseScriptOf16MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// One poll: the keyboard and two pads of the next frame.
void BM_PollTheNextFrame(benchmark::State& state) {
    const int spans = static_cast<int>(state.range(0));
    pi::ScriptedInput script;
    for (int i = 0; i < spans; ++i) script.HoldKey(2 * i, 2 * i + 1, 44 + i % 3);
    uint8_t keys[pi::kKeyCount];
    pi::PadState pad;
    int frame = 0;
    for (auto _ : state) {
        script.KeysAt(frame, keys);
        script.PadAt(frame, 0, &pad);
        script.PadAt(frame, 1, &pad);
        benchmark::DoNotOptimize(keys);
        frame = frame + 1 < 2 * spans ? frame + 1 : 0;
    }
}
BENCHMARK(BM_PollTheNextFrame)->Arg(1'000)->Arg(1'000'000);

}  // namespace
