#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/gl_api.h"

struct SDL_Window;

namespace platform::gfx {

// What the device's textures and surfaces need of it.
class GlResourceOwner {
public:
    virtual ~GlResourceOwner() = default;
    // The window whose drawable is the back buffer.
    virtual SDL_Window* Window() const = 0;
    // A texture or surface is going: the device drops every binding of it.
    virtual void Forget(const void* object) = 0;
};

// A colour or depth surface: the window's own (sized by its drawable), a
// texture's level 0 (the texture owns the GL name), or a depth buffer of
// its own (a renderbuffer it deletes).
class GlSurface : public Surface {
public:
    enum class Kind { BackBuffer, DeviceDepth, TextureLevel, DepthBuffer };
    GlSurface(GlResourceOwner* owner, Kind k, GLuint glName, uint32_t width, uint32_t height, Format f)
        : device(owner), kind(k), name(glName), w(width), h(height), format(f) {}
    ~GlSurface() override;
    uint32_t Width() const override;
    uint32_t Height() const override;
    Format GetFormat() const override { return format; }
    bool IsWindow() const { return kind == Kind::BackBuffer || kind == Kind::DeviceDepth; }
    bool IsDepth() const { return kind == Kind::DeviceDepth || kind == Kind::DepthBuffer; }

    GlResourceOwner* device;
    Kind kind;
    GLuint name;  // texture (colour levels) or renderbuffer (depth buffers)
    uint32_t w, h;
    Format format;
};

// A 2D texture of one level; a render target's level 0 is a surface.
class GlTexture : public Texture {
public:
    GlTexture(GlResourceOwner* owner, GLuint glName, uint32_t width, uint32_t height, Format f, bool target)
        : device(owner), name(glName), w(width), h(height), format(f) {
        if (target)
            level0 = std::make_unique<GlSurface>(owner, GlSurface::Kind::TextureLevel, glName, width, height, f);
    }
    ~GlTexture() override;
    uint32_t Width() const override { return w; }
    uint32_t Height() const override { return h; }
    Format GetFormat() const override { return format; }
    Surface* GetSurfaceLevel0() override { return level0.get(); }

    GlResourceOwner* device;
    GLuint name;
    uint32_t w, h;
    Format format;
    std::unique_ptr<GlSurface> level0;
};

// A texture decoded from a PNG or DDS file in memory; null for data the
// decoder rejects or GL cannot hold.
std::unique_ptr<GlTexture> CreateGlTextureFromMemory(GlResourceOwner* device, const uint8_t* data, size_t size);
// An empty texture (a render target with kUsageRenderTarget, cleared through
// `fbo`); null for a size of 0 or past the decoder's limit.
std::unique_ptr<GlTexture> CreateGlTexture(GlResourceOwner* device, GLuint fbo, uint32_t width, uint32_t height,
                                           uint32_t usage, Format format);
// A depth and stencil buffer of its own; null for a size of 0 or past the
// decoder's limit.
std::unique_ptr<GlSurface> CreateGlDepthBuffer(GlResourceOwner* device, uint32_t width, uint32_t height, Format format);

}  // namespace platform::gfx
