#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/backend.h"

namespace platform::app {

// What the game is called with. Device callbacks come in this order: created
// then reset when the device is made; lost then reset around every change of
// the back buffer; lost then destroyed before the device goes, after which
// nothing draws.
class Callbacks {
public:
    virtual ~Callbacks() = default;
    virtual void OnDeviceCreated() {}
    virtual void OnDeviceReset(const DeviceSettings&) {}
    virtual void OnDeviceLost() {}
    virtual void OnDeviceDestroyed() {}
    // Real times: seconds since the loop started, and since the last frame.
    virtual void OnFrameMove(double totalSeconds, float elapsedSeconds) = 0;
    virtual void OnFrameRender(double totalSeconds, float elapsedSeconds) = 0;
};

// Watches frames from outside the game (the run driver, tests). Frames count
// from 1. AfterRender comes before the frame is presented, so the back buffer
// still holds it.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void BeforeFrame(uint64_t /*frame*/) {}
    virtual void AfterRender(uint64_t /*frame*/) {}
    // Once the loop has ended, however it was asked to, before the
    // application unloads anything: the last look at a whole game.
    virtual void AfterLastFrame() {}
};

// Ends the message loop at its next turn. Safe from any thread and from a
// signal handler; SIGINT and SIGTERM call it while the framework is set up.
void RequestQuit();
bool IsQuitRequested();

// Window, device lifetime, message loop and windowed/full-screen switches.
//
// Pacing: presentation waits for the vertical retrace, and game speed follows
// displayed frames. Frames never come faster than the display's refresh
// (60 Hz when it does not say): whenever a present returns sooner than the
// display's period allows (no retrace wait, or a swap that claims one and
// returns after a few milliseconds), a limiter holds the frames to that
// period. Presents that follow a real retrace are never held back. An
// unpaced framework does neither: no retrace wait where the backend can turn
// it off, no limiter, frames back to back (headless runs and tests that
// want to be done quickly). The callbacks still get the real times.
//
// Inactive and minimised windows: a window without focus keeps running at
// full pace, as the game always did. A minimised or hidden window runs no
// frames at all: the loop only waits for events, so the game stands still
// rather than spinning unpaced. On restore the next frame's real elapsed
// time covers the pause, and the game clock still takes one fixed step.
class Framework {
public:
    explicit Framework(std::unique_ptr<Backend> backend);
    ~Framework();
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    // Sets up the window system, the quit signals and the screensaver
    // inhibition. Error boxes stay on; there are no hot keys but Alt+Enter.
    bool Init(Callbacks* callbacks);
    bool CreateWindow(const std::string& title, int width, int height);
    // Shows one error box when the device cannot be made.
    bool CreateDevice(bool windowed, int width, int height);
    // The sizes Alt+Enter switches to; kept up to date by every switch.
    void SetWindowModeSize(int width, int height);
    void SetFullScreenModeSize(int width, int height);
    // Between frames only: lost, the switch, reset.
    bool ChangeDevice(bool windowed, int width, int height);
    // False when there is no device.
    bool GetDeviceSettings(DeviceSettings* settings) const;
    bool HasDevice() const { return hasDevice_; }
    bool HasWindow() const { return hasWindow_; }

    // Runs until a quit request. `betweenFrames` runs after every handled
    // event and every frame, where the device may change. Non-zero when
    // there was nothing to run.
    int MainLoop(const std::function<void()>& betweenFrames);
    // Device lost and destroyed, window closed, window system released.
    void Shutdown();

    bool ReadBackBuffer(std::vector<uint8_t>* rgb, int* width, int* height);
    // The first display's modes, as the backend lists them.
    std::vector<DisplayMode> GetDisplayModes() const;

    void SetFrameObserver(FrameObserver* observer) { observer_ = observer; }
    // Before MainLoop.
    void SetUnpaced(bool unpaced) { unpaced_ = unpaced; }
    uint64_t GetFrameCount() const { return frames_; }
    // The limiter held the last frame back.
    bool IsLimiterOn() const { return limiter_; }
    Backend* GetBackend() const { return backend_.get(); }
    // The display's period the limiter holds frames to, in 100-ns ticks.
    int64_t GetFramePeriod() const { return period_; }

    static constexpr int kDefaultRefreshRate = 60;

private:
    // The device now runs with these settings.
    void Adopt(const DeviceSettings& s);
    void HandleEvent(const Event& event);
    void RunFrame();
    void Pace();

    std::unique_ptr<Backend> backend_;
    Callbacks* callbacks_ = nullptr;
    FrameObserver* observer_ = nullptr;
    bool initialised_ = false;
    bool hasWindow_ = false;
    bool hasDevice_ = false;
    bool deviceFailed_ = false;
    bool running_ = false;
    bool minimised_ = false;
    bool signalsInstalled_ = false;
    DeviceSettings settings_;
    int windowWidth_ = 640, windowHeight_ = 480;
    int fullScreenWidth_ = 640, fullScreenHeight_ = 480;
    std::string title_;

    uint64_t frames_ = 0;
    int64_t startTicks_ = 0;
    int64_t lastFrameTicks_ = 0;
    int64_t period_ = 10'000'000 / kDefaultRefreshRate;
    int64_t nextDeadline_ = 0;
    bool limiter_ = false;
    bool unpaced_ = false;
};

}  // namespace platform::app
