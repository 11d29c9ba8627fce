// .font bytes from outside must give a font or none, never crash; a font
// that loads is measured and drawn.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "platform/gfx/recording_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept across inputs to avoid rebuilding them. The batch holds a pointer to graphics, so
    // graphics is declared first and destroyed after it.
    static platform::gfx::RecordingDevice device;
    static qor::graphics::GraphicsDevice graphics;
    static qor::graphics::SpriteBatch batch(&graphics);
    graphics.SetDevice(&device);
    // Drops the calls recorded for the previous input, which would otherwise pile up over a long
    // run.
    device.ClearCalls();

    auto bin = std::make_shared<qor::BinData>(uint32_t(size), nullptr);
    if (size) std::memcpy(bin->GetData(), data, size);
    std::unique_ptr<qor::graphics::SpriteFont> font(qor::graphics::LoadSpriteFont(&graphics, bin));
    if (font) {
        char16_t text[32] = {};
        // Characters come from the end of the input, backwards, and stay below 128; the 32nd
        // remains zero to end the string.
        for (size_t i = 0; i < 31 && i < size; ++i) text[i] = char16_t(data[size - 1 - i] % 128);
        qor::graphics::IntRect r;
        font->MeasureString(text, &r);
        batch.DrawText({0, 0, 480, 640}, font.get(), text, 0xffffffff, data[0]);
        batch.End();
    }
    return 0;
}
