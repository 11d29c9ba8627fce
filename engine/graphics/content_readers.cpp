#include "engine/graphics/content_readers.h"

#include <new>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "platform/image/image.h"

namespace qor::content {

std::shared_ptr<graphics::Texture2D> ContentReaderTexture2D::ReadTexture(std::shared_ptr<BinData> bytes) const {
    if (!bytes) return nullptr;
    auto* texture = new (std::nothrow) graphics::Texture2D(device_, std::move(bytes));
    if (!texture) return nullptr;
    return std::shared_ptr<graphics::Texture2D>(texture, [](graphics::Texture2D* t) { t->Release(); });
}

namespace {

// Why a device did not make a texture of these bytes: the picture does not
// decode (decoded once more, only after the failure), or the device refused
// what did. Nothing without a device: then no texture is ever made.
std::string WhyNoTexture(const graphics::Texture2D* texture, const graphics::GraphicsDevice* device,
                         const uint8_t* data, uint32_t size) {
    if (!texture || texture->GetBaseTexture() || !device || !device->GetDevice()) return {};
    platform::image::Image image;
    std::string why;
    if (!platform::image::Decode(data, size, &image, &why)) return why;
    return "texture: the drawing device could not make one of " + std::to_string(image.width) + " x " +
           std::to_string(image.height) + " pixels";
}

}  // namespace

std::shared_ptr<void> ContentReaderTexture2D::Read(const char*, std::shared_ptr<BinData> bytes) {
    auto texture = ReadTexture(bytes);
    if (bytes) {
        std::string why = WhyNoTexture(texture.get(), device_, bytes->GetCurrentPointer(), bytes->GetRemaining());
        if (!why.empty()) Refuse(std::move(why));
    }
    return texture;
}

std::shared_ptr<graphics::SpriteFont> ContentReaderSpriteFont::ReadFont(const std::shared_ptr<BinData>& bytes,
                                                                        std::string* why) const {
    return std::shared_ptr<graphics::SpriteFont>(graphics::LoadSpriteFont(device_, bytes, why));
}

std::shared_ptr<void> ContentReaderSpriteFont::Read(const char*, std::shared_ptr<BinData> bytes) {
    std::string why;
    auto font = ReadFont(bytes, &why);
    if (font && bytes) {
        // The picture after the glyph records.
        const uint32_t at = graphics::SpriteFont::kHeaderSize * (uint32_t(font->GetGlyphCount()) + 1);
        why = WhyNoTexture(font->GetTexture(), device_, bytes->GetCurrentPointer() + at, bytes->GetRemaining() - at);
        if (!why.empty()) why = "font: image at offset " + std::to_string(at) + ": " + why;
    }
    if (!why.empty()) Refuse(std::move(why));
    return font;
}

}  // namespace qor::content
