/*
 * Builds and feeds the one shader program that stands in for the fixed-function pipeline. Create
 * compiles, links and looks up the uniforms, and has to succeed before the rest is of use. For
 * each draw, Use makes the program current and sets the target's size, then SetStage fills in the
 * texture stage and alpha test; that order matters because glUniform calls write to the current
 * program.
 */
#include "platform/gfx/gl_program.h"

#include <SDL2/SDL.h>

#include <cstddef>

namespace platform::gfx {
namespace {

// Positions arrive already projected, so they are multiplied by w = 1/rhw to cancel GL's own
// divide; the true w still gives perspective-correct colours and texture coordinates. An rhw of 0
// counts as w = 1. On a target 640 wide, x = 0 becomes 0.5 / 640 * 2 - 1, about -0.998, the centre
// of the first pixel. Depth goes from 0..1 to GL's -1..1.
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

// Returns 0 after logging the error; otherwise the caller must delete the shader.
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

bool GlProgram::Create() {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vs && fs) {
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program_);
            program_ = 0;
        }
    }
    // The linked program no longer needs the shader objects; GL frees those still attached when
    // the program goes.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program_) return false;
    const struct {
        const char* name;
        GLint* location;
    } uniforms[] = {
        {"uTargetSize", &uTargetSize_}, {"uFlip", &uFlip_},          {"uHasTexture", &uHasTexture_},
        {"uColorOp", &uStage_[1]},      {"uColorArg1", &uStage_[2]}, {"uColorArg2", &uStage_[3]},
        {"uAlphaOp", &uStage_[4]},      {"uAlphaArg1", &uStage_[5]}, {"uAlphaArg2", &uStage_[6]},
        {"uAlphaFunc", &uAlphaFunc_},   {"uAlphaRef", &uAlphaRef_},  {"uTexture", &uTexture_},
    };
    for (const auto& u : uniforms) *u.location = glGetUniformLocation(program_, u.name);
    glUseProgram(program_);
    // Unit 0 is the one ApplyProgram binds its texture to, so this is set once.
    glUniform1i(uTexture_, 0);
    return true;
}

void GlProgram::Destroy() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
}

void GlProgram::Use(uint32_t targetWidth, uint32_t targetHeight, bool flipped) const {
    glUseProgram(program_);
    glUniform2f(uTargetSize_, float(targetWidth), float(targetHeight));
    glUniform1i(uFlip_, flipped ? 1 : 0);
}

// The reference is cut to 0..255 because the shader scales alpha to that range and rounds it
// before comparing. Alpha 0.5 becomes 128, so with a reference of 128 greater-or-equal passes and
// greater fails. The loop starts at 1 because no stage state has number 0.
void GlProgram::SetStage(bool textured, const uint32_t (&stage)[7], uint32_t alphaFunc, uint32_t alphaRef) const {
    glUniform1i(uHasTexture_, textured ? 1 : 0);
    for (size_t i = 1; i < 7; ++i) glUniform1i(uStage_[i], GLint(stage[i]));
    glUniform1i(uAlphaFunc_, GLint(alphaFunc));
    glUniform1f(uAlphaRef_, float(alphaRef & 0xff));
}

}  // namespace platform::gfx
