#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "platform/gfx/recording_device.h"
#include "platform/input/scripted_input.h"
#include "tests/fixtures/content_fixtures.h"

namespace debug {
class DebugManagerTask;
}

namespace fixtures {

// The application as start-up leaves it with only the debug manager under
// the root: static.pac with the white texture and the debug font (and the
// debug marker when asked), a recording drawing device of the given size,
// and a scripted keyboard. Frames run through the engine's frame callbacks,
// so the widgets see exactly what the frame loop gives them.
class DebugRun {
public:
    struct Options {
        bool debugMode = true;
        uint32_t width = 1280, height = 720;
        bool withContent = true;  // the texture and the font
    };

    explicit DebugRun(const Options& options, std::shared_ptr<platform::input::ScriptedInput> script = nullptr);
    ~DebugRun();
    DebugRun(const DebugRun&) = delete;
    DebugRun& operator=(const DebugRun&) = delete;

    // One frame of the given real time: frame move, then frame render.
    void Frame(float elapsedSeconds = 1.0f / 60.0f);

    AppGame& App() { return app_; }
    platform::gfx::RecordingDevice& Device() { return device_; }
    std::shared_ptr<debug::DebugManagerTask> Manager() const;

private:
    TempDir root_;
    std::filesystem::path savedFolder_ = std::filesystem::current_path();
    platform::gfx::RecordingDevice device_;  // outlives the application's resources
    AppGame app_;
    double total_ = 0.0;
};

// A sprite as the batch queued it: the rectangle it covers and its colour.
struct Quad {
    float x, y, width, height;
    uint32_t colour;
};
// Every sprite of the device's triangle-list draws since its last ClearCalls, in order.
std::vector<Quad> DrawnQuads(const platform::gfx::RecordingDevice& device);

}  // namespace fixtures
