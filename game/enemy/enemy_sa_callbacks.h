#pragma once
#include <cstdint>

#include "engine/models/sa_draw.h"

namespace game {

// Draws a model's normally blended nodes once more filled with one colour
// (sprite blend 7: the node's shape in that colour, its alpha the texture's
// times the colour's): the hit flash and the low-hit-point blink. Nodes the
// model draws with another blend are left out of this pass.
class EnemySADrawCallback : public qor::sa::SADrawCallback {
public:
    static constexpr int32_t kFlatColourBlend = 7;

    explicit EnemySADrawCallback(uint32_t colour) : colour_(colour) {}
    bool Filter(qor::sa::SANodeState* state) override;
    void DrawSprite(qor::sa::ISASpriteSink* batch, qor::graphics::Texture2D* texture, qor::sa::SAVector2 position,
                    const qor::sa::SARect& source, uint32_t colour, float rotation, qor::sa::SAVector2 origin,
                    qor::sa::SAVector2 scale, int32_t blend, int32_t filter) override;
    uint32_t GetColour() const { return colour_; }

private:
    uint32_t colour_;
};

// The colour of an enemy's second draw pass for its flags and frame counter,
// or false for none: the hit flash (white at half alpha) while it is hit
// every other frame, else the low-hit-point blink (red, four frames at
// quarter alpha, four at none).
bool EnemyFlashColour(uint32_t flags, int32_t frame, uint32_t* colour);

}  // namespace game
