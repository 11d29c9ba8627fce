/*
 * Turns the fixed-function calls of the device interface into OpenGL through one shader program,
 * one vertex layout and one shared framebuffer object. Render states, stage states, textures,
 * targets and clip rectangles are only recorded in Impl when set; ApplyDrawState sends them to GL
 * just before each draw, while sampler states go straight to GL sampler objects. Surfaces and
 * textures keep a raw pointer to Impl and tell it to forget them as they die, so they have to be
 * destroyed before the device. The window's GL context must be current for construction, use and
 * destruction.
 */
#include "platform/gfx/gl_device.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/image/image.h"

namespace platform::gfx {
namespace {

using namespace value;

// Takes pixel positions with y down to clip space. Adding 0.5 puts integer coordinates on GL pixel
// centres: x = 0 on a 640 wide target becomes window x 0.5. Multiplying by w, which is 1 / rhw,
// cancels the later perspective divide, so the position stays put while colour and texture
// coordinate are still interpolated with perspective. Depth goes from 0..1 to GL's -1..1. The flip
// puts y = 0 at the top of the window; without it y = 0 lands in row 0 of a texture.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec4 inColor;
layout(location = 2) in vec2 inUv;
uniform vec2 uTargetSize;
uniform int uFlip;
out vec4 vColor;
out vec2 vUv;
void main() {
    float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;
    float nx = (inPosition.x + 0.5) / uTargetSize.x * 2.0 - 1.0;
    float ny = (inPosition.y + 0.5) / uTargetSize.y * 2.0 - 1.0;
    if (uFlip != 0) ny = -ny;
    gl_Position = vec4(nx * w, ny * w, (inPosition.z * 2.0 - 1.0) * w, w);
    vColor = inColor;
    vUv = inUv;
}
)";

// Texture stage 0 and the alpha test. Stage-op and compare numbers are the
// device's own (see device.h).
const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform int uColorOp, uColorArg1, uColorArg2;
uniform int uAlphaOp, uAlphaArg1, uAlphaArg2;
uniform int uAlphaFunc;
uniform float uAlphaRef;
out vec4 outColor;
vec4 Arg(int a, vec4 tex) { return a == 2 ? tex : vColor; }
vec4 Op(int op, vec4 a1, vec4 a2) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    return vColor;
}
bool Passes(float a) {
    float v = floor(a * 255.0 + 0.5);
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return v < uAlphaRef;
    if (uAlphaFunc == 3) return v == uAlphaRef;
    if (uAlphaFunc == 4) return v <= uAlphaRef;
    if (uAlphaFunc == 5) return v > uAlphaRef;
    if (uAlphaFunc == 6) return v != uAlphaRef;
    if (uAlphaFunc == 7) return v >= uAlphaRef;
    return true;
}
void main() {
    vec4 result = vColor;
    if (uHasTexture != 0) {
        vec4 tex = texture(uTexture, vUv);
        result.rgb = Op(uColorOp, Arg(uColorArg1, tex), Arg(uColorArg2, tex)).rgb;
        result.a = Op(uAlphaOp, Arg(uAlphaArg1, tex), Arg(uAlphaArg2, tex)).a;
    }
    if (!Passes(result.a)) discard;
    outColor = result;
}
)";

// Formats whose fourth byte is not alpha. Four places keep that byte reading as opaque: the colour
// mask in ApplyDrawState, Clear, the swizzle in UploadTexture and the last loop of ReadPixels.
bool IsX8(Format f) { return f == Format::X8R8G8B8 || f == Format::X8B8G8R8; }

// Maps a blend number to its GL factor. A number outside the table, such as the 0 of a state that
// was never set, becomes GL_ONE.
GLenum BlendFactor(uint32_t v) {
    switch (v) {
        case kBlendZero: return GL_ZERO;
        case kBlendOne: return GL_ONE;
        case kBlendSrcColor: return GL_SRC_COLOR;
        case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case kBlendSrcAlpha: return GL_SRC_ALPHA;
        case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case kBlendDestAlpha: return GL_DST_ALPHA;
        case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case kBlendDestColor: return GL_DST_COLOR;
        case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
        case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        case 12: return GL_SRC_ALPHA;
        case 13: return GL_ONE_MINUS_SRC_ALPHA;
        case kBlendBlendFactor: return GL_CONSTANT_COLOR;
        case kBlendInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

// The default branch serves kBlendOpAdd as well as unknown numbers.
GLenum BlendEquation(uint32_t v) {
    switch (v) {
        case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
        case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case kBlendOpMin: return GL_MIN;
        case kBlendOpMax: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

// Shared by the depth and stencil tests; the alpha test compares in the fragment shader instead.
// The default serves kCmpAlways (8) and unknown numbers, so an unset function lets everything
// through.
GLenum CompareFunc(uint32_t v) {
    switch (v) {
        case kCmpNever: return GL_NEVER;
        case kCmpLess: return GL_LESS;
        case kCmpEqual: return GL_EQUAL;
        case kCmpLessEqual: return GL_LEQUAL;
        case kCmpGreater: return GL_GREATER;
        case kCmpNotEqual: return GL_NOTEQUAL;
        case kCmpGreaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// The saturating and wrapping pairs differ at the ends of the range: in an 8-bit stencil buffer
// GL_INCR leaves 255 at 255, while GL_INCR_WRAP takes it to 0. Unknown numbers keep the stored
// value.
GLenum StencilOp(uint32_t v) {
    switch (v) {
        case kStencilZero: return GL_ZERO;
        case kStencilReplace: return GL_REPLACE;
        case kStencilIncrSat: return GL_INCR;
        case kStencilDecrSat: return GL_DECR;
        case kStencilInvert: return GL_INVERT;
        case kStencilIncr: return GL_INCR_WRAP;
        case kStencilDecr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

// The default serves kAddressWrap and unknown numbers.
GLint AddressMode(uint32_t v) {
    switch (v) {
        case kAddressMirror: return GL_MIRRORED_REPEAT;
        case kAddressClamp: return GL_CLAMP_TO_EDGE;
        case kAddressBorder: return GL_CLAMP_TO_BORDER;
        case kAddressMirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

// None (0) and point (1) give nearest; linear (2) and anything above it give linear. No mipmap
// filter is ever returned, which suits textures that have level 0 alone.
GLint Filter(uint32_t v) { return v >= kFilterLinear ? GL_LINEAR : GL_NEAREST; }

// Unpacks 0xAARRGGBB into red, green, blue, alpha order in 0..1. For 0x80FF4020 that is about 1.0,
// 0.251, 0.125, 0.502.
void ColorToFloats(uint32_t argb, float* rgba) {
    rgba[0] = float((argb >> 16) & 0xff) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xff) / 255.0f;
    rgba[2] = float(argb & 0xff) / 255.0f;
    rgba[3] = float(argb >> 24) / 255.0f;
}

// Returns 0 on failure, after logging the compiler's message. The constructor then leaves the
// program at 0, which IsValid and both draw calls check.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        SDL_Log("shader: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// One class for the four kinds of surface, with the kind deciding who owns the GL object and where
// the size comes from. The two window kinds have name 0 and ask SDL for their size; a texture
// level borrows the name of its texture; a separate depth buffer owns its renderbuffer.
class GlSurface : public Surface {
public:
    enum class Kind { BackBuffer, DeviceDepth, TextureLevel, DepthBuffer };
    GlSurface(GlDevice::Impl* device, Kind kind, GLuint name, uint32_t w, uint32_t h, Format f)
        : device(device), kind(kind), name(name), w(w), h(h), format(f) {}
    ~GlSurface() override;
    uint32_t Width() const override;
    uint32_t Height() const override;
    Format GetFormat() const override { return format; }

    // Not owned. It must outlive the surface, since the destructor and the size queries of the
    // window kinds go through it.
    GlDevice::Impl* device;
    Kind kind;
    GLuint name;  // texture (colour levels) or renderbuffer (depth buffers)
    // Left at 0 for the two window kinds, so read sizes of those through Width() and Height().
    uint32_t w, h;
    Format format;
};

// Owns one GL texture and, for render targets, the surface that stands for its level 0.
class GlTexture : public Texture {
public:
    GlTexture(GlDevice::Impl* device, GLuint name, uint32_t w, uint32_t h, Format f, bool target)
        : device(device), name(name), w(w), h(h), format(f) {
        // The surface gets the same GL name but does not own it, and its address stays the same
        // for the texture's whole life, so callers may keep the pointer that long.
        if (target) level0 = std::make_unique<GlSurface>(device, GlSurface::Kind::TextureLevel, name, w, h, f);
    }
    ~GlTexture() override;
    uint32_t Width() const override { return w; }
    uint32_t Height() const override { return h; }
    Format GetFormat() const override { return format; }
    Surface* GetSurfaceLevel0() override { return level0.get(); }

    GlDevice::Impl* device;
    GLuint name;
    uint32_t w, h;
    Format format;
    std::unique_ptr<GlSurface> level0;
};

// The recorded device state and the GL objects shared by all draws. Target, depth and texture
// pointers are borrowed; Forget clears them when the object behind them is destroyed.
struct GlDevice::Impl {
    SDL_Window* window = nullptr;
    GLuint program = 0, vao = 0, vbo = 0, ebo = 0, fbo = 0;
    // One sampler object per stage. While bound, it overrides the filter and wrap settings stored
    // in the texture itself, so these follow the stage and not the image.
    GLuint samplers[8] = {};
    // A location of -1 is ignored by glUniform calls, so a uniform that the linker dropped does no
    // harm.
    GLint uTargetSize = -1, uFlip = -1, uHasTexture = -1, uColorOp = -1, uColorArg1 = -1, uColorArg2 = -1,
          uAlphaOp = -1, uAlphaArg1 = -1, uAlphaArg2 = -1, uAlphaFunc = -1, uAlphaRef = -1, uTexture = -1;
    // Indexed directly by the RenderState number; the highest in the enum is 209.
    uint32_t rs[256] = {};
    // Eight stages by TextureStageState number. The numbers run from 1 to 6, so slot 0 of each row
    // stays unused.
    uint32_t tss[8][7] = {};
    GlTexture* textures[8] = {};
    std::unique_ptr<GlSurface> backBuffer, ownDepth;
    // Never null once the constructor has run: SetRenderTarget, Reset and Forget all fall back to
    // the back buffer. The depth pointer below may be null.
    GlSurface* target = nullptr;
    GlSurface* depth = nullptr;
    Viewport viewport;
    ScissorRect scissor;
    // Kept between calls so that DrawLineList can reuse its memory.
    std::vector<TransformedVertex> lineScratch;

    uint32_t TargetWidth() const { return target->Width(); }
    uint32_t TargetHeight() const { return target->Height(); }
    // GL counts window rows from the bottom, so the back buffer needs its y turned over. Texture
    // targets keep row 0 as the top row, which lets them be sampled later like any uploaded image.
    bool Flipped() const { return target->kind == GlSurface::Kind::BackBuffer; }

    // Makes the current target the one GL draws to. Attachments are set again on each call because
    // all texture targets share one framebuffer object, and CreateTexture and ReadPixels change
    // its attachments too.
    void BindFramebuffer() {
        if (target->kind == GlSurface::Kind::BackBuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->name, 0);
        GLuint rb = 0;
        // A separate depth buffer only goes with a target it covers; the
        // window's own depth buffer cannot be shared with a texture target.
        if (depth && depth->kind == GlSurface::Kind::DepthBuffer && depth->w >= target->w && depth->h >= target->h)
            rb = depth->name;
        // Name 0 detaches what an earlier target left behind. A 512x512 depth buffer with a
        // 1024x1024 target ends up here as 0, and GL then draws as if the depth and stencil tests
        // passed.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
    }

    // The clip rectangle in GL window coordinates: viewport, and the
    // scissor rectangle when scissoring is on.
    void ApplyClip(bool scissorOn) {
        // Widened to 64 bits so that x + width cannot wrap around and signed scissor edges compare
        // correctly with unsigned viewport ones.
        int64_t l = viewport.x, t = viewport.y;
        int64_t r = int64_t(viewport.x) + viewport.width, b = int64_t(viewport.y) + viewport.height;
        if (scissorOn) {
            l = std::max<int64_t>(l, scissor.left);
            t = std::max<int64_t>(t, scissor.top);
            r = std::min<int64_t>(r, scissor.right);
            b = std::min<int64_t>(b, scissor.bottom);
        }
        int64_t w = TargetWidth(), h = TargetHeight();
        // The target can be smaller than the rectangles, for instance after the window shrank, so
        // the edges are held inside it.
        l = std::clamp<int64_t>(l, 0, w);
        r = std::clamp<int64_t>(r, 0, w);
        t = std::clamp<int64_t>(t, 0, h);
        b = std::clamp<int64_t>(b, 0, h);
        // Rectangles that do not overlap give crossed edges. They collapse to an empty clip,
        // because glScissor rejects a negative size and would leave the previous rectangle in
        // force.
        if (r < l) r = l;
        if (b < t) b = t;
        // From top-down to bottom-up: on a 480 high back buffer, top 20 and bottom 70 give y = 480
        // - 70 = 410 with height 50. A texture target keeps y = 20.
        int64_t y = Flipped() ? h - b : t;
        // Stays on even when the game's scissoring is off, since the viewport is enforced through
        // this rectangle too.
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(l), GLint(y), GLsizei(r - l), GLsizei(b - t));
    }

    // Sends the whole recorded state to GL, so a draw does not depend on what Clear, CreateTexture
    // or an earlier draw left set. It has to run before index data is uploaded, because it binds
    // the vertex array that holds the index buffer binding. With textured false, stage 0 is
    // treated as empty.
    void ApplyDrawState(bool textured) {
        BindFramebuffer();
        // Covers the whole target, not the recorded viewport: vertices already carry target pixel
        // positions, so the viewport may only clip them and must not move or scale them.
        glViewport(0, 0, GLsizei(TargetWidth()), GLsizei(TargetHeight()));
        ApplyClip(rs[uint32_t(RenderState::ScissorTestEnable)] != 0);
        // Dithering and sRGB encoding would alter the stored bytes, so both are kept off.
        glDisable(GL_DITHER);
        glDisable(GL_FRAMEBUFFER_SRGB);

        // Front faces are those clockwise on the game's screen (y down), whatever
        // way up the target is stored.
        glFrontFace(Flipped() ? GL_CW : GL_CCW);
        uint32_t cull = rs[uint32_t(RenderState::CullMode)];
        if (cull == kCullNone) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            // With clockwise faces as front, culling clockwise means culling GL_FRONT, and culling
            // counter-clockwise means GL_BACK.
            glCullFace(cull == kCullCw ? GL_FRONT : GL_BACK);
        }
        uint32_t fill = rs[uint32_t(RenderState::FillMode)];
        glPolygonMode(GL_FRONT_AND_BACK, fill == kFillPoint ? GL_POINT : fill == kFillWireframe ? GL_LINE : GL_FILL);

        if (rs[uint32_t(RenderState::AlphaBlendEnable)]) {
            glEnable(GL_BLEND);
            uint32_t src = rs[uint32_t(RenderState::SrcBlend)], dst = rs[uint32_t(RenderState::DestBlend)];
            uint32_t op = rs[uint32_t(RenderState::BlendOp)];
            // Alpha follows the colour factors and operation unless separate alpha blending is on.
            uint32_t srcA = src, dstA = dst, opA = op;
            if (rs[uint32_t(RenderState::SeparateAlphaBlendEnable)]) {
                srcA = rs[uint32_t(RenderState::SrcBlendAlpha)];
                dstA = rs[uint32_t(RenderState::DestBlendAlpha)];
                opA = rs[uint32_t(RenderState::BlendOpAlpha)];
            }
            glBlendFuncSeparate(BlendFactor(src), BlendFactor(dst), BlendFactor(srcA), BlendFactor(dstA));
            glBlendEquationSeparate(BlendEquation(op), BlendEquation(opA));
            float c[4];
            ColorToFloats(rs[uint32_t(RenderState::BlendFactor)], c);
            glBlendColor(c[0], c[1], c[2], c[3]);
        } else {
            glDisable(GL_BLEND);
        }
        // Targets without alpha keep their fourth byte untouched by draws, so it stays at what it
        // was cleared to.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, IsX8(target->format) ? GL_FALSE : GL_TRUE);

        if (rs[uint32_t(RenderState::ZEnable)]) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CompareFunc(rs[uint32_t(RenderState::ZFunc)]));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // GL writes no depth while the depth test is off, so this matters only together with
        // ZEnable.
        glDepthMask(rs[uint32_t(RenderState::ZWriteEnable)] ? GL_TRUE : GL_FALSE);

        if (rs[uint32_t(RenderState::StencilEnable)]) {
            glEnable(GL_STENCIL_TEST);
            GLint ref = GLint(rs[uint32_t(RenderState::StencilRef)]);
            GLuint mask = rs[uint32_t(RenderState::StencilMask)];
            bool twoSided = rs[uint32_t(RenderState::TwoSidedStencilMode)] != 0;
            glStencilFuncSeparate(GL_FRONT, CompareFunc(rs[uint32_t(RenderState::StencilFunc)]), ref, mask);
            glStencilOpSeparate(GL_FRONT, StencilOp(rs[uint32_t(RenderState::StencilFail)]),
                                StencilOp(rs[uint32_t(RenderState::StencilZFail)]),
                                StencilOp(rs[uint32_t(RenderState::StencilPass)]));
            // Front is the clockwise side here, so the counter-clockwise states describe GL_BACK.
            // With two-sided mode off, back faces repeat the front settings. Reference and mask
            // are shared by both sides in either mode.
            RenderState f = twoSided ? RenderState::CcwStencilFunc : RenderState::StencilFunc;
            RenderState sf = twoSided ? RenderState::CcwStencilFail : RenderState::StencilFail;
            RenderState zf = twoSided ? RenderState::CcwStencilZFail : RenderState::StencilZFail;
            RenderState sp = twoSided ? RenderState::CcwStencilPass : RenderState::StencilPass;
            glStencilFuncSeparate(GL_BACK, CompareFunc(rs[uint32_t(f)]), ref, mask);
            glStencilOpSeparate(GL_BACK, StencilOp(rs[uint32_t(sf)]), StencilOp(rs[uint32_t(zf)]),
                                StencilOp(rs[uint32_t(sp)]));
            glStencilMask(rs[uint32_t(RenderState::StencilWriteMask)]);
        } else {
            glDisable(GL_STENCIL_TEST);
        }

        glUseProgram(program);
        glUniform2f(uTargetSize, float(TargetWidth()), float(TargetHeight()));
        glUniform1i(uFlip, Flipped() ? 1 : 0);
        // Without a texture the shader skips the stage operations and outputs the vertex colour
        // alone.
        GlTexture* tex = textured ? textures[0] : nullptr;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex->name : 0);
        // Only stage 0 reaches the shader; settings of the other stages are stored but have no
        // effect on a draw.
        glBindSampler(0, samplers[0]);
        glUniform1i(uHasTexture, tex ? 1 : 0);
        // The numbers go in unchanged, as the shader tests for the device's own values. Argument 2
        // selects the texture and any other argument the vertex colour, because at the first stage
        // "current" and "diffuse" are the same thing.
        glUniform1i(uColorOp, GLint(tss[0][1]));
        glUniform1i(uColorArg1, GLint(tss[0][2]));
        glUniform1i(uColorArg2, GLint(tss[0][3]));
        glUniform1i(uAlphaOp, GLint(tss[0][4]));
        glUniform1i(uAlphaArg1, GLint(tss[0][5]));
        glUniform1i(uAlphaArg2, GLint(tss[0][6]));
        bool alphaTest = rs[uint32_t(RenderState::AlphaTestEnable)] != 0;
        // There is no separate switch in the shader: a disabled alpha test is sent as "always",
        // which discards nothing.
        glUniform1i(uAlphaFunc, alphaTest ? GLint(rs[uint32_t(RenderState::AlphaFunc)]) : GLint(kCmpAlways));
        // Kept on the 0..255 scale. The shader rounds alpha to the same scale first, so alpha 0.5
        // becomes floor(127.5 + 0.5) = 128 and passes "greater or equal" with a reference of 128.
        glUniform1f(uAlphaRef, float(rs[uint32_t(RenderState::AlphaRef)] & 0xff));
        glBindVertexArray(vao);
    }

    // Drops each recorded pointer to an object that is being destroyed, so that no later draw
    // follows it. A texture may sit in several stages, hence the full loop.
    void Forget(const void* object) {
        for (GlTexture*& t : textures)
            if (t == object) t = nullptr;
        if (target == object) {
            // Losing the bound target acts like SetRenderTarget with null: back buffer, whole
            // viewport.
            target = backBuffer.get();
            viewport = {0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
        }
        // Left empty, not set back to the window's depth buffer; Reset or SetDepthStencilSurface
        // binds one again.
        if (depth == object) depth = nullptr;
    }
};

// Only a separate depth buffer deletes its GL object, since a texture level's name belongs to
// GlTexture. The two window kinds skip Forget because they are members of Impl and die while Impl
// itself is being torn down.
GlSurface::~GlSurface() {
    if (kind == Kind::DepthBuffer) {
        glDeleteRenderbuffers(1, &name);
    }
    if (device && kind != Kind::BackBuffer && kind != Kind::DeviceDepth) device->Forget(this);
}

// The window kinds ask SDL each time, so a resize shows up at once without a Reset. The result is
// at least 1, which keeps the vertex shader from dividing by zero when the drawable has no area.
uint32_t GlSurface::Width() const {
    if (kind == Kind::BackBuffer || kind == Kind::DeviceDepth) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(device->window, &w, &h);
        return uint32_t(std::max(w, 1));
    }
    return w;
}

uint32_t GlSurface::Height() const {
    if (kind == Kind::BackBuffer || kind == Kind::DeviceDepth) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(device->window, &w, &h);
        return uint32_t(std::max(h, 1));
    }
    return h;
}

GlTexture::~GlTexture() {
    // The surface goes first: its destructor makes the device leave this texture as a target while
    // the GL name still exists. Forget(this) below then clears the texture stages.
    level0.reset();
    glDeleteTextures(1, &name);
    device->Forget(this);
}

// Records the starting state, then builds the program, buffers and samplers. It does not throw
// when the shaders fail; check IsValid afterwards.
GlDevice::GlDevice(SDL_Window* window) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.window = window;
    d.backBuffer = std::make_unique<GlSurface>(&d, GlSurface::Kind::BackBuffer, 0, 0, 0, Format::X8R8G8B8);
    d.ownDepth = std::make_unique<GlSurface>(&d, GlSurface::Kind::DeviceDepth, 0, 0, 0, Format::D24S8);
    d.target = d.backBuffer.get();
    d.depth = d.ownDepth.get();
    d.viewport = {0, 0, d.target->Width(), d.target->Height(), 0.0f, 1.0f};

    // The state a new device starts in, before the graphics device's cache
    // applies its own.
    auto set = [&](RenderState s, uint32_t v) { d.rs[uint32_t(s)] = v; };
    set(RenderState::ZEnable, kTrue);
    set(RenderState::FillMode, kFillSolid);
    set(RenderState::ZWriteEnable, kTrue);
    set(RenderState::SrcBlend, kBlendOne);
    set(RenderState::DestBlend, kBlendZero);
    set(RenderState::CullMode, kCullCcw);
    set(RenderState::ZFunc, kCmpLessEqual);
    set(RenderState::AlphaFunc, kCmpAlways);
    set(RenderState::StencilFail, kStencilKeep);
    set(RenderState::StencilZFail, kStencilKeep);
    set(RenderState::StencilPass, kStencilKeep);
    set(RenderState::StencilFunc, kCmpAlways);
    set(RenderState::StencilMask, 0xffffffff);
    set(RenderState::StencilWriteMask, 0xffffffff);
    set(RenderState::CcwStencilFail, kStencilKeep);
    set(RenderState::CcwStencilZFail, kStencilKeep);
    set(RenderState::CcwStencilPass, kStencilKeep);
    set(RenderState::CcwStencilFunc, kCmpAlways);
    set(RenderState::BlendOp, kBlendOpAdd);
    set(RenderState::BlendOpAlpha, kBlendOpAdd);
    set(RenderState::SrcBlendAlpha, kBlendOne);
    set(RenderState::DestBlendAlpha, kBlendZero);
    set(RenderState::BlendFactor, 0xffffffff);
    // Stage 0 multiplies texture colour by vertex colour and takes alpha from the texture alone;
    // the others start disabled. The second index is the TextureStageState number, so 1 to 3 are
    // the colour operation and its arguments, 4 to 6 those for alpha.
    for (int s = 0; s < 8; ++s) {
        d.tss[s][1] = s == 0 ? kTopModulate : kTopDisable;
        d.tss[s][2] = kArgTexture;
        d.tss[s][3] = kArgCurrent;
        d.tss[s][4] = s == 0 ? kTopSelectArg1 : kTopDisable;
        d.tss[s][5] = kArgTexture;
        d.tss[s][6] = kArgCurrent;
    }

    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vs && fs) {
        d.program = glCreateProgram();
        glAttachShader(d.program, vs);
        glAttachShader(d.program, fs);
        glLinkProgram(d.program);
        GLint ok = 0;
        glGetProgramiv(d.program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(d.program);
            d.program = 0;
        }
    }
    // A linked program keeps its own compiled code, so the shader objects can go whether linking
    // worked or not.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (d.program) {
        auto u = [&](const char* n) { return glGetUniformLocation(d.program, n); };
        d.uTargetSize = u("uTargetSize");
        d.uFlip = u("uFlip");
        d.uHasTexture = u("uHasTexture");
        d.uColorOp = u("uColorOp");
        d.uColorArg1 = u("uColorArg1");
        d.uColorArg2 = u("uColorArg2");
        d.uAlphaOp = u("uAlphaOp");
        d.uAlphaArg1 = u("uAlphaArg1");
        d.uAlphaArg2 = u("uAlphaArg2");
        d.uAlphaFunc = u("uAlphaFunc");
        d.uAlphaRef = u("uAlphaRef");
        d.uTexture = u("uTexture");
        glUseProgram(d.program);
        // The sampler uniform reads texture unit 0, the unit ApplyDrawState binds to. It belongs
        // to the program's state, so setting it once is enough.
        glUniform1i(d.uTexture, 0);
    }
    glGenVertexArrays(1, &d.vao);
    glGenBuffers(1, &d.vbo);
    glGenBuffers(1, &d.ebo);
    glGenFramebuffers(1, &d.fbo);
    // The vertex array must be bound first: it records the attribute layout, the vertex buffer
    // behind each attribute and the index buffer. Later draws only need to bind the array again.
    glBindVertexArray(d.vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ebo);
    // The layout of TransformedVertex: position at byte 0, colour at 16, texture coordinate at 20,
    // 28 bytes in all. DrawLineList converts its vertices to this layout too.
    const GLsizei stride = sizeof(TransformedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // A little-endian 0xAARRGGBB lies in memory as blue, green, red, alpha. GL_BGRA puts it back
    // in order for the shader, and GL accepts it only with normalised values.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
    glGenSamplers(8, d.samplers);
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
    // The surfaces inside Impl are released after this body, and their destructors make no GL
    // delete calls.
    Impl& d = *impl_;
    glDeleteSamplers(8, d.samplers);
    glDeleteFramebuffers(1, &d.fbo);
    glDeleteBuffers(1, &d.ebo);
    glDeleteBuffers(1, &d.vbo);
    glDeleteVertexArrays(1, &d.vao);
    if (d.program) glDeleteProgram(d.program);
}

bool GlDevice::IsValid() const { return impl_->program != 0; }

// Only stored; it takes effect at the next draw or Clear. Numbers outside the table are ignored.
void GlDevice::SetRenderState(RenderState state, uint32_t value) {
    if (uint32_t(state) < 256) impl_->rs[uint32_t(state)] = value;
}

// Unlike render states, this changes the GL sampler object at once, and the next draw that uses
// the stage sees it.
void GlDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t v) {
    if (stage >= 8) return;
    GLuint s = impl_->samplers[stage];
    switch (state) {
        case SamplerState::AddressU: glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressMode(v)); break;
        case SamplerState::AddressV: glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressMode(v)); break;
        case SamplerState::AddressW: glSamplerParameteri(s, GL_TEXTURE_WRAP_R, AddressMode(v)); break;
        case SamplerState::BorderColor: {
            float c[4];
            ColorToFloats(v, c);
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, c);
            break;
        }
        case SamplerState::MagFilter: glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, Filter(v)); break;
        case SamplerState::MinFilter: glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, Filter(v)); break;
        default: break;  // no mipmaps, no anisotropy
    }
}

void GlDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    if (stage < 8 && uint32_t(state) < 7) impl_->tss[stage][uint32_t(state)] = value;
}

// Gives back the last value set, or the constructor's default; 0 for a stage or state out of
// range.
uint32_t GlDevice::GetTextureStageState(uint32_t stage, TextureStageState state) const {
    if (stage >= 8 || uint32_t(state) >= 7) return 0;
    return impl_->tss[stage][uint32_t(state)];
}

namespace {
// Makes a single-level RGBA texture and returns its name, or 0 when GL reports an error. Callers
// must empty the GL error queue first, or an old error would be taken for a failed upload. A null
// rgba reserves storage with undefined contents. The texture stays bound to the active unit, which
// does not matter to draws because they bind their own.
GLuint UploadTexture(uint32_t w, uint32_t h, const uint8_t* rgba, bool opaqueAlpha) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Declares level 0 as the only one, so GL treats the texture as complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Sampling then returns alpha 1 whatever the fourth byte holds.
    if (opaqueAlpha) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}
}  // namespace

// The result is reported as A8R8G8B8 whatever the file held, and is never a render target, so its
// GetSurfaceLevel0 gives null.
std::unique_ptr<Texture> GlDevice::CreateTextureFromMemory(const uint8_t* data, size_t size) {
    image::Image img;
    if (!image::DecodeTexture(data, size, &img)) return nullptr;
    while (glGetError() != GL_NO_ERROR) {}
    GLuint name = UploadTexture(img.width, img.height, img.rgba.data(), false);
    if (!name) return nullptr;
    return std::make_unique<GlTexture>(impl_.get(), name, img.width, img.height, Format::A8R8G8B8, false);
}

std::unique_ptr<Texture> GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t usage, Format format) {
    if (width == 0 || height == 0 || width > image::kMaxDimension || height > image::kMaxDimension) return nullptr;
    while (glGetError() != GL_NO_ERROR) {}
    GLuint name = UploadTexture(width, height, nullptr, IsX8(format));
    if (!name) return nullptr;
    bool target = (usage & kUsageRenderTarget) != 0;
    // Made before the framebuffer check so that the early return below also frees the GL texture.
    auto tex = std::make_unique<GlTexture>(impl_.get(), name, width, height, format, target);
    if (target) {
        // Cleared whole once: linear filtering samples the strips outside the
        // part that is drawn.
        glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return nullptr;
        }
        // The clear obeys scissor and colour mask, so both are opened to reach all pixels. They
        // are not restored, as draws and Clear set their own.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        // Storage reserved without data has undefined contents, so a plain texture is filled with
        // zeros from here: 64x64 takes 16384 bytes.
        std::vector<uint8_t> zeros(size_t(width) * height * 4, 0);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE,
                        zeros.data());
    }
    return tex;
}

std::unique_ptr<Surface> GlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format) {
    if (width == 0 || height == 0 || width > image::kMaxDimension || height > image::kMaxDimension) return nullptr;
    while (glGetError() != GL_NO_ERROR) {}
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    // The storage is 24-bit depth with 8-bit stencil whatever format is asked for; the format is
    // only kept for GetFormat.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &rb);
        return nullptr;
    }
    return std::make_unique<GlSurface>(impl_.get(), GlSurface::Kind::DepthBuffer, rb, width, height, format);
}

// Borrows the pointer, and null empties the stage. The texture must come from this backend, since
// the cast is not checked; the same goes for surfaces passed to the calls below.
void GlDevice::SetTexture(uint32_t stage, Texture* texture) {
    if (stage < 8) impl_->textures[stage] = static_cast<GlTexture*>(texture);
}

Surface* GlDevice::GetBackBuffer() { return impl_->backBuffer.get(); }
// Returns the window's own depth buffer, even while another one is bound.
Surface* GlDevice::GetDepthStencilSurface() { return impl_->ownDepth.get(); }

bool GlDevice::GetDisplayMode(DisplayMode* mode) {
    if (!mode) return false;
    SDL_DisplayMode m;
    int index = SDL_GetWindowDisplayIndex(impl_->window);
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &m) != 0) return false;
    *mode = {uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), Format::X8R8G8B8};
    return true;
}

// The way to bring the viewport up to date after a window resize: the stored one keeps its old
// size until a call sets it again.
void GlDevice::Reset() {
    Impl& d = *impl_;
    d.target = d.backBuffer.get();
    d.depth = d.ownDepth.get();
    d.viewport = {0, 0, d.target->Width(), d.target->Height(), 0.0f, 1.0f};
}

void GlDevice::SetRenderTarget(Surface* surface) {
    Impl& d = *impl_;
    auto* s = static_cast<GlSurface*>(surface);
    // Null and depth surfaces select the back buffer, so the target is never empty. The depth
    // binding is left alone.
    if (!s || s->kind == GlSurface::Kind::DeviceDepth || s->kind == GlSurface::Kind::DepthBuffer)
        s = d.backBuffer.get();
    d.target = s;
    d.viewport = {0, 0, s->Width(), s->Height(), 0.0f, 1.0f};
}

void GlDevice::SetDepthStencilSurface(Surface* surface) { impl_->depth = static_cast<GlSurface*>(surface); }

void GlDevice::SetViewport(const Viewport& viewport) { impl_->viewport = viewport; }
Viewport GlDevice::GetViewport() const { return impl_->viewport; }
void GlDevice::SetScissorRect(const ScissorRect& rect) { impl_->scissor = rect; }

bool GlDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    Impl& d = *impl_;
    d.BindFramebuffer();
    // GL clears ignore the GL viewport but obey the scissor rectangle, so this is what limits the
    // clear to the recorded viewport.
    d.ApplyClip(d.rs[uint32_t(RenderState::ScissorTestEnable)] != 0);
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        float c[4];
        ColorToFloats(color, c);
        if (IsX8(d.target->format)) c[3] = 1.0f;
        // Clears obey the write masks as well, so each branch opens its own mask; otherwise a draw
        // with depth writes off would make the next depth clear do nothing. The next draw sets the
        // colour and depth masks again from the recorded state.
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

// Indices count from vertices[0], not from minIndex. Returns false when there is nothing to draw,
// the program is missing or GL reports an error.
bool GlDevice::DrawIndexedTriangleList(uint32_t minIndex, uint32_t vertexCount, uint32_t triangleCount,
                                       const uint16_t* indices, const TransformedVertex* vertices) {
    Impl& d = *impl_;
    if (!d.program || !indices || !vertices || triangleCount == 0) return false;
    d.ApplyDrawState(true);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    // Uploads from the start of the array so the indices can be used unchanged: minIndex 4 with 4
    // vertices sends 8 vertices, 224 bytes. New storage on each draw lets the driver keep the old
    // data for draws still in flight.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(minIndex + vertexCount) * sizeof(TransformedVertex)), vertices,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(triangleCount) * 3 * sizeof(uint16_t)), indices,
                 GL_STREAM_DRAW);
    // The null pointer is byte offset 0 in the bound index buffer.
    glDrawElements(GL_TRIANGLES, GLsizei(triangleCount * 3), GL_UNSIGNED_SHORT, nullptr);
    return glGetError() == GL_NO_ERROR;
}

bool GlDevice::DrawLineList(uint32_t lineCount, const LineVertex* vertices) {
    Impl& d = *impl_;
    if (!d.program || !vertices || lineCount == 0) return false;
    d.lineScratch.resize(size_t(lineCount) * 2);
    for (size_t i = 0; i < d.lineScratch.size(); ++i) {
        const LineVertex& v = vertices[i];
        // Widens the 20 byte line vertex to the 28 byte layout, so one vertex array and program
        // serve both draw calls. Each line takes two vertices: 3 lines fill 6 entries.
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

// Works on a given surface without changing the recorded target. False for null, depth surfaces,
// empty areas or areas that reach outside the surface.
bool GlDevice::ReadPixels(Surface* surface, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                          std::vector<uint8_t>* rgba) {
    Impl& d = *impl_;
    auto* s = static_cast<GlSurface*>(surface);
    if (!s || !rgba || s->kind == GlSurface::Kind::DeviceDepth || s->kind == GlSurface::Kind::DepthBuffer) return false;
    uint32_t sw = s->Width(), sh = s->Height();
    // Checking x and y first keeps the subtractions from going below zero, and subtracting instead
    // of adding x + width avoids overflow.
    if (width == 0 || height == 0 || x > sw || y > sh || width > sw - x || height > sh - y) return false;
    bool flipped = s->kind == GlSurface::Kind::BackBuffer;
    if (flipped) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->name, 0);
    }
    rgba->resize(size_t(width) * height * 4);
    // GL wants the lowest row of the area. On a 480 high back buffer, y = 10 with height 100
    // starts at 480 - 10 - 100 = 370.
    GLint glY = flipped ? GLint(sh - y - height) : GLint(y);
    glReadPixels(GLint(x), glY, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (flipped) {
        size_t row = size_t(width) * 4;
        std::vector<uint8_t> tmp(row);
        // Back buffer rows arrive bottom first, so they are swapped pairwise. With 3 rows only the
        // first and last trade places and the middle one stays.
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
