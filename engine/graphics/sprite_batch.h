#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/device.h"

namespace qor::graphics {

class GraphicsDevice;
class Texture2D;
class SpriteFont;

struct Vector2 {
    float x, y;
};

struct RectangleF {
    float x, y, width, height;
};

using SpriteVertex = platform::gfx::TransformedVertex;

enum SpriteBlend : int32_t {
    kBlendOpaque = 0,
    kBlendAlpha = 1,
    kBlendAdditive = 2,
    kBlendFlatColor = 7,
};

enum SpriteFilter : int32_t {
    kFilterPoint = 0,
    kFilterLinear = 1,
};

// Text alignment of DrawText.
enum TextFlags : uint32_t {
    kTextCenter = 0x1,
    kTextRight = 0x2,
    kTextVCenter = 0x10,
    kTextBottom = 0x20,
};

struct SpriteBatchRun {
    Texture2D* texture;
    int32_t blend;
    int32_t filter;
    uint32_t firstVertex;
    uint32_t count;
};

// Screen-space quads, queued between Begin and End and drawn as one call per
// run of sprites sharing texture, blend and filter.
class SpriteBatch {
public:
    static constexpr uint32_t kMaxSprites = 2048;
    static constexpr uint32_t kMaxVertices = kMaxSprites * 4;
    static constexpr uint32_t kIndexCount = kMaxSprites * 6;

    explicit SpriteBatch(GraphicsDevice* device);
    ~SpriteBatch();

    void Begin();
    void Draw(Texture2D* texture, Vector2 position, const RectangleF* source, uint32_t color, float rotation,
              Vector2 origin, Vector2 scale, float depth, int32_t blend, int32_t filter);
    void DrawAt(Texture2D* texture, Vector2 position, const RectangleF* source, uint32_t color);
    void DrawStretched(Texture2D* texture, const RectangleF& destination, uint32_t color, float rotation,
                       Vector2 origin, float depth);
    void DrawRect(Texture2D* texture, const RectangleF& destination, uint32_t color);
    void End();

    // Text (UTF-16, NUL-terminated; null counts as empty).
    void DrawString(const SpriteFont* font, const char16_t* text, Vector2 position, uint32_t color);
    void DrawText(const RectangleF& layout, const SpriteFont* font, const char16_t* text, uint32_t color,
                  uint32_t flags);

    const std::vector<SpriteBatchRun>& GetRuns() const { return runs_; }
    std::span<const SpriteVertex> GetVertices() const { return {vertices_.get(), vertexCount_}; }
    static const uint16_t* GetIndexTable();

private:
    SpriteBatchRun& RunFor(Texture2D* texture, int32_t blend, int32_t filter);
    void WriteBlend(int32_t blend);
    void WriteFilter(int32_t filter);
    void SetStageState(platform::gfx::TextureStageState state, uint32_t value);
    // Room for the next quad's four vertices (the caller checked there is).
    SpriteVertex* AppendQuad() {
        SpriteVertex* quad = vertices_.get() + vertexCount_;
        vertexCount_ += 4;
        return quad;
    }

    GraphicsDevice* device_;
    std::u16string name_;
    [[maybe_unused]] uint32_t reserved_ = 0;
    bool flag_ = false;
    std::vector<SpriteBatchRun> runs_;
    // Fixed storage, filled in place: a growing vector zero-filled every
    // quad before writing it, which cost more than the quad itself.
    std::unique_ptr<SpriteVertex[]> vertices_;
    uint32_t vertexCount_ = 0;
};

}  // namespace qor::graphics
