#pragma once
#include <cstdint>

struct SDL_Window;

namespace platform::gfx {

// A hidden window with a current OpenGL 3.3 core context, for tests,
// benchmarks and headless tools (SDL's offscreen driver needs no display).
class OffscreenContext {
public:
    OffscreenContext(uint32_t width, uint32_t height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool IsValid() const { return context_ != nullptr; }
    SDL_Window* Window() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsVideo_ = false;
};

}  // namespace platform::gfx
