/*
 * Turns the stored circles into line segments and submits them together. Draw rebuilds vertices_
 * from circles_ through AppendOutline, which scales one shared sine and cosine table by each
 * radius and takes its colour from PaletteColour. The positions are already in screen pixels, so
 * no view transform applies to them.
 */
#include "debug/hit_shape_overlay.h"

#include <cmath>

#include "engine/graphics/colors.h"
#include "engine/graphics/graphics_device.h"

namespace debug {

namespace {

using qor::graphics::Colors;

// Indexed by HitShapeColour, so the order matters: entry 5, kShapeBullet, is orange.
constexpr uint32_t kPalette[HitShapeOverlay::kPaletteSize] = {
    Colors::White, Colors::Red,  Colors::Purple, Colors::Red,  Colors::Purple, Colors::Orange, Colors::White,
    Colors::Blue,  Colors::Blue, Colors::Blue,   Colors::Blue, Colors::Green,  Colors::Green,
};

// sin and cos of k * pi / 8, made once on the first draw. Display only: the
// library's last bit does not matter here.
struct Outline {
    float s[HitShapeOverlay::kSides];
    float c[HitShapeOverlay::kSides];
    Outline() {
        for (int k = 0; k < HitShapeOverlay::kSides; ++k) {
            const double a = k * 3.14159265358979323846 / 8.0;
            s[k] = static_cast<float>(std::sin(a));
            c[k] = static_cast<float>(std::cos(a));
        }
    }
};

const Outline& GetOutline() {
    static const Outline outline;
    return outline;
}

}  // namespace

HitShapeOverlay::HitShapeOverlay(qor::graphics::GraphicsDevice* device) : device_(device) {}

uint32_t HitShapeOverlay::PaletteColour(int32_t index) {
    return index >= 0 && index < kPaletteSize ? kPalette[index] : kPalette[0];
}

void HitShapeOverlay::AppendOutline(const HitShape& circle, std::vector<platform::gfx::LineVertex>* out) {
    const Outline& o = GetOutline();
    // Moves the origin to the top left and flips y: playfield (-240, 640) becomes (0, 0), and (0,
    // 0) becomes (240, 640).
    const float cx = circle.x + 240.0f, cy = 640.0f - circle.y, r = circle.radius;
    const uint32_t colour = PaletteColour(circle.colour);
    for (int k = 0; k < kSides; ++k) {
        // Wraps, so the last segment runs from point 15 back to point 0 and closes the outline.
        const int next = (k + 1) % kSides;
        out->push_back({cx + r * o.s[k], cy + r * o.c[k], 0.0f, 1.0f, colour});
        out->push_back({cx + r * o.s[next], cy + r * o.c[next], 0.0f, 1.0f, colour});
    }
}

void HitShapeOverlay::Draw() {
    if (circles_.empty() || !device_) return;
    vertices_.clear();
    vertices_.reserve(circles_.size() * kVerticesPerCircle);
    for (const HitShape& c : circles_) AppendOutline(c, &vertices_);
    device_->SetTexture(0, nullptr);
    if (platform::gfx::Device* d = device_->GetDevice())
        d->SetFvf(platform::gfx::kFvfXyzRhw | platform::gfx::kFvfDiffuse);
    // The count is in lines, not vertices: three circles give 96 vertices and 48 lines.
    device_->DrawUserLineList(vertices_.data(), static_cast<uint32_t>(vertices_.size() / 2));
}

}  // namespace debug
