#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"

namespace platform::app {

// What the device runs at: windowed or full screen, and the back-buffer size.
struct DeviceSettings {
    bool windowed = true;
    int width = 0;
    int height = 0;
};

enum class EventType {
    kQuit,              // the window was closed
    kToggleFullScreen,  // Alt+Enter
    kResized,           // the drawable changed size; width and height hold the new one
    kMinimised,         // minimised or hidden
    kRestored,          // visible again
    kOther,
};

// How a display mode stores its pixels; only the formats the game asks for
// are told apart.
enum class PixelFormat { kX8R8G8B8, kA8R8G8B8, kR5G6B5, kX1R5G5B5, kOther };

// One mode of a display: size in pixels, refresh rate in whole hertz (0 when
// the system does not say) and pixel format.
struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    PixelFormat format = PixelFormat::kOther;
};

struct Event {
    EventType type = EventType::kOther;
    int width = 0;
    int height = 0;
    // kToggleFullScreen: the key code (key_codes.h) of the press that asked
    // for it; 0 when no key did.
    int key = 0;
};

// The window system and drawing context under the framework. The SDL/OpenGL
// backend is the real one; the recording backend lets tests drive the
// framework without a window.
class Backend {
public:
    virtual ~Backend() = default;

    virtual bool Init(std::string* error) = 0;
    virtual void Quit() = 0;
    // Centred on the display's usable area, its top-left corner on the
    // screen (CentredWindowPosition); the client area is width x height.
    virtual bool CreateWindow(const std::string& title, int width, int height, std::string* error) = 0;
    virtual void DestroyWindow() = 0;
    // Creates the drawing context for the window in the requested mode; on
    // success `settings` holds the back buffer actually made. On failure the
    // window is windowed again and the display in its own mode.
    virtual bool CreateDevice(DeviceSettings* settings, std::string* error) = 0;
    // Switches between windowed and full screen or changes the size; on
    // success `settings` holds the back buffer actually made. A window
    // restored or resized is centred again.
    virtual bool ChangeDevice(DeviceSettings* settings) = 0;
    virtual void DestroyDevice() = 0;

    virtual bool PollEvent(Event* event) = 0;
    // Blocks until an event arrives or the time (milliseconds) runs out.
    virtual void WaitEvent(int milliseconds) = 0;

    // The drawing device on the current context (null when there is none,
    // as in tests without a window); made after CreateDevice, destroyed
    // before DestroyDevice.
    virtual std::unique_ptr<platform::gfx::Device> CreateDrawingDevice() { return nullptr; }
    // The window as the sound and input layers take it (null without one).
    virtual void* GetNativeWindow() const { return nullptr; }

    virtual void Present() = 0;
    // False when presentation cannot wait for the vertical retrace.
    virtual bool HasVsync() const = 0;
    // Refresh rate of the display the window is on, in hertz; 0 when the
    // system does not say.
    virtual int GetRefreshRate() const { return 0; }
    // Presentation waits for the retrace from CreateDevice on; runs that
    // should go as fast as they can turn that off. False when the backend
    // cannot change it.
    virtual bool SetRetraceWait(bool wait) = 0;
    // The back buffer as rows of RGB bytes, top row first.
    virtual bool ReadBackBuffer(std::vector<uint8_t>* rgb, int* width, int* height) = 0;

    // Clock in 100-ns ticks, and sleep, for the frame times and the limiter.
    virtual int64_t Now() = 0;
    virtual void Sleep(int64_t ticks) = 0;

    virtual void ShowErrorBox(const std::string& title, const std::string& text) = 0;

    // The modes of the first display, in the system's order; empty before
    // Init or when the system lists none.
    virtual std::vector<DisplayMode> GetDisplayModes() = 0;
};

}  // namespace platform::app
