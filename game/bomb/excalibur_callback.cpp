/*
 * Adjusts the sword beam's nodes during a model evaluation from the length and two fades given at
 * construction. OnNode sets size, place and alpha; OnNodeDone then fits the texture to the beam's
 * length.
 */
#include "game/bomb/excalibur_callback.h"

#include "engine/models/sa_model.h"

namespace game {

uint32_t ExcaliburSACallback::ScaleAlpha(uint32_t colour, float fade) {
    // An alpha of 255 at a fade of 0.5 gives 127.5, stored as 127.
    const float alpha = static_cast<float>(colour >> 24) * fade;
    // A fade outside 0..1 (it never is) must not carry into the colour bytes.
    const uint32_t a = alpha <= 0.0f ? 0u : (alpha >= 255.0f ? 255u : static_cast<uint32_t>(alpha));
    return (colour & 0x00FFFFFFu) | (a << 24);
}

void ExcaliburSACallback::OnNode(qor::sa::SAModelInstance*, int32_t node, qor::sa::SANodeState* state) {
    if (!state) return;
    switch (node) {
        case 1:
            state->pivotY = 1.0f;
            state->width *= fadeA_;
            state->height = length_;
            state->colour = ScaleAlpha(state->colour, fadeA_);
            break;
        case 2: state->colour = ScaleAlpha(state->colour, fadeB_); break;
        // The tip shrinks with fadeA_, but its alpha follows fadeB_.
        case 3:
            state->y = length_;
            state->width *= fadeA_;
            state->height *= fadeA_;
            state->colour = ScaleAlpha(state->colour, fadeB_);
            break;
        default: break;
    }
}

void ExcaliburSACallback::OnNodeDone(qor::sa::SAModelInstance*, int32_t node, qor::sa::SANodeState* state) {
    if (!state || node != 1) return;
    // A length of 768 puts the upper edge 1.5 pictures from the lower one, whose v stays as it is.
    const float top = state->corners[2].v - length_ / kTextureRepeat;
    state->corners[0].v = top;
    state->corners[1].v = top;
}

}  // namespace game
