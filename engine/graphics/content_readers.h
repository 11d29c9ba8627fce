#pragma once
#include <memory>
#include <string>

#include "engine/content/bin_data.h"
#include "engine/content/content_type.h"

namespace qor::graphics {

class GraphicsDevice;
class Texture2D;
class SpriteFont;

// Content of type 2: ".png" and ".dds" entries become textures. A texture
// the device could not create is still handed out (0 x 0, drawing skips it).
class TextureReader {
public:
    static constexpr int kType = 2;
    static constexpr const char* kExtensions[2] = {".png", ".dds"};

    explicit TextureReader(GraphicsDevice* device) : device_(device) {}
    std::shared_ptr<Texture2D> Read(const std::string& name, std::shared_ptr<BinData> data) const;

private:
    GraphicsDevice* device_;
};

// Content of type 3: ".font" entries become sprite fonts; empty for damaged data.
class FontReader {
public:
    static constexpr int kType = 3;
    static constexpr const char* kExtensions[1] = {".font"};

    explicit FontReader(GraphicsDevice* device) : device_(device) {}
    std::shared_ptr<SpriteFont> Read(const std::string& name, std::shared_ptr<BinData> data) const;

private:
    GraphicsDevice* device_;
};

}  // namespace qor::graphics

template <>
struct qor::content::ContentTypeOf<qor::graphics::Texture2D> {
    static constexpr int value = ContentType::kTexture2D;
};
template <>
struct qor::content::ContentTypeOf<qor::graphics::SpriteFont> {
    static constexpr int value = ContentType::kSpriteFont;
};
