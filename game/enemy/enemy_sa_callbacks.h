#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/models/sa_draw.h"
#include "engine/models/sa_model.h"

namespace game {

// Turns model nodes while the model is evaluated: each {node, angle} pair
// sets that node's rotation (16-bit angle), the last matching pair winning.
// Threads with a sync node turn it with their heading. The evaluation also
// takes the pairs as its list of node angles, set at the point OnNode sets
// them, without two calls per node: the enemies hand them over that way.
class EnemySACallback : public libsa::Callback {
public:
    // One pair per enemy thread at most.
    static constexpr size_t kMaxPairs = 4;

    void Clear() { count_ = 0; }
    // A pair past kMaxPairs is dropped.
    void Add(int32_t node, int32_t angle) {
        if (count_ < kMaxPairs) pairs_[count_++] = {node, static_cast<uint32_t>(angle) & 0xFFFFu};
    }
    std::span<const qor::sa::SANodeAngle> Pairs() const { return {pairs_.data(), count_}; }
    void OnNode(qor::sa::SAModelInstance* instance, int32_t node, qor::sa::SANodeState* state) override;

private:
    std::array<qor::sa::SANodeAngle, kMaxPairs> pairs_{};
    size_t count_ = 0;
};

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
