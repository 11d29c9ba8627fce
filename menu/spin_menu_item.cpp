/*
 * Steps a number with left and right and reports every change as a choice. It replaces
 * MenuItem::Update, so the decide buttons do nothing here. Held frames are counted from the raw
 * input word, while IsPressed decides on which frames a step happens.
 */
#include "menu/spin_menu_item.h"

#include <climits>

#include "engine/input/input_manager.h"
#include "menu/menu_canvas.h"

namespace menu {

namespace {

int Factor(int heldFrames) { return heldFrames >= SpinMenuItem::kFastFrames ? SpinMenuItem::kFastFactor : 1; }

// Counts frames while the bit is set in this frame's word; saturates.
void CountHeld(int* count, bool held) {
    if (!held)
        *count = 0;
    else if (*count < INT_MAX)
        ++*count;
}

}  // namespace

SpinMenuItem::SpinMenuItem(MenuPage* page, float x, float y, std::u16string caption, int id, bool enabled,
                           std::u16string format, MenuPen valueOffset, int value, int minimum, int maximum, int unit)
    : MenuItem(page, x, y, std::move(caption), id, enabled),
      format_(std::move(format)),
      valueOffset_(valueOffset),
      value_(0),
      minimum_(minimum),
      maximum_(maximum < minimum ? minimum : maximum),
      unit_(unit) {
    // Clamped here rather than in the initialiser list, because value_ is declared before the
    // limits and so is initialised before them.
    value_ = Clamp(value);
}

int SpinMenuItem::Clamp(long long v) const {
    if (v < minimum_) return minimum_;
    if (v > maximum_) return maximum_;
    return static_cast<int>(v);
}

void SpinMenuItem::SetValue(int value) { value_ = Clamp(value); }

void SpinMenuItem::Update(bool focused) {
    ClearChosen();
    SetFocused(focused);
    if (!focused || !IsEnabled()) return;
    const qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    const uint32_t word = input ? input->CurrentWord() : 0;
    // Counted before the step, so the 300th held frame already uses the large factor.
    CountHeld(&leftHeld_, (word >> button::kLeft) & 1);
    CountHeld(&rightHeld_, (word >> button::kRight) & 1);
    // Wide arithmetic: a unit times the factor must not wrap past the range.
    if (IsPressed(button::kLeft)) {
        // At the limit nothing is chosen, so there is no sound and no command.
        if (value_ > minimum_) {
            value_ = Clamp(static_cast<long long>(value_) - static_cast<long long>(unit_) * Factor(leftHeld_));
            Choose();
        }
    } else if (IsPressed(button::kRight)) {
        if (value_ < maximum_) {
            // With value 950, unit 1 and maximum 1000, a fast step reaches 1050 and is cut to
            // 1000. The value is stored before Choose, so the command can read the new one.
            value_ = Clamp(static_cast<long long>(value_) + static_cast<long long>(unit_) * Factor(rightHeld_));
            Choose();
        }
    }
}

void SpinMenuItem::Reset() {
    ClearChosen();
    leftHeld_ = 0;
    rightHeld_ = 0;
}

void SpinMenuItem::Draw(MenuCanvas* canvas) const {
    const uint32_t colour = Colour();
    canvas->Add(GetX(), GetY(), GetCaption(), colour);
    canvas->Add(GetX() + valueOffset_.x, GetY() + valueOffset_.y, FormatInt(format_.c_str(), value_), colour);
}

}  // namespace menu
