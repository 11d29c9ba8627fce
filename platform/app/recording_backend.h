#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/backend.h"
#include "platform/gfx/recording_device.h"

namespace platform::app {

// A backend without a window for tests: it writes every call into a shared
// log, runs on a manual clock, and fails or quits where it is told to. Its
// drawing device is a recording device that also writes its clears into the
// log ("clear" for the back buffer, "clear target" for another target),
// so clears and presents show in one order.
class RecordingBackend final : public Backend {
public:
    struct Script {
        bool failInit = false;
        bool failWindow = false;
        bool failDevice = false;
        bool failChange = false;
        bool vsync = true;
        // The window is closed once this many frames have been presented
        // (negative: never).
        int64_t quitAfterFrames = -1;
        // The window is closed after this many event waits (negative: never).
        int quitAfterWaits = -1;
        // How long each present takes on the manual clock.
        int64_t presentTicks = 10'000'000 / 60;
        // What the display says its refresh rate is (0: it does not say).
        int refreshRate = 60;
        // The size a full-screen device gets (the "display mode" found).
        int fullScreenWidth = 0, fullScreenHeight = 0;
    };

    using Log = std::vector<std::string>;

    RecordingBackend(Script script, std::shared_ptr<Log> log) : script_(script), log_(std::move(log)) {}

    // The event is delivered once `frame` frames have been presented.
    void QueueEvent(uint64_t frame, const Event& event) { events_.emplace(frame, event); }
    uint64_t GetPresentCount() const { return presents_; }
    int GetWaitCount() const { return waits_; }
    int64_t GetSleptTicks() const { return slept_; }
    int GetErrorBoxCount() const { return errorBoxes_; }
    bool WaitsForRetrace() const { return retraceWait_; }
    // The drawing device handed out, while it lives (null otherwise).
    platform::gfx::RecordingDevice* GetDrawingDevice() const { return *drawingDevice_; }

    bool Init(std::string* error) override;
    void Quit() override;
    bool CreateWindow(const std::string& title, int width, int height, std::string* error) override;
    void DestroyWindow() override;
    bool CreateDevice(DeviceSettings* settings, std::string* error) override;
    bool ChangeDevice(DeviceSettings* settings) override;
    void DestroyDevice() override;
    bool PollEvent(Event* event) override;
    void WaitEvent(int milliseconds) override;
    std::unique_ptr<platform::gfx::Device> CreateDrawingDevice() override;
    void Present() override;
    bool HasVsync() const override { return script_.vsync; }
    int GetRefreshRate() const override { return script_.refreshRate; }
    bool SetRetraceWait(bool wait) override;
    bool ReadBackBuffer(std::vector<uint8_t>* rgb, int* width, int* height) override;
    int64_t Now() override { return clock_; }
    void Sleep(int64_t ticks) override {
        slept_ += ticks;
        clock_ += ticks;
    }
    void ShowErrorBox(const std::string& title, const std::string& text) override;
    // The list set below, whether or not Init ran.
    std::vector<DisplayMode> GetDisplayModes() override { return displayModes_; }
    void SetDisplayModes(std::vector<DisplayMode> modes) { displayModes_ = std::move(modes); }

private:
    void Write(const std::string& line) { log_->push_back(line); }
    static std::string Mode(const DeviceSettings& s);

    Script script_;
    std::shared_ptr<Log> log_;
    std::multimap<uint64_t, Event> events_;
    // Shared with the device handed out, which clears it when it goes.
    std::shared_ptr<platform::gfx::RecordingDevice*> drawingDevice_ =
        std::make_shared<platform::gfx::RecordingDevice*>(nullptr);
    uint64_t presents_ = 0;
    int64_t clock_ = 0;
    int64_t slept_ = 0;
    int errorBoxes_ = 0;
    int waits_ = 0;
    bool quitSent_ = false;
    bool retraceWait_ = true;
    bool hasDevice_ = false;
    DeviceSettings device_;
    std::vector<DisplayMode> displayModes_;
};

}  // namespace platform::app
