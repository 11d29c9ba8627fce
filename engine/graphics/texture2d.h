#pragma once
#include <memory>

#include "engine/content/bin_data.h"
#include "engine/graphics/graphics_resource.h"
#include "platform/gfx/device.h"

namespace qor::graphics {

class Texture : public GraphicsResource {
public:
    explicit Texture(GraphicsDevice* device) : GraphicsResource(device) {}
    virtual platform::gfx::Texture* GetBaseTexture() const = 0;

private:
    [[maybe_unused]] uint32_t reserved_[2] = {};
};

// A texture from PNG or DDS bytes (kept, so it comes back after a reset) or
// a render-target texture.
class Texture2D : public Texture {
public:
    static constexpr uint32_t kTargetWidth = 512, kTargetHeight = 1024;

    Texture2D(GraphicsDevice* device, std::shared_ptr<BinData> image);
    // The render-target form: 512 x 1024, one level, no alpha.
    explicit Texture2D(GraphicsDevice* device);
    ~Texture2D() override;

    bool OnResetDevice() override { return Create(); }
    bool OnLostDevice() override;

    bool Create();
    platform::gfx::Texture* GetBaseTexture() const override { return texture_.get(); }
    int GetWidth() const { return int(width_); }
    int GetHeight() const { return int(height_); }
    platform::gfx::Format GetFormat() const { return format_; }
    int GetResourceType() const { return 3; }

private:
    uint32_t width_ = 0, height_ = 0;
    [[maybe_unused]] uint32_t levels_ = 0;
    uint32_t usage_ = 0;
    platform::gfx::Format format_ = platform::gfx::Format::Unknown;
    std::unique_ptr<platform::gfx::Texture> texture_;
    std::shared_ptr<BinData> image_;
};

// The off-screen playfield target. Its texture is a resource of its own and
// deals with loss and reset itself.
class RenderTarget2D : public GraphicsResource {
public:
    explicit RenderTarget2D(GraphicsDevice* device);
    ~RenderTarget2D() override;
    Texture2D* GetTexture() const { return texture_; }

private:
    Texture2D* texture_ = nullptr;
};

class DepthStencilBuffer : public GraphicsResource {
public:
    explicit DepthStencilBuffer(GraphicsDevice* device);
    ~DepthStencilBuffer() override;

    bool OnResetDevice() override { return Create(); }
    bool OnLostDevice() override;

    bool Create();
    platform::gfx::Surface* GetSurface() const { return surface_.get(); }

private:
    uint32_t width_ = 512, height_ = 1024;
    platform::gfx::Format format_ = platform::gfx::Format::D24S8;
    std::unique_ptr<platform::gfx::Surface> surface_;
};

}  // namespace qor::graphics
