#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// The drawing device the engine talks to. Its calls and state numbers follow
// the fixed-function device the game was first written for, so the engine's
// state cache can keep its tables as they are; the backends (OpenGL and a
// recorder for tests) turn them into real work.
namespace platform::gfx {

enum class RenderState : uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    FogColor = 34,
    FogTableMode = 35,
    FogStart = 36,
    FogEnd = 37,
    FogDensity = 38,
    RangeFogEnable = 48,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    Wrap0 = 128,  // Wrap0..Wrap7 = 128..135
    FogVertexMode = 140,
    PointSize = 154,
    PointSizeMin = 155,
    PointSpriteEnable = 156,
    MultisampleAntialias = 161,
    MultisampleMask = 162,
    PointSizeMax = 166,
    BlendOp = 171,
    ScissorTestEnable = 174,
    SlopeScaleDepthBias = 175,
    TwoSidedStencilMode = 185,
    CcwStencilFail = 186,
    CcwStencilZFail = 187,
    CcwStencilPass = 188,
    CcwStencilFunc = 189,
    BlendFactor = 193,
    Wrap8 = 198,  // Wrap8..Wrap15 = 198..205
    SeparateAlphaBlendEnable = 206,
    SrcBlendAlpha = 207,
    DestBlendAlpha = 208,
    BlendOpAlpha = 209,
};

enum class SamplerState : uint32_t {
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    BorderColor = 4,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
    MipMapLodBias = 8,
    MaxMipLevel = 9,
    MaxAnisotropy = 10,
};

enum class TextureStageState : uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
};

// Values of the states above.
namespace value {
constexpr uint32_t kFalse = 0, kTrue = 1;
constexpr uint32_t kCullNone = 1, kCullCw = 2, kCullCcw = 3;
constexpr uint32_t kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3;
constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4, kBlendSrcAlpha = 5,
                   kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8, kBlendDestColor = 9,
                   kBlendInvDestColor = 10, kBlendSrcAlphaSat = 11, kBlendBlendFactor = 14, kBlendInvBlendFactor = 15;
constexpr uint32_t kBlendOpAdd = 1, kBlendOpSubtract = 2, kBlendOpRevSubtract = 3, kBlendOpMin = 4, kBlendOpMax = 5;
constexpr uint32_t kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5, kCmpNotEqual = 6,
                   kCmpGreaterEqual = 7, kCmpAlways = 8;
constexpr uint32_t kStencilKeep = 1, kStencilZero = 2, kStencilReplace = 3, kStencilIncrSat = 4, kStencilDecrSat = 5,
                   kStencilInvert = 6, kStencilIncr = 7, kStencilDecr = 8;
constexpr uint32_t kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3, kAddressBorder = 4, kAddressMirrorOnce = 5;
constexpr uint32_t kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2;
constexpr uint32_t kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4;
constexpr uint32_t kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2;
}  // namespace value

// Surface and texture formats. The numbers are the ones the game's image
// files and callers use for them.
enum class Format : uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    A8B8G8R8 = 32,
    X8B8G8R8 = 33,
    D24S8 = 75,
    Dxt1 = 0x31545844,
    Dxt3 = 0x33545844,
    Dxt5 = 0x35545844,
};

constexpr uint32_t kUsageRenderTarget = 1;

// Clear flags.
constexpr uint32_t kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4;

// A pre-transformed vertex: screen position with rhw, ARGB colour, one
// texture coordinate (28 bytes, the layout the sprite batch writes).
struct TransformedVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(TransformedVertex) == 28);

// A line-list vertex: screen position with rhw and ARGB colour (20 bytes).
struct LineVertex {
    float x, y, z, rhw;
    uint32_t color;
};
static_assert(sizeof(LineVertex) == 20);

// Vertex format codes: position with rhw, colour, one texture coordinate.
constexpr uint32_t kFvfXyzRhw = 0x4, kFvfDiffuse = 0x40, kFvfTex1 = 0x100;

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 0.0f;
    bool operator==(const Viewport&) const = default;
};

struct ScissorRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScissorRect&) const = default;
};

struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    Format format = Format::Unknown;
};

// A colour or depth surface: the back buffer, the device's own depth
// buffer, level 0 of a render-target texture, or a depth-stencil surface.
// Owned by whoever made it; the device forgets it when it goes away.
class Surface {
public:
    virtual ~Surface() = default;
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual Format GetFormat() const = 0;
};

class Texture {
public:
    virtual ~Texture() = default;
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual Format GetFormat() const = 0;
    // Level 0 as a colour surface; null unless the texture is a render target.
    virtual Surface* GetSurfaceLevel0() = 0;
};

class Device {
public:
    virtual ~Device() = default;

    virtual void SetRenderState(RenderState state, uint32_t value) = 0;
    virtual void SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) = 0;
    virtual void SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual uint32_t GetTextureStageState(uint32_t stage, TextureStageState state) const = 0;

    // Textures: decoded from PNG or DDS bytes (null when the bytes are not an
    // image we can read), or empty of the given size and format.
    virtual std::unique_ptr<Texture> CreateTextureFromMemory(const uint8_t* data, size_t size) = 0;
    virtual std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t usage, Format format) = 0;
    virtual std::unique_ptr<Surface> CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format) = 0;
    virtual void SetTexture(uint32_t stage, Texture* texture) = 0;

    virtual Surface* GetBackBuffer() = 0;
    virtual Surface* GetDepthStencilSurface() = 0;
    virtual bool GetDisplayMode(DisplayMode* mode) = 0;
    // What a device reset leaves behind: the back buffer and the device's own
    // depth buffer bound, the viewport over the whole (possibly resized) back
    // buffer. Other state is kept; the engine's cache re-sends it anyway.
    virtual void Reset() = 0;

    // Binding a colour target also resets the viewport to the whole target.
    virtual void SetRenderTarget(Surface* surface) = 0;
    virtual void SetDepthStencilSurface(Surface* surface) = 0;
    virtual void SetViewport(const Viewport& viewport) = 0;
    virtual Viewport GetViewport() const = 0;
    virtual void SetScissorRect(const ScissorRect& rect) = 0;

    virtual void SetVertexShaderNone() = 0;
    virtual void SetFvf(uint32_t fvf) = 0;
    virtual void SetStreamSourceNone() = 0;
    virtual void SetIndicesNone() = 0;

    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    // Clears the viewport (and the scissor rectangle when scissoring is on).
    virtual bool Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
    virtual bool DrawIndexedTriangleList(uint32_t minIndex, uint32_t vertexCount, uint32_t triangleCount,
                                         const uint16_t* indices, const TransformedVertex* vertices) = 0;
    virtual bool DrawLineList(uint32_t lineCount, const LineVertex* vertices) = 0;

    // Reads a colour surface back as RGBA rows, top row first.
    virtual bool ReadPixels(Surface* surface, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                            std::vector<uint8_t>* rgba) = 0;
};

}  // namespace platform::gfx
