#pragma once
#include <memory>

#include "platform/gfx/device.h"

struct SDL_Window;

namespace platform::gfx {

// The device on OpenGL 3.3 core. It draws into the window's context, which
// must be current on the calling thread for the device's whole life; the
// textures and surfaces it makes must die before it does.
//
// What the game's pictures rely on, and how it gives it:
// - pre-transformed vertices are placed with pixel centres at whole numbers
//   (x + 0.5 into GL), rows top-down in targets and flipped for the window;
// - one shader does texture stage 0 (MODULATE, SELECTARG1, SELECTARG2) and
//   the alpha test as a discard; a stage with no texture gives the vertex
//   colour;
// - the viewport is a clip rectangle (the whole target is GL's viewport) and
//   is reset to the whole target whenever a colour target is bound;
// - targets of an X8 format read alpha as 1 and never write it;
// - no dithering, no sRGB conversion, no mipmaps.
class GlDevice : public Device {
public:
    explicit GlDevice(SDL_Window* window);
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // False when the shader or buffers could not be made.
    bool IsValid() const;

    void SetRenderState(RenderState state, uint32_t value) override;
    void SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
    void SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    uint32_t GetTextureStageState(uint32_t stage, TextureStageState state) const override;
    std::unique_ptr<Texture> CreateTextureFromMemory(const uint8_t* data, size_t size) override;
    std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t usage, Format format) override;
    std::unique_ptr<Surface> CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format) override;
    void SetTexture(uint32_t stage, Texture* texture) override;
    Surface* GetBackBuffer() override;
    Surface* GetDepthStencilSurface() override;
    bool GetDisplayMode(DisplayMode* mode) override;
    void Reset() override;
    void SetRenderTarget(Surface* surface) override;
    void SetDepthStencilSurface(Surface* surface) override;
    void SetViewport(const Viewport& viewport) override;
    Viewport GetViewport() const override;
    void SetScissorRect(const ScissorRect& rect) override;
    void SetVertexShaderNone() override {}
    void SetFvf(uint32_t) override {}
    void SetStreamSourceNone() override {}
    void SetIndicesNone() override {}
    bool BeginScene() override { return true; }
    bool EndScene() override { return true; }
    bool Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    bool DrawIndexedTriangleList(uint32_t minIndex, uint32_t vertexCount, uint32_t triangleCount,
                                 const uint16_t* indices, const TransformedVertex* vertices) override;
    bool DrawLineList(uint32_t lineCount, const LineVertex* vertices) override;
    bool ReadPixels(Surface* surface, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                    std::vector<uint8_t>* rgba) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gfx
