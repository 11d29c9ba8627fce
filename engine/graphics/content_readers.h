#pragma once
#include <memory>
#include <string>

#include "engine/content/bin_data.h"
#include "engine/content/content_reader.h"
#include "engine/content/content_type.h"

namespace qor::graphics {
class GraphicsDevice;
class Texture2D;
class SpriteFont;
}  // namespace qor::graphics

namespace qor::content {

// Type 2: ".png" and ".dds" entries become textures. A texture the device
// could not create is still handed out (0 x 0, drawing skips it).
class ContentReaderTexture2D : public IContentReader {
public:
    static constexpr int kTypeId = ContentType::kTexture2D;
    static constexpr const char* kExtensions[] = {".png", ".dds"};

    explicit ContentReaderTexture2D(graphics::GraphicsDevice* device) : device_(device) {}
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<BinData> bytes) override;
    std::shared_ptr<graphics::Texture2D> ReadTexture(std::shared_ptr<BinData> bytes) const;

private:
    graphics::GraphicsDevice* device_;
};

// Type 3: ".font" entries become sprite fonts; empty for damaged data.
class ContentReaderSpriteFont : public IContentReader {
public:
    static constexpr int kTypeId = ContentType::kSpriteFont;
    static constexpr const char* kExtensions[] = {".font"};

    explicit ContentReaderSpriteFont(graphics::GraphicsDevice* device) : device_(device) {}
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<BinData> bytes) override;
    std::shared_ptr<graphics::SpriteFont> ReadFont(const std::shared_ptr<BinData>& bytes,
                                                   std::string* why = nullptr) const;

private:
    graphics::GraphicsDevice* device_;
};

}  // namespace qor::content

template <>
struct qor::content::ContentTypeOf<qor::graphics::Texture2D> {
    static constexpr int value = ContentType::kTexture2D;
};
template <>
struct qor::content::ContentTypeOf<qor::graphics::SpriteFont> {
    static constexpr int value = ContentType::kSpriteFont;
};
