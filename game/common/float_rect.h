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
    // A parameter table's area: the game keeps it as {left, top, width,
    // height}, so the far edges are left + (right - left) and top + (bottom
    // - top), which in floats need not be right and bottom.
    static FloatRect FromEdgesViaSize(float left, float top, float right, float bottom) {
        const float width = right - left;
        const float height = bottom - top;
        return {left, top, left + width, top + height};
    }
};

}  // namespace game
