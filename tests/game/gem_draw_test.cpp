// How the gem manager draws: every gem of a large pool reaches the batch in
// passes it can hold, each centred on its place in type order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/app_game.h"
#include "game/game_context.h"
#include "game/gem/gem_manager_task.h"
#include "game/stage_task.h"
#include "platform/gfx/recording_device.h"
#include "tests/fixtures/graphics_fixture.h"
#include "tests/fixtures/stage_fixtures.h"

namespace {

using fixtures::Centre;
using fixtures::QuadCentres;
using game::GemManagerTask;

// The rig's stage with its services and a sprite batch over `device`, and
// a white "crystal.png".
class DrawnStage {
public:
    explicit DrawnStage(platform::gfx::Device* device) : rig_(fixtures::DrawingRigOptions(device)) {
        rig_.AddWhiteTexture("crystal.png", 512, 512);
        rig_.AddStageSource("[timeline]\nset 0\n  Nop\n");
        rig_.Start();
    }

    // A gem manager of another pool size beside the stage's own, started.
    GemManagerTask& AddGems(int32_t poolSize) {
        auto gems = rig_.Stage()->AddChild(new GemManagerTask(&rig_.App(), rig_.Stage(), poolSize));
        gems->Start();
        return *gems;
    }

private:
    rig::StageRig rig_;
};

TEST(GemDraw, EveryGemOfALargePoolReachesTheBatchInPassesItCanHold) {
    platform::gfx::RecordingDevice device;
    DrawnStage stage(&device);
    GemManagerTask& gems = stage.AddGems(4200);
    ASSERT_TRUE(gems.GetTexture());
    // 4100 gems of every type, each in a place of its own.
    std::vector<std::vector<Centre>> byType(GemManagerTask::kTypeCount);
    for (int i = 0; i < 4100; ++i) {
        const float x = -200.0f + static_cast<float>(i % 50) * 8.0f, y = 10.0f + static_cast<float>(i / 50) * 7.0f;
        const int32_t type = i % GemManagerTask::kTypeCount;
        ASSERT_TRUE(gems.Spawn(type, {x, y})) << i;
        byType[static_cast<size_t>(type)].push_back({x + 240.0f, 640.0f - y});
    }
    device.ClearCalls();
    gems.Draw();

    const auto calls = device.CallsOf(platform::gfx::RecordingDevice::Kind::DrawIndexedTriangleList);
    ASSERT_EQ(calls.size(), 3u) << "two full passes of 2048 and the rest";
    EXPECT_EQ(calls[0].primitiveCount, 2u * 2048u);
    EXPECT_EQ(calls[1].primitiveCount, 2u * 2048u);
    EXPECT_EQ(calls[2].primitiveCount, 2u * 4u);
    // In type order, each centred on (x + 240, 640 - y): the quad's centre
    // is half a pixel up and left of it.
    std::vector<Centre> drawn;
    for (const auto& call : calls)
        for (const Centre& c : QuadCentres(call)) drawn.push_back(c);
    std::vector<Centre> expected;
    for (const auto& list : byType) expected.insert(expected.end(), list.begin(), list.end());
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_NEAR(drawn[i].x, expected[i].x, 0.71f) << "sprite " << i;
        ASSERT_NEAR(drawn[i].y, expected[i].y, 0.71f) << "sprite " << i;
    }
}

}  // namespace
