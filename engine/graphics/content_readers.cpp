#include "engine/graphics/content_readers.h"

#include <new>

#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"

namespace qor::graphics {

std::shared_ptr<Texture2D> TextureReader::Read(const std::string&, std::shared_ptr<BinData> data) const {
    if (!data) return nullptr;
    Texture2D* texture = new (std::nothrow) Texture2D(device_, std::move(data));
    if (!texture) return nullptr;
    return std::shared_ptr<Texture2D>(texture, [](Texture2D* t) { t->Release(); });
}

std::shared_ptr<SpriteFont> FontReader::Read(const std::string&, std::shared_ptr<BinData> data) const {
    return std::shared_ptr<SpriteFont>(LoadSpriteFont(device_, std::move(data)));
}

}  // namespace qor::graphics
