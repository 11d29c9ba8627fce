#pragma once
#include <cstdint>

#include "platform/gfx/gl_api.h"

namespace platform::gfx {

// The one shader program every draw uses. Its vertex stage places
// pre-transformed vertices with pixel centres at whole numbers (x + 0.5
// into GL), flipped for the window; its fragment stage does texture stage 0
// (MODULATE, SELECTARG1, SELECTARG2 on texture or diffuse) and the alpha
// test as a discard. Stage-op and compare numbers are the device's own.
class GlProgram {
public:
    // Compiles and links it, sampling texture unit 0; false, and no program,
    // when either fails (the log goes to SDL_Log).
    bool Create();
    void Destroy();
    bool IsValid() const { return program_ != 0; }

    // In use for a draw into a target of this size (flipped: the window).
    void Use(uint32_t targetWidth, uint32_t targetHeight, bool flipped) const;
    // Stage 0's states 1..6 (ColorOp .. AlphaArg2), whether a texture is
    // bound, and the alpha test: its compare (kCmpAlways when off) and its
    // reference.
    void SetStage(bool textured, const uint32_t (&stage)[7], uint32_t alphaFunc, uint32_t alphaRef) const;

private:
    GLuint program_ = 0;
    GLint uTargetSize_ = -1, uFlip_ = -1, uHasTexture_ = -1, uAlphaFunc_ = -1, uAlphaRef_ = -1, uTexture_ = -1;
    // Stage 0's states by their number; 0 has none.
    GLint uStage_[7] = {-1, -1, -1, -1, -1, -1, -1};
};

}  // namespace platform::gfx
