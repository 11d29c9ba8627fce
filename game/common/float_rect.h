#pragma once

namespace game {

// An axis-aligned rectangle in playfield coordinates, half-open: it holds
// its minimum edges and not its maximum ones, so rectangles that share an
// edge never both hold a point on it.
struct FloatRect {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    bool Contains(float x, float y) const { return x >= minX && x < maxX && y >= minY && y < maxY; }
    // The rectangle moved out by `margin` on every side.
    FloatRect Grown(float margin) const { return {minX - margin, minY - margin, maxX + margin, maxY + margin}; }
};

}  // namespace game
