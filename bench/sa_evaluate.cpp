// Evaluating a 64-node model with 4 active motions, as game objects do once a
// frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/content/bin_data.h"
#include "engine/models/sa_model.h"
#include "tools/models/sab_writer.h"

namespace {

using namespace qor::sa;
using tools::models::FloatKey;
using tools::models::IntKey;

// `heavy`: every node keyed on x (linear), y (Catmull-Rom), angle, colour
// and cell; otherwise on x, y and angle, as most model motions are.
std::shared_ptr<SAModelData> MakeModel(bool heavy) {
    tools::models::ModelDesc m;
    // A tree of 64: the root, 7 arms of 9 nodes in a chain each.
    for (int i = 0; i < 64; ++i) {
        tools::models::NodeDesc n;
        n.name = "n" + std::to_string(i);
        n.parent = static_cast<int16_t>(i == 0 ? -1 : (i - 1) % 9 == 0 ? 0 : i - 1);
        n.atlas = 1;
        n.width = n.height = 16.0f;
        n.x = 4.0f;
        n.y = 2.0f;
        m.nodes.push_back(n);
    }
    m.atlases.emplace_back();
    m.atlases.push_back({"atlas", "atlas.png", {{"a", 0, 0, 0.5f, 0.5f}, {"b", 0.5f, 0.5f, 1, 1}}});
    // Four motions, each keying 16 nodes.
    for (int k = 0; k < 4; ++k) {
        tools::models::MotionDesc motion;
        motion.name = "m" + std::to_string(k);
        motion.length = 120;
        for (int i = 0; i < 16; ++i) {
            tools::models::TrackDesc t;
            t.node = static_cast<uint32_t>(k * 16 + i);
            for (uint16_t f = 0; f < 120; f += 20) {
                t.channels[kChannelX].push_back(FloatKey(f, kInterpLinear, static_cast<float>(f) * 0.5f));
                t.channels[kChannelY].push_back(FloatKey(f, kInterpCatmullRom, static_cast<float>(f) * 0.25f));
                t.channels[kChannelAngle].push_back(IntKey(f, kInterpLinear, f * 500u));
                if (heavy) t.channels[kChannelColour].push_back(IntKey(f, kInterpLinear, 0xFF000000u | f));
            }
            if (heavy) t.channels[kChannelCell].push_back(IntKey(0, kInterpStep, 1));
            motion.tracks.push_back(t);
        }
        m.motions.push_back(motion);
    }
    tools::models::LinkTree(m);
    std::vector<uint8_t> bytes;
    tools::models::WriteSab(m, &bytes, nullptr, nullptr);
    auto buffer = std::make_shared<qor::BinData>(static_cast<uint32_t>(bytes.size()), nullptr);
    std::copy(bytes.begin(), bytes.end(), buffer->GetData());
    auto data = std::make_shared<SAModelData>();
    data->Load(buffer);
    return data;
}

void BM_EvaluateModel64Nodes4Motions(benchmark::State& state) {
    auto data = MakeModel(state.range(0) != 0);
    if (!data->GetImage()) {
        state.SkipWithError("model did not load");
        return;
    }
    SAModel model;
    model.SetData(nullptr, data);
    for (int k = 0; k < 4; ++k) {
        model.GetMotion(k)->SetActive(true);
        model.GetMotion(k)->SetFrame(static_cast<float>(k * 7));
    }
    SATransform transform;
    transform.x = 240.0f;
    transform.y = -320.0f;
    for (auto _ : state) {
        model.UpdateAnimation(1.0f, &transform, nullptr);
        benchmark::DoNotOptimize(model.GetInstance()->GetNodeState(63)->x);
    }
}
// Argument 0: x, y and angle keyed; 1: colour and cell too.
BENCHMARK(BM_EvaluateModel64Nodes4Motions)->Arg(0)->Arg(1);

}  // namespace
