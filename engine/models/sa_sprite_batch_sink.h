/*
 * Adapts the sprite sink interface to a sprite batch, so that code drawing through the interface
 * need not know the batch.
 */
#pragma once
#include "engine/models/sa_draw.h"

namespace qor::graphics {
class SpriteBatch;
}

namespace qor::sa {

// Hands the sprites of a model to the sprite batch.
class SpriteBatchSink : public ISASpriteSink {
public:
    explicit SpriteBatchSink(graphics::SpriteBatch* batch) : batch_(batch) {}
    bool GetTextureSize(const graphics::Texture2D* texture, float* width, float* height) override;
    void Draw(graphics::Texture2D* texture, SAVector2 position, const SARect* source, uint32_t colour, float rotation,
              SAVector2 origin, SAVector2 scale, float depth, int32_t blend, int32_t filter) override;
    graphics::SpriteBatch* GetBatch() const { return batch_; }

private:
    // Not owned, so it must outlive the draws made here; null is allowed and draws nothing.
    graphics::SpriteBatch* batch_;
};

}  // namespace qor::sa
