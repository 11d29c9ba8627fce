#pragma once
#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/gl_api.h"

namespace platform::gfx {

// The device's state values (device.h) as OpenGL takes them. A value a
// table does not know gives the state's plain default: GL_ONE, add,
// always, keep, repeat.
GLenum GlBlendFactor(uint32_t v);
GLenum GlBlendEquation(uint32_t v);
GLenum GlCompareFunc(uint32_t v);
GLenum GlStencilOp(uint32_t v);
GLint GlAddressMode(uint32_t v);
// Linear from kFilterLinear up, else nearest (no mipmaps).
GLint GlFilter(uint32_t v);
GLenum GlPolygonMode(uint32_t fill);

// An ARGB colour as r, g, b, a in 0..1.
void ColorToFloats(uint32_t argb, float* rgba);
// The formats whose alpha reads as 1 and is never written.
bool IsX8(Format f);

}  // namespace platform::gfx
