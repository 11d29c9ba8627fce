/*
 * Runs the engine's fixed-function drawing calls on OpenGL. Most setters only record values in the
 * shared Impl, and nothing is drawn until a draw or a clear reads them back. A draw first goes
 * through ApplyDrawState, which binds the target and turns the recorded state into GL calls, then
 * uploads its vertices and issues them. ReadPixels goes the other way and hands back rows top
 * first. Once the constructor has run, binding a null target or losing the bound one falls back to
 * the back buffer, so drawing code reads the target unchecked.
 */
#include "platform/gfx/gl_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/default_states.h"
#include "platform/gfx/gl_api.h"
#include "platform/gfx/gl_program.h"
#include "platform/gfx/gl_resources.h"
#include "platform/gfx/gl_state.h"

namespace platform::gfx {

using namespace value;

// The device's state as the game set it, and the GL objects every draw
// uses. Each draw applies the whole state afresh: nothing is cached in GL.
struct GlDevice::Impl : GlResourceOwner {
    SDL_Window* window = nullptr;
    GlProgram program;
    GLuint vao = 0, vbo = 0, ebo = 0, fbo = 0;
    GLuint samplers[8] = {};
    uint32_t rs[256] = {};
    // Indexed directly by TextureStageState, whose numbers run from 1 to 6, so each stage needs
    // seven columns and column 0 has no named state.
    uint32_t tss[8][7] = {};
    GlTexture* textures[8] = {};
    std::unique_ptr<GlSurface> backBuffer, ownDepth;
    GlSurface* target = nullptr;
    GlSurface* depth = nullptr;
    Viewport viewport;
    ScissorRect scissor;
    std::vector<TransformedVertex> lineScratch;

    SDL_Window* Window() const override { return window; }
    void Forget(const void* object) override;

    uint32_t State(RenderState s) const { return rs[uint32_t(s)]; }
    uint32_t TargetWidth() const { return target->Width(); }
    uint32_t TargetHeight() const { return target->Height(); }
    // The window's rows run bottom to top in GL, while texture targets are stored top row first,
    // so clipping, winding and the vertex shader all depend on this.
    bool Flipped() const { return target->kind == GlSurface::Kind::BackBuffer; }
    void ResetViewport() { viewport = {0, 0, target->Width(), target->Height(), 0.0f, 1.0f}; }

    void BindFramebuffer();
    void ApplyClip(bool scissorOn);
    // Everything a draw reads, from the framebuffer to the vertex array.
    void ApplyDrawState(bool textured);
    void ApplyRaster();
    void ApplyBlend();
    void ApplyDepth();
    void ApplyStencil();
    void ApplyProgram(bool textured);
};

// Only compares addresses and never reads the object. A lost target falls back to the back buffer
// with a fresh viewport, since the old one was set for the lost surface. A lost depth buffer
// becomes null, not the device's own.
void GlDevice::Impl::Forget(const void* object) {
    for (GlTexture*& t : textures)
        if (t == object) t = nullptr;
    if (target == object) {
        target = backBuffer.get();
        ResetViewport();
    }
    if (depth == object) depth = nullptr;
}

void GlDevice::Impl::BindFramebuffer() {
    if (target->kind == GlSurface::Kind::BackBuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // One framebuffer object serves all texture targets, and ReadPixels attaches to it too, so the
    // colour texture has to be attached again each time.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->name, 0);
    GLuint rb = 0;
    // A separate depth buffer only goes with a target it covers; the
    // window's own depth buffer cannot be shared with a texture target.
    if (depth && depth->kind == GlSurface::Kind::DepthBuffer && depth->w >= target->w && depth->h >= target->h)
        rb = depth->name;
    // Called even with 0, which detaches the depth buffer an earlier target left behind. A 256x256
    // depth buffer under a 512x512 target ends up here as 0, and GL then draws as if the depth and
    // stencil tests passed.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
}

// The clip rectangle in GL window coordinates: viewport, and the scissor
// rectangle when scissoring is on.
void GlDevice::Impl::ApplyClip(bool scissorOn) {
    // The 64-bit sums keep x + width from wrapping when the viewport is huge.
    int64_t l = viewport.x, t = viewport.y;
    int64_t r = int64_t(viewport.x) + viewport.width, b = int64_t(viewport.y) + viewport.height;
    if (scissorOn) {
        l = std::max<int64_t>(l, scissor.left);
        t = std::max<int64_t>(t, scissor.top);
        r = std::min<int64_t>(r, scissor.right);
        b = std::min<int64_t>(b, scissor.bottom);
    }
    int64_t w = TargetWidth(), h = TargetHeight();
    l = std::clamp<int64_t>(l, 0, w);
    r = std::clamp<int64_t>(r, 0, w);
    t = std::clamp<int64_t>(t, 0, h);
    b = std::clamp<int64_t>(b, 0, h);
    // A viewport ending at 100 with a scissor starting at 200 gives l = 200 and r = 100; r becomes
    // 200 and the width 0, so nothing is drawn. A negative width would make glScissor fail and
    // leave the previous rectangle in force.
    if (r < l) r = l;
    if (b < t) b = t;
    // GL counts y from the bottom of the window: with h = 480 and a clip from t = 20 to b = 70,
    // the box starts at 410 and is 50 high.
    int64_t y = Flipped() ? h - b : t;
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(l), GLint(y), GLsizei(r - l), GLsizei(b - t));
}

void GlDevice::Impl::ApplyDrawState(bool textured) {
    BindFramebuffer();
    // Must span the same size that ApplyProgram gives the vertex shader, which maps positions over
    // the whole target. The game's viewport limits drawing only through the clip that follows.
    glViewport(0, 0, GLsizei(TargetWidth()), GLsizei(TargetHeight()));
    ApplyClip(State(RenderState::ScissorTestEnable) != 0);
    glDisable(GL_DITHER);
    glDisable(GL_FRAMEBUFFER_SRGB);
    ApplyRaster();
    ApplyBlend();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, IsX8(target->format) ? GL_FALSE : GL_TRUE);
    ApplyDepth();
    ApplyStencil();
    ApplyProgram(textured);
    glBindVertexArray(vao);
}

void GlDevice::Impl::ApplyRaster() {
    // Front faces are those clockwise on the game's screen (y down), whatever
    // way up the target is stored.
    glFrontFace(Flipped() ? GL_CW : GL_CCW);
    uint32_t cull = State(RenderState::CullMode);
    if (cull == kCullNone) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // Clockwise faces are the front ones here, so culling clockwise drops GL's front, and any
        // other value but none drops the back.
        glCullFace(cull == kCullCw ? GL_FRONT : GL_BACK);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GlPolygonMode(State(RenderState::FillMode)));
}

void GlDevice::Impl::ApplyBlend() {
    if (!State(RenderState::AlphaBlendEnable)) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    uint32_t src = State(RenderState::SrcBlend), dst = State(RenderState::DestBlend);
    uint32_t op = State(RenderState::BlendOp);
    uint32_t srcA = src, dstA = dst, opA = op;
    if (State(RenderState::SeparateAlphaBlendEnable)) {
        srcA = State(RenderState::SrcBlendAlpha);
        dstA = State(RenderState::DestBlendAlpha);
        opA = State(RenderState::BlendOpAlpha);
    }
    glBlendFuncSeparate(GlBlendFactor(src), GlBlendFactor(dst), GlBlendFactor(srcA), GlBlendFactor(dstA));
    glBlendEquationSeparate(GlBlendEquation(op), GlBlendEquation(opA));
    float c[4];
    ColorToFloats(State(RenderState::BlendFactor), c);
    glBlendColor(c[0], c[1], c[2], c[3]);
}

// With ZEnable off nothing is written to depth either, whatever ZWriteEnable says, because GL
// skips depth writes while the test is disabled.
void GlDevice::Impl::ApplyDepth() {
    if (State(RenderState::ZEnable)) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GlCompareFunc(State(RenderState::ZFunc)));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(State(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
}

// Both faces share the reference value, the read mask and the write mask. GL keeps separate
// functions and operations for each face, so the back is set in one-sided mode too; otherwise it
// would keep those of an earlier two-sided draw.
void GlDevice::Impl::ApplyStencil() {
    if (!State(RenderState::StencilEnable)) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    GLint ref = GLint(State(RenderState::StencilRef));
    GLuint mask = State(RenderState::StencilMask);
    glStencilFuncSeparate(GL_FRONT, GlCompareFunc(State(RenderState::StencilFunc)), ref, mask);
    glStencilOpSeparate(GL_FRONT, GlStencilOp(State(RenderState::StencilFail)),
                        GlStencilOp(State(RenderState::StencilZFail)), GlStencilOp(State(RenderState::StencilPass)));
    // Back faces take the counter-clockwise states only in two-sided mode.
    bool twoSided = State(RenderState::TwoSidedStencilMode) != 0;
    RenderState f = twoSided ? RenderState::CcwStencilFunc : RenderState::StencilFunc;
    RenderState sf = twoSided ? RenderState::CcwStencilFail : RenderState::StencilFail;
    RenderState zf = twoSided ? RenderState::CcwStencilZFail : RenderState::StencilZFail;
    RenderState sp = twoSided ? RenderState::CcwStencilPass : RenderState::StencilPass;
    glStencilFuncSeparate(GL_BACK, GlCompareFunc(State(f)), ref, mask);
    glStencilOpSeparate(GL_BACK, GlStencilOp(State(sf)), GlStencilOp(State(zf)), GlStencilOp(State(sp)));
    glStencilMask(State(RenderState::StencilWriteMask));
}

// Draws use stage 0 alone. With the alpha test off the shader is given kCmpAlways, so it needs no
// separate switch for the test.
void GlDevice::Impl::ApplyProgram(bool textured) {
    program.Use(TargetWidth(), TargetHeight(), Flipped());
    GlTexture* tex = textured ? textures[0] : nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex->name : 0);
    glBindSampler(0, samplers[0]);
    bool alphaTest = State(RenderState::AlphaTestEnable) != 0;
    program.SetStage(tex != nullptr, tss[0], alphaTest ? State(RenderState::AlphaFunc) : kCmpAlways,
                     State(RenderState::AlphaRef));
}

// The window and target are set before ResetViewport, which asks the back buffer for its size. A
// shader that fails to build does not stop the setup; IsValid reports it and the draw calls return
// false.
GlDevice::GlDevice(SDL_Window* window) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.window = window;
    d.backBuffer = std::make_unique<GlSurface>(&d, GlSurface::Kind::BackBuffer, 0, 0, 0, Format::X8R8G8B8);
    d.ownDepth = std::make_unique<GlSurface>(&d, GlSurface::Kind::DeviceDepth, 0, 0, 0, Format::D24S8);
    d.target = d.backBuffer.get();
    d.depth = d.ownDepth.get();
    d.ResetViewport();
    for (const RenderStateValue& s : kDefaultRenderStates) d.rs[uint32_t(s.state)] = s.value;
    SetDefaultStageStates(d.tss);

    d.program.Create();
    glGenVertexArrays(1, &d.vao);
    glGenBuffers(1, &d.vbo);
    glGenBuffers(1, &d.ebo);
    glGenFramebuffers(1, &d.fbo);
    glBindVertexArray(d.vao);
    // The attribute pointers below remember the array buffer bound at that moment, and the vertex
    // array keeps the element buffer, so both are bound first. Later uploads refill the same
    // buffers, so this layout is set only once.
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ebo);
    const GLsizei stride = sizeof(TransformedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // The ARGB colour sits at bytes 16 to 19, which a little-endian machine stores as B, G, R, A;
    // GL_BGRA puts them back in order. 0x80FF0000 reaches the shader as red 1.0 and alpha 128/255,
    // about 0.5.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
    glGenSamplers(8, d.samplers);
    // GL's default minifying filter expects mipmaps, and a texture without them would sample as
    // black.
    for (GLuint s : d.samplers) {
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_R, GL_REPEAT);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DITHER);
    glDisable(GL_FRAMEBUFFER_SRGB);
}

GlDevice::~GlDevice() {
    Impl& d = *impl_;
    glDeleteSamplers(8, d.samplers);
    glDeleteFramebuffers(1, &d.fbo);
    glDeleteBuffers(1, &d.ebo);
    glDeleteBuffers(1, &d.vbo);
    glDeleteVertexArrays(1, &d.vao);
    d.program.Destroy();
}

bool GlDevice::IsValid() const { return impl_->program.IsValid(); }

void GlDevice::SetRenderState(RenderState state, uint32_t value) {
    if (uint32_t(state) < 256) impl_->rs[uint32_t(state)] = value;
}

// Unlike render states, these go straight into the stage's GL sampler object and are not kept in a
// table, so they hold until changed.
void GlDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t v) {
    if (stage >= 8) return;
    GLuint s = impl_->samplers[stage];
    switch (state) {
        case SamplerState::AddressU: glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GlAddressMode(v)); break;
        case SamplerState::AddressV: glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GlAddressMode(v)); break;
        case SamplerState::AddressW: glSamplerParameteri(s, GL_TEXTURE_WRAP_R, GlAddressMode(v)); break;
        case SamplerState::BorderColor: {
            float c[4];
            ColorToFloats(v, c);
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, c);
            break;
        }
        case SamplerState::MagFilter: glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GlFilter(v)); break;
        case SamplerState::MinFilter: glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GlFilter(v)); break;
        default: break;  // no mipmaps, no anisotropy
    }
}

void GlDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    if (stage < 8 && uint32_t(state) < 7) impl_->tss[stage][uint32_t(state)] = value;
}

uint32_t GlDevice::GetTextureStageState(uint32_t stage, TextureStageState state) const {
    if (stage >= 8 || uint32_t(state) >= 7) return 0;
    return impl_->tss[stage][uint32_t(state)];
}

std::unique_ptr<Texture> GlDevice::CreateTextureFromMemory(const uint8_t* data, size_t size) {
    return CreateGlTextureFromMemory(impl_.get(), data, size);
}

std::unique_ptr<Texture> GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t usage, Format format) {
    return CreateGlTexture(impl_.get(), impl_->fbo, width, height, usage, format);
}

std::unique_ptr<Surface> GlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format) {
    return CreateGlDepthBuffer(impl_.get(), width, height, format);
}

// The cast is unchecked, so the texture must be a GlTexture; null empties the stage.
void GlDevice::SetTexture(uint32_t stage, Texture* texture) {
    if (stage < 8) impl_->textures[stage] = static_cast<GlTexture*>(texture);
}

Surface* GlDevice::GetBackBuffer() { return impl_->backBuffer.get(); }
Surface* GlDevice::GetDepthStencilSurface() { return impl_->ownDepth.get(); }

bool GlDevice::GetDisplayMode(DisplayMode* mode) {
    if (!mode) return false;
    SDL_DisplayMode m;
    int index = SDL_GetWindowDisplayIndex(impl_->window);
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &m) != 0) return false;
    *mode = {uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), Format::X8R8G8B8};
    return true;
}

void GlDevice::Reset() {
    Impl& d = *impl_;
    d.target = d.backBuffer.get();
    d.depth = d.ownDepth.get();
    d.ResetViewport();
}

void GlDevice::SetRenderTarget(Surface* surface) {
    Impl& d = *impl_;
    auto* s = static_cast<GlSurface*>(surface);
    // Null or a depth surface selects the back buffer, which keeps target non-null.
    if (!s || s->IsDepth()) s = d.backBuffer.get();
    d.target = s;
    d.ResetViewport();
}

// Null means no depth buffer. BindFramebuffer looks at this only for texture targets; the window's
// framebuffer uses its own depth.
void GlDevice::SetDepthStencilSurface(Surface* surface) { impl_->depth = static_cast<GlSurface*>(surface); }

void GlDevice::SetViewport(const Viewport& viewport) { impl_->viewport = viewport; }
Viewport GlDevice::GetViewport() const { return impl_->viewport; }
void GlDevice::SetScissorRect(const ScissorRect& rect) { impl_->scissor = rect; }

// glClear obeys the scissor box and the write masks but not glViewport, so the clip is applied
// first and each mask is opened before its buffer is cleared. Otherwise a draw with ZWriteEnable
// off would block the next depth clear. The masks are not put back, since draws set the ones they
// use.
bool GlDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    Impl& d = *impl_;
    d.BindFramebuffer();
    d.ApplyClip(d.State(RenderState::ScissorTestEnable) != 0);
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        float c[4];
        ColorToFloats(color, c);
        if (IsX8(d.target->format)) c[3] = 1.0f;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearZBuffer) {
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kClearStencil) {
        glStencilMask(0xff);
        glClearStencil(GLint(stencil & 0xff));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    return true;
}

bool GlDevice::DrawIndexedTriangleList(uint32_t minIndex, uint32_t vertexCount, uint32_t triangleCount,
                                       const uint16_t* indices, const TransformedVertex* vertices) {
    Impl& d = *impl_;
    if (!d.program.IsValid() || !indices || !vertices || triangleCount == 0) return false;
    d.ApplyDrawState(true);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    // Indices count from the start of the vertices, so the upload begins at vertex 0 and not at
    // minIndex: minIndex 4 with 8 vertices sends 12 of them, 336 bytes.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(minIndex + vertexCount) * sizeof(TransformedVertex)), vertices,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(triangleCount) * 3 * sizeof(uint16_t)), indices,
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(triangleCount * 3), GL_UNSIGNED_SHORT, nullptr);
    return glGetError() == GL_NO_ERROR;
}

bool GlDevice::DrawLineList(uint32_t lineCount, const LineVertex* vertices) {
    Impl& d = *impl_;
    if (!d.program.IsValid() || !vertices || lineCount == 0) return false;
    // Each line has two vertices, widened to the 28-byte layout so that lines can share the one
    // vertex array; 3 lines make 6 vertices, 168 bytes.
    d.lineScratch.resize(size_t(lineCount) * 2);
    for (size_t i = 0; i < d.lineScratch.size(); ++i) {
        const LineVertex& v = vertices[i];
        d.lineScratch[i] = {v.x, v.y, v.z, v.rhw, v.color, 0.0f, 0.0f};
    }
    // The line format has no texture coordinate: the colour comes alone.
    d.ApplyDrawState(false);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.lineScratch.size() * sizeof(TransformedVertex)), d.lineScratch.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, GLsizei(d.lineScratch.size()));
    return glGetError() == GL_NO_ERROR;
}

bool GlDevice::ReadPixels(Surface* surface, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                          std::vector<uint8_t>* rgba) {
    Impl& d = *impl_;
    auto* s = static_cast<GlSurface*>(surface);
    if (!s || !rgba || s->IsDepth()) return false;
    uint32_t sw = s->Width(), sh = s->Height();
    // x and y are tested first so that sw - x cannot wrap below zero. On a surface 640 wide, x =
    // 600 leaves 40, so a width of 50 is refused.
    if (width == 0 || height == 0 || x > sw || y > sh || width > sw - x || height > sh - y) return false;
    bool flipped = s->kind == GlSurface::Kind::BackBuffer;
    if (flipped) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    } else {
        // This replaces the colour attachment of the shared framebuffer; BindFramebuffer attaches
        // the texture target again before the next draw or clear.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->name, 0);
    }
    rgba->resize(size_t(width) * height * 4);
    // In a window of 480 rows, 20 rows from y = 10 start at GL row 450.
    GLint glY = flipped ? GLint(sh - y - height) : GLint(y);
    glReadPixels(GLint(x), glY, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (flipped) {
        size_t row = size_t(width) * 4;
        std::vector<uint8_t> tmp(row);
        // GL returned the bottom row first, so rows are swapped from both ends; with 5 rows, 0
        // trades with 4 and 1 with 3, and the middle one stays.
        for (uint32_t r = 0; r < height / 2; ++r) {
            uint8_t* a = rgba->data() + r * row;
            uint8_t* b = rgba->data() + (height - 1 - r) * row;
            std::memcpy(tmp.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, tmp.data(), row);
        }
    }
    if (IsX8(s->format))
        for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace platform::gfx
