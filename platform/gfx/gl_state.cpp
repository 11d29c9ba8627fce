/*
 * Translates device state numbers into GL enums, and packed colours into floats, by plain switches
 * and arithmetic. Nothing here calls GL or keeps state, so order does not matter and no context is
 * needed. Unlisted values fall to a default instead of failing, so a newly supported value needs
 * its own case or it quietly draws as that default.
 */
#include "platform/gfx/gl_state.h"

namespace platform::gfx {

using namespace value;

GLenum GlBlendFactor(uint32_t v) {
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
        // The constant colour is separate GL state (glBlendColor), which has to be set for these
        // two factors to have their effect.
        case kBlendBlendFactor: return GL_CONSTANT_COLOR;
        case kBlendInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

GLenum GlBlendEquation(uint32_t v) {
    switch (v) {
        case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
        case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case kBlendOpMin: return GL_MIN;
        case kBlendOpMax: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLenum GlCompareFunc(uint32_t v) {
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

GLenum GlStencilOp(uint32_t v) {
    switch (v) {
        case kStencilZero: return GL_ZERO;
        case kStencilReplace: return GL_REPLACE;
        // The Sat pair stops at the ends of the range and the plain pair wraps: in 8 bits, 255
        // plus one stays 255 here but becomes 0 with GL_INCR_WRAP.
        case kStencilIncrSat: return GL_INCR;
        case kStencilDecrSat: return GL_DECR;
        case kStencilInvert: return GL_INVERT;
        case kStencilIncr: return GL_INCR_WRAP;
        case kStencilDecr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLint GlAddressMode(uint32_t v) {
    switch (v) {
        case kAddressMirror: return GL_MIRRORED_REPEAT;
        case kAddressClamp: return GL_CLAMP_TO_EDGE;
        case kAddressBorder: return GL_CLAMP_TO_BORDER;
        case kAddressMirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

GLint GlFilter(uint32_t v) { return v >= kFilterLinear ? GL_LINEAR : GL_NEAREST; }

GLenum GlPolygonMode(uint32_t fill) {
    return fill == kFillPoint ? GL_POINT : fill == kFillWireframe ? GL_LINE : GL_FILL;
}

// `rgba` needs room for four floats. 0x80FF4000 gives r = 255/255 = 1, g = 64/255 = 0.251, b = 0
// and a = 128/255 = 0.502.
void ColorToFloats(uint32_t argb, float* rgba) {
    rgba[0] = float((argb >> 16) & 0xff) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xff) / 255.0f;
    rgba[2] = float(argb & 0xff) / 255.0f;
    rgba[3] = float(argb >> 24) / 255.0f;
}

bool IsX8(Format f) { return f == Format::X8R8G8B8 || f == Format::X8B8G8R8; }

}  // namespace platform::gfx
