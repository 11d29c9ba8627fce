/*
 * Runs one SDL window with its OpenGL context. Init starts video, CreateWindow makes a hidden
 * window, and CreateDevice adds the context and shows the window; teardown goes the other way, and
 * a step whose part is already gone does nothing. CreateDevice and ChangeDevice write the size
 * really obtained back into the caller's settings. PollEvent turns SDL's events into the few the
 * framework knows and drops the others.
 */
#include "platform/app/sdl_backend.h"

#include <SDL.h>

// Makes glext.h declare newer entry points such as glBindFramebuffer, so it must come before the
// includes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/app/window_placement.h"
#include "platform/gfx/gl_device.h"
#include "platform/input/key_codes.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test is nested because a preprocessor without __has_feature could not parse it in
// the condition above.
#define KORVANE_LSAN 1
#endif
#endif
#if KORVANE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/system/clock.h"

namespace platform::app {

namespace {

class SdlBackend final : public Backend {
public:
    // The context goes before its window and the window before the video subsystem, since each
    // needs the next one alive. After an explicit shutdown these calls find nothing left to do.
    ~SdlBackend() override {
        DestroyDevice();
        DestroyWindow();
        Quit();
    }

    bool Init(std::string* error) override {
        // The framework handles SIGINT and SIGTERM itself, and the game keeps
        // the screensaver off while it runs.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        // SDL reads both hints while video starts, so they have to be set by now.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *error = SDL_GetError();
            return false;
        }
        // Set before the driver check, because Quit returns early without it.
        videoUp_ = true;
        // With no display SDL falls back to a driver that shows nothing, and
        // the game would run unseen for ever. Only a run that asks for one
        // by name (the tool, the tests) gets it.
        if (!DriverAsked(SDL_GetCurrentVideoDriver())) {
            *error = DescribeMissingDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
            Quit();
            return false;
        }
        // The OpenGL driver stays loaded until the process ends, whatever
        // windows come and go: unloading Mesa's driver throws away blocks it
        // never frees, which then show as leaks in the sanitizer builds.
        static bool glLoaded = LoadGlForGood();
        // The static is filled once per process; later Init calls reuse that first answer.
        if (!glLoaded) {
            *error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            videoUp_ = false;
            return false;
        }
        SDL_DisableScreenSaver();
        return true;
    }

    void Quit() override {
        if (!videoUp_) return;
        SDL_EnableScreenSaver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp_ = false;
        // The last subsystem to go takes SDL's own state (hints) with it.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    bool CreateWindow(const std::string& title, int width, int height, std::string* error) override {
        // SDL uses these attributes when it creates the window and again for the context, so they
        // are all set before SDL_CreateWindow. The reset drops values left from an earlier window.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            *error = SDL_GetError();
            return false;
        }
        Centre();
        return true;
    }

    void DestroyWindow() override {
        if (!window_) return;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }

    bool CreateDevice(DeviceSettings* s, std::string* error) override {
        if (!window_) {
            *error = "no window";
            return false;
        }
        // Full screen is entered before the context exists, so a failure here has no context to
        // clean up.
        if (!s->windowed && !EnterFullScreen(s)) {
            *error = SDL_GetError();
            return false;
        }
        // This also makes the context current, which the swap interval and later OpenGL calls
        // depend on.
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            *error = SDL_GetError();
            // The error is shown on the desktop as it was: leaving full
            // screen gives the display its own mode back.
            if (!s->windowed) SDL_SetWindowFullscreen(window_, 0);
            return false;
        }
        // Presentation waits for the retrace; the framework notices when it
        // does not.
        vsync_ = SDL_GL_SetSwapInterval(1) == 0;
        SDL_ShowWindow(window_);
        // Shown, the window has its frame: centred again with it.
        if (s->windowed) Centre();
        SDL_ShowCursor(s->windowed ? SDL_ENABLE : SDL_DISABLE);
        // Full screen takes the closest mode, which may not be the size asked for, so the settings
        // are overwritten with the real one.
        SDL_GL_GetDrawableSize(window_, &s->width, &s->height);
        return true;
    }

    bool ChangeDevice(DeviceSettings* s) override {
        if (!context_) return false;
        // The context survives the change; only the window's mode and size move. Full screen is
        // left first, then the size is set, then Centre reads that size.
        if (s->windowed) {
            if (SDL_SetWindowFullscreen(window_, 0) != 0) return false;
            SDL_SetWindowSize(window_, s->width, s->height);
            Centre();
        } else if (!EnterFullScreen(s)) {
            return false;
        }
        SDL_ShowCursor(s->windowed ? SDL_ENABLE : SDL_DISABLE);
        SDL_GL_GetDrawableSize(window_, &s->width, &s->height);
        return true;
    }

    void DestroyDevice() override {
        if (!context_) return;
        // The context is released from the thread before it is deleted, and the cursor that full
        // screen may have hidden comes back afterwards.
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool PollEvent(Event* out) override {
        SDL_Event e;
        // One call may take several SDL events, skipping those without a counterpart; false means
        // the queue ran empty.
        while (SDL_PollEvent(&e)) {
            if (Translate(e, out)) return true;
        }
        return false;
    }

    void WaitEvent(int milliseconds) override {
        // With no event record the event stays queued for PollEvent.
        SDL_WaitEventTimeout(nullptr, milliseconds);
    }

    void Present() override {
        if (context_) SDL_GL_SwapWindow(window_);
    }

    bool HasVsync() const override { return vsync_; }

    int GetRefreshRate() const override {
        // 0 means unknown: no window, a failed query, or SDL itself having no rate for the mode.
        if (!window_) return 0;
        const int display = SDL_GetWindowDisplayIndex(window_);
        SDL_DisplayMode mode = {};
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
        return mode.refresh_rate;
    }

    // The interval belongs to the current context, so this fails without one. HasVsync goes on
    // reporting what CreateDevice found.
    bool SetRetraceWait(bool wait) override { return context_ && SDL_GL_SetSwapInterval(wait ? 1 : 0) == 0; }

    std::unique_ptr<platform::gfx::Device> CreateDrawingDevice() override {
        if (!context_) return nullptr;
        auto device = std::make_unique<platform::gfx::GlDevice>(window_);
        // An invalid device is destroyed here, so the caller has only null to check for.
        if (!device->IsValid()) return nullptr;
        return device;
    }

    void* GetNativeWindow() const override { return window_; }

    bool ReadBackBuffer(std::vector<uint8_t>* rgb, int* width, int* height) override {
        // Call this before Present, since a swap leaves the back buffer's contents undefined.
        if (!context_) return false;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        if (w <= 0 || h <= 0) return false;
        GLint readFbo = 0, packAlign = 4;
        // The read binding and pack alignment are saved and put back below, so reading a picture
        // in the middle of drawing does not upset the drawing device.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlign);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        // Rows must be packed tight. At an alignment of 4, a row of 5 pixels takes 16 bytes
        // instead of 15, and a picture of several rows would run past the w * h * 3 buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 3);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlign);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
        const size_t row = static_cast<size_t>(w) * 3;
        rgb->resize(bottomUp.size());
        // OpenGL gives the bottom row first, so the rows are turned over: with h = 3, output row 0
        // comes from row 2.
        for (int y = 0; y < h; ++y) std::memcpy(rgb->data() + row * y, bottomUp.data() + row * (h - 1 - y), row);
        *width = w;
        *height = h;
        return glGetError() == GL_NO_ERROR;
    }

    int64_t Now() override { return platform::system::QueryCounter(); }
    void Sleep(int64_t ticks) override { platform::system::SleepTicks(ticks); }

    void ShowErrorBox(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        // Nobody could close a box on a headless run; stderr is all there is.
        if (Headless()) return;
        // For an error before CreateWindow window_ is null, which SDL takes as a box without a
        // parent.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window_);
    }

    std::vector<DisplayMode> GetDisplayModes() override {
        std::vector<DisplayMode> modes;
        if (!videoUp_) return modes;
        // Only the first display is listed. A failed query gives a negative count, so the loop
        // does not run and the list is empty.
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m = {};
            if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
            modes.push_back({m.w, m.h, m.refresh_rate, FormatOf(m.format)});
        }
        return modes;
    }

private:
    static PixelFormat FormatOf(Uint32 format) {
        switch (format) {
            // SDL's RGB888 is a 32-bit format with an unused top byte, hence the X8 counterpart.
            case SDL_PIXELFORMAT_RGB888: return PixelFormat::kX8R8G8B8;
            case SDL_PIXELFORMAT_ARGB8888: return PixelFormat::kA8R8G8B8;
            case SDL_PIXELFORMAT_RGB565: return PixelFormat::kR5G6B5;
            case SDL_PIXELFORMAT_RGB555: return PixelFormat::kX1R5G5B5;
            default: return PixelFormat::kOther;
        }
    }

    // The driver's state is kept on purpose; the leak checker is told so.
    static bool LoadGlForGood() {
#if KORVANE_LSAN
        // Allocations made until the matching enable are left out of leak reports. Keep the pair
        // tight around the load so that other leaks still show.
        __lsan_disable();
#endif
        bool ok = SDL_GL_LoadLibrary(nullptr) == 0;
#if KORVANE_LSAN
        __lsan_enable();
#endif
        return ok;
    }

    // A driver that draws somewhere a player can see, or one asked for by
    // name in SDL_VIDEODRIVER (a list separated by commas).
    static bool DriverAsked(const char* driver) {
        // Drivers other than these two pass without being asked for.
        if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return true;
        // SDL_GetHint also looks at the environment variable of the same name.
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (!asked) return false;
        // Commas at both ends make the search match whole names: "x11,dummy" becomes
        // ",x11,dummy,", where ",dummy," is found but ",offscreen," is not.
        const std::string list = std::string(",") + asked + ",";
        return list.find(std::string(",") + driver + ",") != std::string::npos;
    }

    static bool Headless() {
        const char* driver = SDL_GetCurrentVideoDriver();
        // SDL has no current driver before Init succeeds or after Quit, so the environment is
        // asked instead.
        if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
        return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    }

    // Centred on its display's usable area with its frame, its top-left
    // corner on the screen however large it is.
    void Centre() {
        int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0) display = 0;
        SDL_Rect area = {};
        // The usable area leaves out panels and docks; the full bounds are the fallback. With
        // neither, the window stays where it is.
        if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0) return;
        FrameBorders borders;
        // Where no frame size can be had, the client area alone is centred.
        if (SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
            borders = {};
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        const ScreenPoint at = CentredWindowPosition({area.x, area.y, area.w, area.h}, width, height, borders);
        // SDL positions the client area, not the frame, which is why the computed point already
        // lies inside the borders.
        SDL_SetWindowPosition(window_, at.x, at.y);
    }

    // The display mode closest to the wanted size at 60 Hz.
    bool EnterFullScreen(DeviceSettings* s) {
        int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0) display = 0;
        SDL_DisplayMode want = {};
        want.w = s->width;
        want.h = s->height;
        want.refresh_rate = 60;
        SDL_DisplayMode mode = {};
        // SDL finds no closest mode when every mode is smaller than the request: 2560x1440 on a
        // display that stops at 1920x1080 falls back to the desktop's mode.
        if (!SDL_GetClosestDisplayMode(display, &want, &mode) && SDL_GetDesktopDisplayMode(display, &mode) != 0)
            return false;
        // The mode is set first because SDL_WINDOW_FULLSCREEN switches the display to the mode
        // stored for the window.
        if (SDL_SetWindowDisplayMode(window_, &mode) != 0) return false;
        return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    }

    // Returns true only when *out has been filled in; on false it is untouched.
    bool Translate(const SDL_Event& e, Event* out) {
        switch (e.type) {
            case SDL_QUIT: out->type = EventType::kQuit; return true;
            case SDL_KEYDOWN:
                // Key repeats are ignored, or holding Alt+Enter would flip the mode back and
                // forth.
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                    (e.key.keysym.mod & KMOD_ALT)) {
                    out->type = EventType::kToggleFullScreen;
                    out->key = platform::input::KeyCodeFromSdlScancode(e.key.keysym.scancode);
                    return true;
                }
                return false;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: out->type = EventType::kQuit; return true;
                    // This event comes for sizes set by the program as well as by the user. The
                    // size reported is the drawable's, in pixels.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        out->type = EventType::kResized;
                        SDL_GL_GetDrawableSize(window_, &out->width, &out->height);
                        return true;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: out->type = EventType::kMinimised; return true;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    // Exposure counts as restoring too, so kRestored can arrive with no kMinimised
                    // before it.
                    case SDL_WINDOWEVENT_EXPOSED: out->type = EventType::kRestored; return true;
                    default: return false;
                }
            default: return false;
        }
    }

    // True while Init's hold on the video subsystem still has to be given back by Quit.
    bool videoUp_ = false;
    SDL_Window* window_ = nullptr;
    // Null while there is no device; it must be deleted before window_ is destroyed.
    SDL_GLContext context_ = nullptr;
    // Whether the driver accepted a swap interval of 1 in CreateDevice.
    bool vsync_ = false;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

std::string DescribeMissingDisplay(const char* display, const char* waylandDisplay) {
    const bool x = display && *display;
    const bool wayland = waylandDisplay && *waylandDisplay;
    std::string why;
    if (x && wayland) {
        why = "neither the X display DISPLAY=" + std::string(display) +
              " nor the Wayland display WAYLAND_DISPLAY=" + waylandDisplay + " could be opened";
    } else if (x) {
        why = "the X display DISPLAY=" + std::string(display) + " could not be opened (is its server running?)";
    } else if (wayland) {
        why = "the Wayland display WAYLAND_DISPLAY=" + std::string(waylandDisplay) + " could not be opened";
    } else {
        why = "no display was found (DISPLAY and WAYLAND_DISPLAY are not set)";
    }
    // Every cause ends with the same way out: naming offscreen there is what DriverAsked accepts.
    return why + "; SDL_VIDEODRIVER=offscreen runs the game without one";
}

}  // namespace platform::app
