/*
 * Steps through a fixed list of choices with left and right and draws the selected one beside the
 * caption. AddItem fills the list and tracks the widest text, which Draw uses to place the right
 * arrow. index_ may point outside the list, and then nothing counts as selected.
 */
#include "menu/combo_menu_item.h"

#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "menu/menu_canvas.h"
#include "menu/menu_manager.h"

namespace menu {

void ComboMenuItem::Update(bool focused) {
    ClearChosen();
    SetFocused(focused);
    if (!focused || !IsEnabled()) return;
    // With no choices, count - 1 is -1, so neither direction moves index_ from 0.
    const int count = GetChoiceCount();
    if (IsPressed(button::kLeft) && index_ > 0) {
        --index_;
        Choose();
    } else if (IsPressed(button::kRight) && index_ < count - 1) {
        ++index_;
        Choose();
    }
}

// Back to the first choice; the list and its measured width stay.
void ComboMenuItem::Reset() {
    index_ = 0;
    ClearChosen();
}

void ComboMenuItem::AddItem(int value, std::u16string text) {
    const qor::graphics::SpriteFont* font =
        GetPage() && GetPage()->GetManager() ? GetPage()->GetManager()->GetFont() : nullptr;
    // Measured before the text is moved into the list. Without a font the choice is still added,
    // but widest_ does not grow.
    if (font) {
        qor::graphics::IntRect size{};
        font->MeasureString(text.c_str(), &size);
        if (size.width > widest_) widest_ = size.width;
    }
    choices_.push_back(std::make_shared<Item>(Item{value, std::move(text)}));
}

const ComboMenuItem::Item* ComboMenuItem::GetValue(int index) const {
    if (index < 0 || index >= GetChoiceCount()) return nullptr;
    return choices_[static_cast<size_t>(index)].get();
}

void ComboMenuItem::SelectValue(int key) {
    for (size_t i = 0; i < choices_.size(); ++i) {
        if (choices_[i]->value == key) {
            index_ = static_cast<int>(i);
            return;
        }
    }
}

void ComboMenuItem::Draw(MenuCanvas* canvas) const {
    const uint32_t colour = Colour();
    const float vx = GetX() + valueOffset_.x, vy = GetY() + valueOffset_.y;
    canvas->Add(GetX(), GetY(), GetCaption(), colour);
    if (const Item* selected = GetSelected())
        canvas->Add(vx, vy, selected->text, colour);
    else if (!noSelection_.empty())
        canvas->Add(vx, vy, noSelection_, colour);
    if (!IsFocused() || !IsEnabled()) return;
    // An arrow shows only where a step is possible. "<" is right-aligned to end at the value
    // column; with texts 40 and 64 wide, ">" stays at vx + 64 for both, so it does not shift
    // between choices.
    if (index_ >= 1) canvas->Add(vx, vy, u"<", colour, qor::graphics::kTextRight);
    if (index_ < GetChoiceCount() - 1) canvas->Add(vx + static_cast<float>(widest_), vy, u">", colour);
}

}  // namespace menu
