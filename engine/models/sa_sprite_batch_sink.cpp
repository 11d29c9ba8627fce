/*
 * Passes sprites on to the sprite batch, converting vectors and rectangles to the batch's own
 * types, and reports texture sizes as floats.
 */
#include "engine/models/sa_sprite_batch_sink.h"

#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"

namespace qor::sa {

bool SpriteBatchSink::GetTextureSize(const graphics::Texture2D* texture, float* width, float* height) {
    // On false, width and height are left unwritten, so the caller must not read them.
    if (!texture) return false;
    *width = static_cast<float>(texture->GetWidth());
    *height = static_cast<float>(texture->GetHeight());
    return true;
}

void SpriteBatchSink::Draw(graphics::Texture2D* texture, SAVector2 position, const SARect* source, uint32_t colour,
                           float rotation, SAVector2 origin, SAVector2 scale, float depth, int32_t blend,
                           int32_t filter) {
    // With no batch the sprite is silently dropped.
    if (!batch_) return;
    graphics::RectangleF rect;
    if (source) rect = {source->x, source->y, source->width, source->height};
    batch_->Draw(texture, {position.x, position.y}, source ? &rect : nullptr, colour, rotation, {origin.x, origin.y},
                 {scale.x, scale.y}, depth, blend, filter);
}

}  // namespace qor::sa
