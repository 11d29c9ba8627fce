/*
 * Turns sizes or image bytes into GL textures and renderbuffers, each wrapped in an object whose
 * destructor frees the GL name it owns. The create functions share one path: reject bad input,
 * drain old GL errors, allocate, then read glGetError to learn whether GL took the storage.
 * Textures and surfaces report their death to the owning device through Forget, so the device must
 * outlive them. A GL context must be current throughout, and bindings changed here are not put
 * back.
 */
#include "platform/gfx/gl_resources.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gfx/gl_state.h"
#include "platform/image/image.h"

namespace platform::gfx {
namespace {

// Returns 0 on a GL error, so callers drain older errors first. With null rgba the storage is
// allocated but its contents are undefined.
GLuint UploadTexture(uint32_t w, uint32_t h, const uint8_t* rgba, bool opaqueAlpha) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Storage is RGBA8 for every format; the swizzle makes sampled alpha 1 whatever bytes are
    // stored.
    if (opaqueAlpha) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}

bool IsCreatableSize(uint32_t width, uint32_t height) {
    return width != 0 && height != 0 && width <= image::kMaxDimension && height <= image::kMaxDimension;
}

// The window's drawable, at least 1 x 1.
std::pair<uint32_t, uint32_t> DrawableSize(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {uint32_t(std::max(w, 1)), uint32_t(std::max(h, 1))};
}

void DrainGlErrors() {
    while (glGetError() != GL_NO_ERROR) {}
}

}  // namespace

GlSurface::~GlSurface() {
    if (kind == Kind::DepthBuffer) {
        glDeleteRenderbuffers(1, &name);
    }
    if (device && !IsWindow()) device->Forget(this);
}

// Window surfaces ask SDL at each call, so a resize shows at once; the other kinds report their
// stored size.
uint32_t GlSurface::Width() const { return IsWindow() ? DrawableSize(device->Window()).first : w; }
uint32_t GlSurface::Height() const { return IsWindow() ? DrawableSize(device->Window()).second : h; }

GlTexture::~GlTexture() {
    // The surface goes first, so its Forget runs before the GL name it shares is deleted.
    level0.reset();
    glDeleteTextures(1, &name);
    device->Forget(this);
}

std::unique_ptr<GlTexture> CreateGlTextureFromMemory(GlResourceOwner* device, const uint8_t* data, size_t size) {
    image::Image img;
    if (!image::DecodeTexture(data, size, &img)) return nullptr;
    DrainGlErrors();
    GLuint name = UploadTexture(img.width, img.height, img.rgba.data(), false);
    if (!name) return nullptr;
    return std::make_unique<GlTexture>(device, name, img.width, img.height, Format::A8R8G8B8, false);
}

std::unique_ptr<GlTexture> CreateGlTexture(GlResourceOwner* device, GLuint fbo, uint32_t width, uint32_t height,
                                           uint32_t usage, Format format) {
    if (!IsCreatableSize(width, height)) return nullptr;
    DrainGlErrors();
    GLuint name = UploadTexture(width, height, nullptr, IsX8(format));
    if (!name) return nullptr;
    bool target = (usage & kUsageRenderTarget) != 0;
    // From here the wrapper owns the name, so the early return below frees it through the
    // destructor.
    auto tex = std::make_unique<GlTexture>(device, name, width, height, format, target);
    if (target) {
        // Cleared whole once: linear filtering samples the strips outside the
        // part that is drawn.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        // A depth buffer still attached to the shared fbo could limit the cleared area to its own
        // size.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return nullptr;
        }
        // glClear obeys the scissor and the colour mask, so both are opened to reach every texel.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        // Widening before the multiply keeps the byte count out of 32-bit arithmetic: 256 x 128
        // gives 131072.
        std::vector<uint8_t> zeros(size_t(width) * height * 4, 0);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE,
                        zeros.data());
    }
    return tex;
}

std::unique_ptr<GlSurface> CreateGlDepthBuffer(GlResourceOwner* device, uint32_t width, uint32_t height,
                                               Format format) {
    if (!IsCreatableSize(width, height)) return nullptr;
    DrainGlErrors();
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    // The storage is the same for every requested format; `format` is just what GetFormat reports.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &rb);
        return nullptr;
    }
    return std::make_unique<GlSurface>(device, GlSurface::Kind::DepthBuffer, rb, width, height, format);
}

}  // namespace platform::gfx
