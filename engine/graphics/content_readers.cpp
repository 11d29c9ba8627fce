#include "engine/graphics/content_readers.h"

#include <new>

#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"

namespace qor::content {

std::shared_ptr<graphics::Texture2D> ContentReaderTexture2D::ReadTexture(std::shared_ptr<BinData> bytes) const {
    if (!bytes) return nullptr;
    auto* texture = new (std::nothrow) graphics::Texture2D(device_, std::move(bytes));
    if (!texture) return nullptr;
    return std::shared_ptr<graphics::Texture2D>(texture, [](graphics::Texture2D* t) { t->Release(); });
}

std::shared_ptr<void> ContentReaderTexture2D::Read(const char*, std::shared_ptr<BinData> bytes) {
    return ReadTexture(std::move(bytes));
}

std::shared_ptr<graphics::SpriteFont> ContentReaderSpriteFont::ReadFont(std::shared_ptr<BinData> bytes) const {
    return std::shared_ptr<graphics::SpriteFont>(graphics::LoadSpriteFont(device_, std::move(bytes)));
}

std::shared_ptr<void> ContentReaderSpriteFont::Read(const char*, std::shared_ptr<BinData> bytes) {
    return ReadFont(std::move(bytes));
}

}  // namespace qor::content
