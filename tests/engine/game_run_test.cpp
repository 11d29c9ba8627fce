// The engine's application run on the recording backend: what reaches the
// framework while the frame loop runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/game.h"
#include "platform/app/recording_backend.h"

namespace platform::gfx {
void PrintTo(const Viewport& v, std::ostream* os) {
    *os << v.x << "," << v.y << " " << v.width << "x" << v.height << " z " << v.minZ << ".." << v.maxZ;
}
}  // namespace platform::gfx

namespace {

using platform::app::Event;
using platform::app::EventType;
using platform::app::RecordingBackend;

// A bare game on the recording backend, in the current folder.
struct GameRig {
    explicit GameRig(RecordingBackend::Script script) : log(std::make_shared<RecordingBackend::Log>()) {
        auto b = std::make_unique<RecordingBackend>(script, log);
        backend = b.get();
        game.SetAppBackend(std::move(b));
        game.SetProgramFolder(std::filesystem::current_path().string());
        game.SetWindowSettings("Korvane", true, 0, 0, 480, 640, 1024, 768);
    }
    // Valid while the game runs: the framework owns it.
    RecordingBackend* backend;
    std::shared_ptr<RecordingBackend::Log> log;
    qor::Game game;
};

TEST(GameRun, ScreenModeSizesChangedWhileRunningAreWhatAltEnterSwitchesTo) {
    RecordingBackend::Script script;
    script.quitAfterFrames = 3;
    GameRig rig(script);
    rig.backend->QueueEvent(1, Event{EventType::kToggleFullScreen});
    rig.backend->QueueEvent(2, Event{EventType::kToggleFullScreen});
    struct Observer : platform::app::FrameObserver {
        explicit Observer(qor::Game* g) : game(g) {}
        void AfterRender(uint64_t frame) override {
            // As the screen options page sets them, in the middle of a frame.
            if (frame == 1) {
                qor::SetFullScreenModeSize(800, 600);
                qor::SetWindowModeSize(600, 800);
            }
            viewports.push_back(game->GetGraphicsDevice()->GetViewport());
        }
        qor::Game* game;
        std::vector<platform::gfx::Viewport> viewports;
    } observer(&rig.game);
    rig.game.SetFrameObserver(&observer);
    rig.game.Run();

    std::vector<std::string> changes;
    for (const std::string& line : *rig.log)
        if (line.rfind("change device", 0) == 0) changes.push_back(line);
    const std::vector<std::string> expected = {"change device fullscreen 800x600", "change device windowed 600x800"};
    EXPECT_EQ(changes, expected);
    // The drawing device was reset to each new back buffer.
    ASSERT_EQ(observer.viewports.size(), 3u);
    EXPECT_EQ(observer.viewports[0], (platform::gfx::Viewport{0, 0, 480, 640, 0.0f, 1.0f}));
    EXPECT_EQ(observer.viewports[1], (platform::gfx::Viewport{0, 0, 800, 600, 0.0f, 1.0f}));
    EXPECT_EQ(observer.viewports[2], (platform::gfx::Viewport{0, 0, 600, 800, 0.0f, 1.0f}));
}

// What each frame saw, with what the backend had slept before it.
struct FrameRecord {
    int64_t elapsedGame, totalGame, elapsedReal;
    bool slow;
    int64_t slept;
};

struct PacingCase {
    const char* what;
    bool unpaced;
    bool sleeps;
    int64_t elapsedRealTicks;  // of the frames after the limiter's detection
};

TEST(GameRun, UnpacedFramesNeverSleepAndStillTakeOneFixedStepEach) {
    // Presents that take 1 ms and never wait for a retrace: paced, the
    // limiter holds 60 frames per second; unpaced, frames come back to back.
    const PacingCase cases[] = {
        {"paced", false, true, 166'666},
        {"unpaced", true, false, 10'000},
    };
    for (const PacingCase& c : cases) {
        RecordingBackend::Script script;
        script.quitAfterFrames = 60;
        script.vsync = false;
        script.presentTicks = 10'000;
        GameRig rig(script);
        rig.game.SetUnpaced(c.unpaced);
        struct Observer : platform::app::FrameObserver {
            Observer(qor::Game* g, RecordingBackend* b) : game(g), backend(b) {}
            void AfterRender(uint64_t) override {
                const qor::GameTime* t = game->GetGameTime();
                frames.push_back({t->elapsedGameTime.ticks, t->totalGameTime.ticks, t->elapsedRealTime.ticks,
                                  t->isRunningSlowly, backend->GetSleptTicks()});
                retraceWait = backend->WaitsForRetrace();
            }
            qor::Game* game;
            RecordingBackend* backend;
            std::vector<FrameRecord> frames;
            bool retraceWait = true;
        } observer(&rig.game, rig.backend);
        rig.game.SetFrameObserver(&observer);
        rig.game.Run();

        ASSERT_EQ(observer.frames.size(), 60u) << c.what;
        for (size_t i = 0; i < observer.frames.size(); ++i) {
            const FrameRecord& f = observer.frames[i];
            EXPECT_EQ(f.elapsedGame, 166'666) << c.what << " frame " << i + 1;
            EXPECT_EQ(f.totalGame, static_cast<int64_t>(i + 1) * 166'666) << c.what << " frame " << i + 1;
            if (c.unpaced) {
                EXPECT_FALSE(f.slow) << c.what << " frame " << i + 1;
            }
        }
        EXPECT_EQ(observer.frames.back().slept > 0, c.sleeps) << c.what;
        EXPECT_NEAR(static_cast<double>(observer.frames.back().elapsedReal), static_cast<double>(c.elapsedRealTicks), 2)
            << c.what;
        EXPECT_EQ(observer.retraceWait, !c.unpaced) << c.what;
    }
}

}  // namespace
