/*
 * Creates the device objects behind textures and the depth buffer, drops them on device loss and
 * builds them again on reset. Each Create fetches the device anew and returns false without one.
 * RenderTarget2D makes no device object itself; it holds a Texture2D and passes it to
 * ReleaseResource at the end.
 */
#include "engine/graphics/texture2d.h"

#include <new>

#include "engine/graphics/graphics_device.h"

namespace qor::graphics {

Texture2D::Texture2D(GraphicsDevice* device, std::shared_ptr<BinData> image)
    : Texture(device), image_(std::move(image)) {
    // The result is dropped: after a failure the object still exists, with a null GetBaseTexture.
    Create();
}

Texture2D::Texture2D(GraphicsDevice* device)
    : Texture(device),
      width_(kTargetWidth),
      height_(kTargetHeight),
      levels_(1),
      usage_(platform::gfx::kUsageRenderTarget),
      format_(platform::gfx::Format::X8B8G8R8) {
    Create();
}

Texture2D::~Texture2D() { texture_.reset(); }

// Only the device object goes. The image, size, usage and format stay, because Create rebuilds
// from them.
bool Texture2D::OnLostDevice() {
    texture_.reset();
    return true;
}

bool Texture2D::Create() {
    GraphicsDevice* gd = GetGraphicsDevice();
    platform::gfx::Device* device = gd ? gd->GetDevice() : nullptr;
    if (!device) return false;
    if (image_) {
        texture_ = device->CreateTextureFromMemory(image_->GetCurrentPointer(), image_->GetRemaining());
        if (!texture_) return false;
        // An image's size and format are known only once the device has made the texture.
        width_ = texture_->Width();
        height_ = texture_->Height();
        format_ = texture_->GetFormat();
        return true;
    }
    texture_ = device->CreateTexture(width_, height_, usage_, format_);
    return texture_ != nullptr;
}

RenderTarget2D::RenderTarget2D(GraphicsDevice* device) : GraphicsResource(device) {
    texture_ = new (std::nothrow) Texture2D(device);
}

RenderTarget2D::~RenderTarget2D() { ReleaseResource(texture_); }

DepthStencilBuffer::DepthStencilBuffer(GraphicsDevice* device) : GraphicsResource(device) { Create(); }

DepthStencilBuffer::~DepthStencilBuffer() { surface_.reset(); }

bool DepthStencilBuffer::OnLostDevice() {
    surface_.reset();
    return true;
}

bool DepthStencilBuffer::Create() {
    GraphicsDevice* gd = GetGraphicsDevice();
    platform::gfx::Device* device = gd ? gd->GetDevice() : nullptr;
    if (!device) return false;
    surface_ = device->CreateDepthStencilSurface(width_, height_, format_);
    return surface_ != nullptr;
}

}  // namespace qor::graphics
