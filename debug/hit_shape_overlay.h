#pragma once
#include <cstdint>
#include <vector>

#include "debug/hit_shape.h"
#include "platform/gfx/device.h"

namespace qor::graphics {
class GraphicsDevice;
}

namespace debug {

// Colour indices of the overlay's palette: what each stage object pushes.
enum HitShapeColour : int32_t {
    kShapeEnemyBody = 1,
    kShapeEnemyGround = 2,
    kShapeEnemyArmour = 3,
    kShapeEnemyArmourGround = 4,
    kShapeBullet = 5,
    kShapePlayer = 6,
    kShapePlayerShot = 7,
    kShapeExShot = 8,
    kShapeGem = 11,
    kShapeItem = 12,
};

// Draws collision circles as 16-sided outlines over the playfield, all the
// circles held in one line-list call. Each pusher clears it, pushes its own
// circles and draws at once, so a frame draws it once per pusher.
class HitShapeOverlay {
public:
    static constexpr int kPaletteSize = 13;
    static constexpr int kSides = 16;
    static constexpr int kVerticesPerCircle = 2 * kSides;

    explicit HitShapeOverlay(qor::graphics::GraphicsDevice* device);

    void Clear() { circles_.clear(); }
    void Push(const HitShape& circle) { circles_.push_back(circle); }
    // The circles stay for the next pusher to clear.
    void Draw();

    const std::vector<HitShape>& GetCircles() const { return circles_; }

    // The colour of an index; an index outside the palette (an enemy kind
    // from a damaged stage file) gets entry 0.
    static uint32_t PaletteColour(int32_t index);
    // The 32 line-list vertices of one circle on the playfield picture.
    static void AppendOutline(const HitShape& circle, std::vector<platform::gfx::LineVertex>* out);

private:
    qor::graphics::GraphicsDevice* device_;
    std::vector<HitShape> circles_;
    // Reused between draws, so drawing allocates only when the count grows.
    std::vector<platform::gfx::LineVertex> vertices_;
};

}  // namespace debug
