// How the gem manager draws: every gem of a large pool reaches the batch in
// passes it can hold, each centred on its place in type order.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/app_game.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/content_readers.h"
#include "engine/graphics/graphics_device.h"
#include "game/game_context.h"
#include "game/gem/gem_manager_task.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "platform/gfx/recording_device.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/graphics_fixture.h"
#include "tests/fixtures/stage_fixtures.h"

namespace {

using game::GemManagerTask;

// A stage in a started application with a sprite batch over `device` and
// a white "crystal.png".
class DrawnStage {
public:
    explicit DrawnStage(platform::gfx::Device* device) {
        app_.SetProgramFolder(root_.Path());
        app_.Initialize();
        app_.GetGraphicsDevice()->SetDevice(device);
        app_.GetGraphicsDevice()->OnResetDevice();
        app_.BindParams(nullptr, nullptr, nullptr);
        qor::content::ContentManager* content = app_.GetContentManager();
        qor::content::ContentReaderTexture2D textures(app_.GetGraphicsDevice());
        content->AddContent(nullptr, qor::content::ContentType::kTexture2D, "crystal.png",
                            textures.ReadTexture(fixtures::MakeBinData(fixtures::SolidPng(512, 512, 0xFFFFFFFFu))));
        auto data =
            game::LoadStageData(fixtures::MakeBinData(fixtures::AssembleStageOrFail("[timeline]\nset 0\n  Nop\n")));
        content->AddContent(nullptr, qor::content::ContentType::kStageData, "stage01a.bstg", data);
        context_.Start(1, game::GameContext::kNormalPlay, 0, 0, false, nullptr);
        stage_ = app_.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app_, &context_));
    }
    ~DrawnStage() {
        stage_.reset();
        app_.UnloadContent();
        app_.Shutdown();
        app_.GetGraphicsDevice()->SetDevice(nullptr);
        std::filesystem::current_path(saved_);
    }

    // A gem manager of another pool size beside the stage's own, started.
    GemManagerTask& AddGems(int32_t poolSize) {
        auto gems = stage_->AddChild(new GemManagerTask(&app_, stage_.get(), poolSize));
        gems->Start();
        return *gems;
    }

private:
    fixtures::TempDir root_;
    std::filesystem::path saved_ = std::filesystem::current_path();
    AppGame app_;
    game::GameContext context_{&app_};
    std::shared_ptr<game::StageTask> stage_;
};

struct Centre {
    float x, y;
};

std::vector<Centre> QuadCentres(const platform::gfx::RecordingDevice::Call& call) {
    std::vector<Centre> out;
    for (size_t q = 0; q + 4 <= call.vertices.size(); q += 4) {
        float x = 0, y = 0;
        for (size_t k = 0; k < 4; ++k) {
            x += call.vertices[q + k].x;
            y += call.vertices[q + k].y;
        }
        out.push_back({x / 4, y / 4});
    }
    return out;
}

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
