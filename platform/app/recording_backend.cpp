/*
 * Stands in for window, display and clock with counters and a log. The count that Present raises
 * decides when PollEvent releases queued events and the scripted quit, while Present, WaitEvent
 * and Sleep move the clock. Settings stored by CreateDevice, ChangeDevice or a resize event give
 * the size of the drawing device and of the picture read back. Backend and drawing device share
 * ownership of the log and of a pointer slot, so either may be destroyed first.
 */
#include "platform/app/recording_backend.h"

namespace platform::app {

namespace {

class LoggingDevice final : public platform::gfx::RecordingDevice {
public:
    // Registering in the backend's slot is what lets later size changes reach this device.
    LoggingDevice(const DeviceSettings& s, std::shared_ptr<RecordingBackend::Log> log,
                  std::shared_ptr<RecordingDevice*> live)
        : RecordingDevice(static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height)),
          log_(std::move(log)),
          live_(std::move(live)) {
        *live_ = this;
    }
    ~LoggingDevice() override {
        // A newer device may have taken the slot, so only the one still registered empties it.
        if (*live_ == this) *live_ = nullptr;
    }
    bool Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override {
        log_->push_back(BoundRenderTarget() == GetBackBuffer() ? "clear" : "clear target");
        return RecordingDevice::Clear(flags, color, z, stencil);
    }

private:
    std::shared_ptr<RecordingBackend::Log> log_;
    std::shared_ptr<RecordingDevice*> live_;
};

}  // namespace

std::string RecordingBackend::Mode(const DeviceSettings& s) {
    return std::string(s.windowed ? "windowed " : "fullscreen ") + std::to_string(s.width) + "x" +
           std::to_string(s.height);
}

bool RecordingBackend::Init(std::string* error) {
    Write("backend init");
    if (script_.failInit) *error = "refused";
    return !script_.failInit;
}

void RecordingBackend::Quit() { Write("backend quit"); }

bool RecordingBackend::CreateWindow(const std::string& title, int width, int height, std::string* error) {
    Write("create window " + title + " " + std::to_string(width) + "x" + std::to_string(height));
    if (script_.failWindow) *error = "refused";
    return !script_.failWindow;
}

void RecordingBackend::DestroyWindow() { Write("destroy window"); }

bool RecordingBackend::CreateDevice(DeviceSettings* s, std::string* error) {
    // The scripted size is written into the caller's settings before logging: 800x600 asked with
    // 1920x1080 scripted logs "fullscreen 1920x1080". A scripted width of 0 leaves the request
    // alone.
    if (!s->windowed && script_.fullScreenWidth > 0) {
        s->width = script_.fullScreenWidth;
        s->height = script_.fullScreenHeight;
    }
    Write("create device " + Mode(*s) + (script_.failDevice ? " failed" : ""));
    if (script_.failDevice) {
        *error = "no device";
        return false;
    }
    device_ = *s;
    hasDevice_ = true;
    return true;
}

bool RecordingBackend::ChangeDevice(DeviceSettings* s) {
    if (!s->windowed && script_.fullScreenWidth > 0) {
        s->width = script_.fullScreenWidth;
        s->height = script_.fullScreenHeight;
    }
    Write("change device " + Mode(*s) + (script_.failChange ? " failed" : ""));
    // A refused change keeps device_ and the back buffer, though *s may already hold the
    // full-screen size.
    if (script_.failChange) return false;
    device_ = *s;
    if (auto* d = GetDrawingDevice()) d->ResizeBackBuffer(uint32_t(s->width), uint32_t(s->height));
    return true;
}

void RecordingBackend::DestroyDevice() {
    hasDevice_ = false;
    Write("destroy device");
}

std::unique_ptr<platform::gfx::Device> RecordingBackend::CreateDrawingDevice() {
    if (!hasDevice_) return nullptr;
    return std::make_unique<LoggingDevice>(device_, log_, drawingDevice_);
}

bool RecordingBackend::SetRetraceWait(bool wait) {
    retraceWait_ = wait;
    return true;
}

bool RecordingBackend::PollEvent(Event* event) {
    auto it = events_.begin();
    // The map is sorted by frame, so checking the first entry is enough. An event queued for frame
    // 3 stays while presents_ is 2, and events of one frame come out in the order they were
    // queued.
    if (it != events_.end() && it->first <= presents_) {
        *event = it->second;
        events_.erase(it);
        // The drawable has the new size by the time the event arrives.
        if (event->type == EventType::kResized && event->width > 0 && event->height > 0) {
            device_.width = event->width;
            device_.height = event->height;
            if (auto* d = GetDrawingDevice()) d->ResizeBackBuffer(uint32_t(event->width), uint32_t(event->height));
        }
        return true;
    }
    const bool framesDone = script_.quitAfterFrames >= 0 && presents_ >= static_cast<uint64_t>(script_.quitAfterFrames);
    const bool waitsDone = script_.quitAfterWaits >= 0 && waits_ >= script_.quitAfterWaits;
    // Reached only when no queued event is due, so those go out ahead of the quit, which is sent
    // once.
    if ((framesDone || waitsDone) && !quitSent_) {
        quitSent_ = true;
        event->type = EventType::kQuit;
        return true;
    }
    return false;
}

void RecordingBackend::WaitEvent(int milliseconds) {
    ++waits_;
    // A millisecond is 10'000 ticks, so a 16 ms wait adds 160'000. The full time passes even if an
    // event is queued, and slept_ does not count it.
    clock_ += static_cast<int64_t>(milliseconds) * 10'000;
}

void RecordingBackend::Present() {
    ++presents_;
    clock_ += script_.presentTicks;
    Write("present");
}

bool RecordingBackend::ReadBackBuffer(std::vector<uint8_t>* rgb, int* width, int* height) {
    // Nothing is drawn here; the picture is the size of the back buffer, black.
    rgb->assign(static_cast<size_t>(device_.width) * device_.height * 3, 0);
    *width = device_.width;
    *height = device_.height;
    return true;
}

void RecordingBackend::ShowErrorBox(const std::string& title, const std::string& text) {
    ++errorBoxes_;
    Write("error box " + title + ": " + text);
}

}  // namespace platform::app
