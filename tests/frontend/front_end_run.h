#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "platform/app/backend.h"
#include "platform/gfx/recording_device.h"
#include "platform/input/scripted_input.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/sound_fixtures.h"

namespace scene {
class SceneManagerTask;
class SceneStack;
class SceneTask;
}  // namespace scene

namespace fixtures {

// The whole front end as start-up leaves it, over content made here:
// static.pac (white texture, a small font0p.font, the debug marker when
// asked) and common.pac (the three menu sounds, title.ogg, menu.png, and
// whatever else a test adds). Frames run through the engine's frame
// callbacks with a scripted keyboard and pad 0, on a recording drawing
// device and a manual sound clock, from a program folder of its own (its
// save/ is where the replay lists look).
class FrontEndRun {
public:
    struct Options {
        bool debugMode = false;
        std::vector<platform::app::DisplayMode> displayModes = {};
        // Entries added to common.pac: name and bytes.
        std::vector<std::pair<std::string, std::vector<uint8_t>>> common = {};
        // Written into the program folder before start-up (relative path, bytes).
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {};
        // Game parameter rows over the built-in table: "GPARAM_..." and value.
        std::vector<std::pair<std::string, std::string>> modeDefault = {}, modeRanker = {}, params = {};
    };

    explicit FrontEndRun(const Options& options);
    ~FrontEndRun();
    FrontEndRun(const FrontEndRun&) = delete;
    FrontEndRun& operator=(const FrontEndRun&) = delete;

    // One frame: frame move (input, scene changes, tasks), then frame render.
    void Frame();
    void Frames(int n);
    // Frames until `done` holds (tested before each); false past the bound.
    bool RunUntil(const std::function<bool()>& done, int bound = 2000);
    // Start-up done: the flow's scene at the bottom, nothing loading.
    bool WaitForStartUp();
    // On through the logo to the title, then START: the main menu is on top.
    bool OpenMainMenu();

    // On the next `frames` frames.
    void HoldKey(int code, int frames = 1) { script_->HoldKey(frame_, frame_ + frames - 1, code); }
    void HoldPadButton(int button, int frames = 1) { script_->HoldPadButton(frame_, frame_ + frames - 1, 0, button); }
    // One press, then frames until it has been read, then the release.
    void Press(int code);

    AppGame& App() { return app_; }
    AppSettings& Settings() { return *app_.GetSettings(); }
    scene::SceneStack* Stack() { return app_.GetSceneStack(); }
    scene::SceneManagerTask* Scenes();
    scene::SceneTask* Top();
    const std::string& Root() const { return root_.Path(); }
    platform::gfx::RecordingDevice& Device() { return device_; }
    int FrameCount() const { return frame_; }

private:
    TempDir root_;
    std::filesystem::path savedFolder_ = std::filesystem::current_path();
    platform::gfx::RecordingDevice device_;
    ManualSoundDevice sound_;
    std::shared_ptr<platform::input::ScriptedInput> script_;
    AppGame app_;
    double total_ = 0.0;
    int frame_ = 0;
};

// A small font with every printable ASCII character on a 6 x 12 cell.
std::vector<uint8_t> SmallFontBytes();

}  // namespace fixtures
