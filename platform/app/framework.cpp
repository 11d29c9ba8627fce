#include "platform/app/framework.h"

#include <atomic>
#include <csignal>

#include "platform/input/held_back_keys.h"

namespace platform::app {

namespace {

std::atomic<bool> g_quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

struct sigaction g_oldInt;
struct sigaction g_oldTerm;

extern "C" void OnQuitSignal(int) { g_quitRequested.store(true); }

void InstallSignals() {
    struct sigaction sa = {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
}

void RestoreSignals() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
}

}  // namespace

void RequestQuit() { g_quitRequested.store(true); }
bool IsQuitRequested() { return g_quitRequested.load(); }

Framework::Framework(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Framework::~Framework() { Shutdown(); }

bool Framework::Init(Callbacks* callbacks) {
    callbacks_ = callbacks;
    if (initialised_) return true;
    // A request left from an earlier run in this process must not end this
    // one, nor a key it held back stay held back.
    g_quitRequested.store(false);
    platform::input::ClearHeldBackKeys();
    std::string error;
    if (!backend_ || !backend_->Init(&error)) {
        if (backend_) backend_->ShowErrorBox("Korvane", "The window system could not be started: " + error);
        return false;
    }
    InstallSignals();
    signalsInstalled_ = true;
    initialised_ = true;
    return true;
}

bool Framework::CreateWindow(const std::string& title, int width, int height) {
    if (!initialised_ || hasWindow_) return false;
    std::string error;
    if (!backend_->CreateWindow(title, width, height, &error)) {
        backend_->ShowErrorBox(title, "The window could not be created: " + error);
        return false;
    }
    title_ = title;
    hasWindow_ = true;
    return true;
}

bool Framework::CreateDevice(bool windowed, int width, int height) {
    if (!hasWindow_ || hasDevice_) return false;
    DeviceSettings s{windowed, width, height};
    std::string error;
    if (!backend_->CreateDevice(&s, &error)) {
        deviceFailed_ = true;
        backend_->ShowErrorBox(title_, "The graphics device could not be created: " + error);
        return false;
    }
    hasDevice_ = true;
    Adopt(s);
    if (callbacks_) {
        callbacks_->OnDeviceCreated();
        callbacks_->OnDeviceReset(settings_);
    }
    return true;
}

void Framework::Adopt(const DeviceSettings& s) {
    // The size a later switch back to this mode goes to.
    settings_ = s;
    if (s.windowed) {
        windowWidth_ = s.width;
        windowHeight_ = s.height;
    } else {
        fullScreenWidth_ = s.width;
        fullScreenHeight_ = s.height;
    }
}

void Framework::SetWindowModeSize(int width, int height) {
    windowWidth_ = width;
    windowHeight_ = height;
}

void Framework::SetFullScreenModeSize(int width, int height) {
    fullScreenWidth_ = width;
    fullScreenHeight_ = height;
}

bool Framework::ChangeDevice(bool windowed, int width, int height) {
    if (!hasDevice_) return false;
    if (settings_.windowed == windowed && settings_.width == width && settings_.height == height) return true;
    if (callbacks_) callbacks_->OnDeviceLost();
    DeviceSettings s{windowed, width, height};
    bool ok = backend_->ChangeDevice(&s);
    if (ok) {
        Adopt(s);
    } else {
        // Back to what worked; the device carries on as it was.
        DeviceSettings old = settings_;
        if (backend_->ChangeDevice(&old)) settings_ = old;
    }
    if (callbacks_) callbacks_->OnDeviceReset(settings_);
    return ok;
}

bool Framework::GetDeviceSettings(DeviceSettings* settings) const {
    if (!hasDevice_) return false;
    *settings = settings_;
    return true;
}

int Framework::MainLoop(const std::function<void()>& betweenFrames) {
    if (running_) return -1;
    if (!hasDevice_) {
        if (deviceFailed_) return -1;  // the error box has been shown
        if (!CreateDevice(true, windowWidth_, windowHeight_)) return -1;
    }
    if (!initialised_ || !hasWindow_ || !hasDevice_) return -1;

    running_ = true;
    startTicks_ = backend_->Now();
    lastFrameTicks_ = startTicks_;
    nextDeadline_ = startTicks_;
    // Rates outside what any display runs at are not believed.
    const int rate = backend_->GetRefreshRate();
    period_ = 10'000'000 / (rate >= 24 && rate <= 500 ? rate : kDefaultRefreshRate);
    // Unpaced, a backend that keeps waiting for the retrace still runs
    // unlimited: frames then come at the display's rate.
    if (unpaced_) backend_->SetRetraceWait(false);
    limiter_ = false;
    while (!IsQuitRequested()) {
        Event event;
        if (backend_->PollEvent(&event)) {
            HandleEvent(event);
        } else if (minimised_) {
            backend_->WaitEvent(50);
            continue;
        } else {
            RunFrame();
        }
        if (betweenFrames) betweenFrames();
    }
    running_ = false;
    return 0;
}

void Framework::HandleEvent(const Event& event) {
    switch (event.type) {
        case EventType::kQuit: RequestQuit(); break;
        case EventType::kToggleFullScreen:
            // The press is the switch's, not the game's (RETURN would open a
            // menu or choose in one).
            if (event.key) platform::input::HoldBackUntilReleased(event.key);
            if (settings_.windowed)
                ChangeDevice(false, fullScreenWidth_, fullScreenHeight_);
            else
                ChangeDevice(true, windowWidth_, windowHeight_);
            break;
        case EventType::kResized:
            if (hasDevice_ && (event.width != settings_.width || event.height != settings_.height) && event.width > 0 &&
                event.height > 0) {
                if (callbacks_) callbacks_->OnDeviceLost();
                settings_.width = event.width;
                settings_.height = event.height;
                if (settings_.windowed) {
                    windowWidth_ = event.width;
                    windowHeight_ = event.height;
                }
                if (callbacks_) callbacks_->OnDeviceReset(settings_);
            }
            break;
        case EventType::kMinimised: minimised_ = true; break;
        case EventType::kRestored: minimised_ = false; break;
        case EventType::kOther: break;
    }
}

void Framework::RunFrame() {
    ++frames_;
    int64_t now = backend_->Now();
    double total = static_cast<double>(now - startTicks_) / 10'000'000.0;
    float elapsed = static_cast<float>(static_cast<double>(now - lastFrameTicks_) / 10'000'000.0);
    lastFrameTicks_ = now;
    if (observer_) observer_->BeforeFrame(frames_);
    if (callbacks_) {
        callbacks_->OnFrameMove(total, elapsed);
        callbacks_->OnFrameRender(total, elapsed);
    }
    if (observer_) observer_->AfterRender(frames_);
    backend_->Present();
    if (!unpaced_) Pace();
}

// Frames keep to a schedule of one display period each. A present that comes
// back well before its slot cannot have waited for the retrace, so the frame
// sleeps until the slot; one that comes back a little early follows a display
// running slightly fast, and the schedule moves to it rather than holding it.
void Framework::Pace() {
    const int64_t now = backend_->Now();
    // Half a millisecond at 60 Hz: a swap back 1.7 ms early (15 ms at
    // 60 Hz) is held, a 60.1 Hz display's 0.05 ms is followed.
    const int64_t tolerance = period_ / 32;
    nextDeadline_ += period_;
    limiter_ = now < nextDeadline_ - tolerance;
    if (limiter_) {
        backend_->Sleep(nextDeadline_ - now);
    } else if (now < nextDeadline_ || now - nextDeadline_ > period_) {
        // Close to the slot, or far behind it (a long frame): count from
        // here rather than sleep, or run frames back to back to catch up.
        nextDeadline_ = now;
    }
}

bool Framework::ReadBackBuffer(std::vector<uint8_t>* rgb, int* width, int* height) {
    if (!hasDevice_) return false;
    return backend_->ReadBackBuffer(rgb, width, height);
}

std::vector<DisplayMode> Framework::GetDisplayModes() const {
    return backend_ ? backend_->GetDisplayModes() : std::vector<DisplayMode>();
}

void Framework::Shutdown() {
    if (hasDevice_) {
        if (callbacks_) {
            callbacks_->OnDeviceLost();
            callbacks_->OnDeviceDestroyed();
        }
        backend_->DestroyDevice();
        hasDevice_ = false;
    }
    if (hasWindow_) {
        backend_->DestroyWindow();
        hasWindow_ = false;
    }
    if (initialised_) {
        backend_->Quit();
        initialised_ = false;
    }
    if (signalsInstalled_) {
        RestoreSignals();
        signalsInstalled_ = false;
    }
}

}  // namespace platform::app
