/*
 * Collects sprites and text as textured quads in a fixed vertex buffer and draws them later in
 * call order. Draw and DrawString take the current run from RunFor, raise its count and write four
 * vertices through AppendQuad; the other drawing methods end in one of these two. End walks the
 * runs, sets the states that differ, draws and empties the queue. Four times the sum of the run
 * counts must equal vertexCount_, because a run's start is worked out from the counts before it.
 */
#include "engine/graphics/sprite_batch.h"

#include <cmath>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"

namespace qor::graphics {
namespace {

namespace v = platform::gfx::value;
using platform::gfx::TextureStageState;

// Two triangles per quad over corners numbered top left, top right, bottom left, bottom right.
// Quad 1 gets 4, 5, 6 and 7, 6, 5, both wound the same way. The highest index is 2047 * 4 + 3 =
// 8191, which fits 16 bits.
struct IndexTable {
    uint16_t indices[SpriteBatch::kIndexCount];
    IndexTable() {
        for (uint32_t q = 0; q < SpriteBatch::kMaxSprites; ++q) {
            uint16_t b = uint16_t(q * 4);
            uint16_t* i = &indices[q * 6];
            i[0] = b;
            i[1] = uint16_t(b + 1);
            i[2] = uint16_t(b + 2);
            i[3] = uint16_t(b + 3);
            i[4] = uint16_t(b + 2);
            i[5] = uint16_t(b + 1);
        }
    }
};

const IndexTable& Indices() {
    static const IndexTable table;
    return table;
}

size_t Length(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

}  // namespace

const uint16_t* SpriteBatch::GetIndexTable() { return Indices().indices; }

SpriteBatch::SpriteBatch(GraphicsDevice* device)
    : device_(device), vertices_(std::make_unique_for_overwrite<SpriteVertex[]>(kMaxVertices)) {
    runs_.reserve(64);
    // Builds the shared table now, so that the first End does not pay for it.
    Indices();
}

SpriteBatch::~SpriteBatch() = default;

// Sets device state only: sprites queued earlier stay queued until End. WriteBlend later turns
// culling off.
void SpriteBatch::Begin() {
    device_->SetRenderState(RenderState::CullMode, v::kCullCcw);
    device_->SetRenderState(RenderState::ZEnable, v::kFalse);
    device_->SetSamplerState(0, SamplerState::AddressU, v::kAddressClamp);
    device_->SetSamplerState(0, SamplerState::AddressV, v::kAddressClamp);
    flag_ = false;
}

// Only the latest run is compared, which keeps the draw order: textures A, B, A make three runs.
// After a run at vertex 0 with 3 sprites the next starts at 12. The reference points into runs_
// and holds only until the next push_back.
SpriteBatchRun& SpriteBatch::RunFor(Texture2D* texture, int32_t blend, int32_t filter) {
    if (runs_.empty()) {
        runs_.push_back({texture, blend, filter, 0, 0});
    } else {
        const SpriteBatchRun& last = runs_.back();
        if (last.texture != texture || last.blend != blend || last.filter != filter)
            runs_.push_back({texture, blend, filter, last.firstVertex + 4 * last.count, 0});
    }
    return runs_.back();
}

void SpriteBatch::Draw(Texture2D* texture, Vector2 position, const RectangleF* source, uint32_t color, float rotation,
                       Vector2 origin, Vector2 scale, float depth, int32_t blend, int32_t filter) {
    // The count grows in steps of 4 up to a multiple of 4, so this check guarantees a whole quad.
    // Sprites past 2048 are dropped. It must precede RunFor, or a run would count a sprite without
    // vertices.
    if (vertexCount_ >= kMaxVertices) return;
    // A texture that failed to load measures 0 x 0; its coordinates would be
    // divisions by zero.
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    RunFor(texture, blend, filter).count += 1;

    const float w = float(texture->GetWidth()), h = float(texture->GetHeight());
    float u0, v0, u1, v1, quadW, quadH;
    // The source is in texture pixels: x 64 and width 32 of a 256-pixel texture give u 0.25 to
    // 0.375.
    if (source) {
        u0 = source->x / w;
        v0 = source->y / h;
        u1 = (source->x + source->width) / w;
        v1 = (source->y + source->height) / h;
        quadW = source->width * scale.x;
        quadH = source->height * scale.y;
    } else {
        u0 = v0 = 0.0f;
        u1 = v1 = 1.0f;
        quadW = w * scale.x;
        quadH = h * scale.y;
    }
    // The origin is in unscaled source pixels and marks the point that lands on position. A
    // 64-pixel sprite with scale 2 and origin 32 spans -64 to 64.
    const float left = -origin.x * scale.x;
    const float right = quadW - origin.x * scale.x;
    const float top = -origin.y * scale.y;
    const float bottom = quadH - origin.y * scale.y;

    // The half pixel lines texels up with pixels under the Direct3D 9 rule that pixel centres lie
    // on whole coordinates. Below, bit 0 of k picks x and bit 1 picks y, the corner order of the
    // index table.
    const float xs[2] = {left - 0.5f, right - 0.5f}, ys[2] = {top - 0.5f, bottom - 0.5f};
    const float us[2] = {u0, u1}, vs[2] = {v0, v1};
    SpriteVertex* out = AppendQuad();
    // With the angle negated, a positive rotation turns clockwise on screen, where y grows
    // downward: a quarter turn takes (10, 0) to (0, 10).
    if (rotation != 0.0f) {
        float s, c;
        ::sincosf(-rotation, &s, &c);
        for (int k = 0; k < 4; ++k) {
            const float x = xs[k & 1], y = ys[k >> 1];
            out[k] = {
                x * c + y * s + position.x, y * c - x * s + position.y, depth, 1.0f, color, us[k & 1], vs[k >> 1]};
        }
    } else {
        for (int k = 0; k < 4; ++k)
            out[k] = {xs[k & 1] + position.x, ys[k >> 1] + position.y, depth, 1.0f, color, us[k & 1], vs[k >> 1]};
    }
}

void SpriteBatch::DrawAt(Texture2D* texture, Vector2 position, const RectangleF* source, uint32_t color) {
    Draw(texture, position, source, color, 0.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, kBlendAlpha, kFilterPoint);
}

void SpriteBatch::DrawStretched(Texture2D* texture, const RectangleF& destination, uint32_t color, float rotation,
                                Vector2 origin, float depth) {
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    const float w = float(texture->GetWidth()), h = float(texture->GetHeight());
    RectangleF source{0.0f, 0.0f, w, h};
    // Origin stays in texture pixels here too: a 64-pixel texture stretched to 128 with origin 32
    // turns about its middle.
    Draw(texture, {destination.x, destination.y}, &source, color, rotation, origin,
         {destination.width / w, destination.height / h}, depth, kBlendAlpha, kFilterPoint);
}

void SpriteBatch::DrawRect(Texture2D* texture, const RectangleF& destination, uint32_t color) {
    DrawStretched(texture, destination, color, 0.0f, {0.0f, 0.0f}, 0.0f);
}

void SpriteBatch::SetStageState(TextureStageState state, uint32_t value) {
    platform::gfx::Device* d = device_->GetDevice();
    if (d && d->GetTextureStageState(0, state) != value) d->SetTextureStageState(0, state, value);
}

// An unknown blend writes nothing, so its run draws with the states already in force. Culling is
// off because a negative scale mirrors a quad and reverses its winding.
void SpriteBatch::WriteBlend(int32_t blend) {
    if (blend != kBlendOpaque && blend != kBlendAlpha && blend != kBlendAdditive && blend != kBlendFlatColor) return;
    device_->SetRenderState(RenderState::CullMode, v::kCullNone);
    if (blend == kBlendOpaque) {
        device_->SetRenderState(RenderState::AlphaBlendEnable, v::kFalse);
        device_->SetRenderState(RenderState::AlphaTestEnable, v::kFalse);
    } else {
        device_->SetRenderState(RenderState::AlphaBlendEnable, v::kTrue);
        device_->SetRenderState(RenderState::SrcBlend, v::kBlendSrcAlpha);
        device_->SetRenderState(RenderState::DestBlend, blend == kBlendAdditive ? v::kBlendOne : v::kBlendInvSrcAlpha);
        device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, v::kFalse);
        device_->SetRenderState(RenderState::BlendOpAlpha, v::kBlendOpAdd);
        device_->SetRenderState(RenderState::AlphaTestEnable, v::kTrue);
        device_->SetRenderState(RenderState::AlphaRef, 0);
        device_->SetRenderState(RenderState::AlphaFunc, v::kCmpGreater);
    }
    // Flat colour takes its colour from the vertex alone; alpha is still modulated, so the texture
    // supplies only the shape.
    SetStageState(TextureStageState::ColorOp, blend == kBlendFlatColor ? v::kTopSelectArg2 : v::kTopModulate);
    SetStageState(TextureStageState::ColorArg1, v::kArgTexture);
    SetStageState(TextureStageState::ColorArg2, v::kArgDiffuse);
    SetStageState(TextureStageState::AlphaOp, blend == kBlendOpaque ? v::kTopSelectArg1 : v::kTopModulate);
}

void SpriteBatch::WriteFilter(int32_t filter) {
    uint32_t f;
    if (filter == kFilterPoint)
        f = v::kFilterPoint;
    else if (filter == kFilterLinear)
        f = v::kFilterLinear;
    else
        return;
    device_->SetSamplerState(0, SamplerState::MagFilter, f);
    device_->SetSamplerState(0, SamplerState::MinFilter, f);
}

// A state is written only where a run differs from the one before; the first has no predecessor
// and sets everything. The queue is emptied even when there is no device to draw with.
void SpriteBatch::End() {
    const SpriteBatchRun* previous = nullptr;
    for (const SpriteBatchRun& run : runs_) {
        if (!previous || run.texture != previous->texture) device_->SetTexture(run.texture);
        if (!previous || run.blend != previous->blend) WriteBlend(run.blend);
        if (!previous || run.filter != previous->filter) WriteFilter(run.filter);
        platform::gfx::Device* d = device_->GetDevice();
        // A run can be empty: DrawString opens one before it knows whether the text has a known
        // glyph.
        if (run.count > 0 && d) {
            device_->ApplyStates(false);
            d->SetFvf(platform::gfx::kFvfXyzRhw | platform::gfx::kFvfDiffuse | platform::gfx::kFvfTex1);
            // The vertex pointer is already moved to the run's first vertex, so indices restart at
            // 0. 3 sprites mean 12 vertices and 6 triangles.
            d->DrawIndexedTriangleList(0, 4 * run.count, 2 * run.count, GetIndexTable(),
                                       vertices_.get() + run.firstVertex);
        }
        previous = &run;
    }
    runs_.clear();
    vertexCount_ = 0;

    // Leaves alpha blending set up for whatever draws next, whichever blend came last. Cull mode,
    // filters and texture are not put back.
    device_->SetRenderState(RenderState::AlphaBlendEnable, v::kTrue);
    device_->SetRenderState(RenderState::SrcBlend, v::kBlendSrcAlpha);
    device_->SetRenderState(RenderState::DestBlend, v::kBlendInvSrcAlpha);
    device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, v::kFalse);
    device_->SetRenderState(RenderState::BlendOpAlpha, v::kBlendOpAdd);
    device_->SetRenderState(RenderState::AlphaTestEnable, v::kTrue);
    device_->SetRenderState(RenderState::AlphaRef, 0);
    device_->SetRenderState(RenderState::AlphaFunc, v::kCmpGreater);
    SetStageState(TextureStageState::AlphaOp, v::kTopModulate);
    SetStageState(TextureStageState::ColorOp, v::kTopModulate);
    SetStageState(TextureStageState::ColorArg1, v::kArgTexture);
    SetStageState(TextureStageState::ColorArg2, v::kArgDiffuse);
}

void SpriteBatch::DrawString(const SpriteFont* font, const char16_t* text, Vector2 position, uint32_t color) {
    if (vertexCount_ >= kMaxVertices) return;
    if (!font || !font->GetTexture()) return;
    SpriteBatchRun& run = RunFor(font->GetTexture(), kBlendAlpha, kFilterPoint);
    if (!text) return;
    // The size comes from the font, not the texture object, so text is laid out even if the
    // texture failed to load. LoadSpriteFont refuses a size of 0.
    const float tw = float(font->GetTextureWidth()), th = float(font->GetTextureHeight());
    float penX = position.x, penY = position.y;
    for (const char16_t* c = text; *c; ++c) {
        if (*c == u'\n') {
            penX = position.x;
            penY += float(font->GetLineHeight());
            continue;
        }
        const FontGlyph* g = font->FindGlyph(*c);
        if (!g) continue;
        run.count += 1;
        const float x0 = penX - 0.5f, y0 = penY - 0.5f;
        const float x1 = penX + float(int(g->right) - int(g->left)) - 0.5f;
        const float y1 = penY + float(int(g->bottom) - int(g->top)) - 0.5f;
        const float u0 = float(g->left) / tw, v0 = float(g->top) / th;
        const float u1 = float(g->right) / tw, v1 = float(g->bottom) / th;
        SpriteVertex* out = AppendQuad();
        out[0] = {x0, y0, 0.0f, 1.0f, color, u0, v0};
        out[1] = {x1, y0, 0.0f, 1.0f, color, u1, v0};
        out[2] = {x0, y1, 0.0f, 1.0f, color, u0, v1};
        out[3] = {x1, y1, 0.0f, 1.0f, color, u1, v1};
        penX += float(g->advance);
        // The check at the top covers only the first glyph; text that no longer fits is cut off
        // here.
        if (vertexCount_ >= kMaxVertices) return;
    }
}

// Draws line by line, since horizontal alignment depends on each line's own width. If both flags
// of a direction are set, centring wins. Nothing wraps or is clipped: a 140-pixel line centred in
// 100 starts at -20.
void SpriteBatch::DrawText(const RectangleF& layout, const SpriteFont* font, const char16_t* text, uint32_t color,
                           uint32_t flags) {
    if (!font) return;
    IntRect size{};
    font->MeasureString(text, &size);
    float dy = 0.0f;
    if (flags & kTextVCenter)
        dy = (layout.height - float(size.height)) / 2.0f;
    else if (flags & kTextBottom)
        dy = layout.height - float(size.height);

    const size_t n = Length(text);
    std::u16string line;
    float lineY = layout.y;
    // Goes one step past the end, where a terminator flushes the last line; null text gives one
    // empty line.
    for (size_t i = 0; i <= n; ++i) {
        char16_t c = i < n ? text[i] : u'\0';
        if (c != u'\n' && c != u'\0') {
            line.push_back(c);
            continue;
        }
        const float width = float(font->MeasureLine(line.data(), line.size()));
        float dx = 0.0f;
        if (flags & kTextCenter)
            dx = (layout.width - width) / 2.0f;
        else if (flags & kTextRight)
            dx = layout.width - width;
        DrawString(font, line.c_str(), {layout.x + dx, lineY + dy}, color);
        line.clear();
        lineY += float(font->GetLineHeight());
    }
}

}  // namespace qor::graphics
