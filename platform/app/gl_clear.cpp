/*
 * Clears part of a surface by turning the viewport into a scissor box, because glClear ignores the
 * viewport, and opens the write masks it does obey for that one call.
 */
#include "platform/app/gl_clear.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace platform::app {

void GlClear(const ClearRequest& r) {
    GLbitfield bits = 0;
    if (r.flags & kClearTarget) bits |= GL_COLOR_BUFFER_BIT;
    if (r.flags & kClearZBuffer) bits |= GL_DEPTH_BUFFER_BIT;
    if (r.flags & kClearStencil) bits |= GL_STENCIL_BUFFER_BIT;
    // A negative size would make glScissor fail and keep the old box, so the clear would hit the
    // wrong area.
    if (bits == 0 || r.viewport.width <= 0 || r.viewport.height <= 0) return;

    GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissor[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    GLboolean colorMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    GLboolean depthMask;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    GLint stencilMask;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);

    // On a surface 480 high, a viewport at y 100 and 200 high puts the box's lower edge at 480 -
    // 300 = 180.
    glEnable(GL_SCISSOR_TEST);
    // Viewport rows count from the top; the surface's from the bottom.
    glScissor(r.viewport.x, r.surfaceHeight - (r.viewport.y + r.viewport.height), r.viewport.width, r.viewport.height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    glClearColor(r.color[0], r.color[1], r.color[2], r.color[3]);
    glClearDepth(r.z);
    glClearStencil(static_cast<GLint>(r.stencil));
    glClear(bits);

    glStencilMask(static_cast<GLuint>(stencilMask));
    glDepthMask(depthMask);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissorOn) glDisable(GL_SCISSOR_TEST);
}

}  // namespace platform::app
