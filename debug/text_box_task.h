#pragma once
#include <cstdint>
#include <string>

#include "debug/widget_base_task.h"

namespace debug {

// Free text on the debug layer. The manager empties it at the start of
// every frame's update walk, so it shows what tasks wrote since.
class TextBoxTask : public WidgetBaseTask {
public:
    TextBoxTask(AppGame* game, DebugManagerTask* owner);

    void Draw(qor::GameTime* time, int key) override;

    const std::u16string& GetText() const { return text_; }
    void SetText(std::u16string text) { text_ = std::move(text); }
    void AddText(const std::u16string& text) { text_ += text; }
    void ClearText() { text_.clear(); }
    // SpriteBatch text alignment flags.
    void SetTextFlags(uint32_t flags) { textFlags_ = flags; }
    uint32_t GetTextFlags() const { return textFlags_; }

private:
    uint32_t textFlags_ = 0;
    std::u16string text_;
};

}  // namespace debug
