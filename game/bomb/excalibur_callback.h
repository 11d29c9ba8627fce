#pragma once
#include <cstdint>

#include "engine/models/sa_draw.h"

namespace game {

// Poses the bomb's sword beam for one evaluation: node 1, the beam, anchored
// at its lower end and as long as the beam; node 2's glow and node 3, the
// tip riding the beam's end, fading with it. The beam's picture repeats
// once every 512 pixels of length.
class ExcaliburSACallback : public libsa::Callback {
public:
    static constexpr float kTextureRepeat = 512.0f;

    ExcaliburSACallback(float length, float fadeA, float fadeB) : length_(length), fadeA_(fadeA), fadeB_(fadeB) {}

    void OnNode(qor::sa::SAModelInstance* instance, int32_t node, qor::sa::SANodeState* state) override;
    void OnNodeDone(qor::sa::SAModelInstance* instance, int32_t node, qor::sa::SANodeState* state) override;

    // The colour with its alpha byte scaled by `fade` (truncated).
    static uint32_t ScaleAlpha(uint32_t colour, float fade);

private:
    float length_;
    float fadeA_;
    float fadeB_;
};

}  // namespace game
