/*
 * Lets the player assign a pad button by pressing it while the item has focus. Update polls the
 * pad and Escape each frame, stores the answer in value_ and reports it through Choose; Draw shows
 * the value by name beside the caption.
 */
#include "menu/button_scan_menu_item.h"

#include "engine/input/direct_input_manager.h"
#include "menu/menu_canvas.h"
#include "platform/input/key_codes.h"

namespace menu {

void ButtonScanMenuItem::Update(bool focused) {
    ClearChosen();
    // Only a change of focus disarms, so each arrival of the cursor needs a fresh release.
    if (focused != IsFocused()) {
        SetFocused(focused);
        armed_ = false;
    }
    if (!focused || !IsEnabled()) return;
    const int pressed = ScanPadButton();
    const bool clear = IsClearKeyPressed();
    if (!armed_) {
        // A button still held from before the cursor came is not an answer.
        if (pressed < 0) armed_ = true;
        // The frame that arms takes no answer, Escape included.
        return;
    }
    // A pad button wins over Escape when both are down.
    if (pressed >= 0) {
        value_ = pressed;
        Choose();
    } else if (clear) {
        value_ = kNotAssigned;
        Choose();
    }
}

int ButtonScanMenuItem::ScanPadButton() const {
    const qor::input::JoystickState& pad = qor::input::GetJoystickState(0, false);
    for (int i = 0; i < kPadButtons; ++i)
        if (pad.buttons[i]) return i;
    return -1;
}

bool ButtonScanMenuItem::IsClearKeyPressed() const {
    return qor::input::IsDown(qor::input::GetKeyStates(), platform::input::key::kEscape);
}

std::u16string ButtonScanMenuItem::ButtonName(int value) {
    // kNotAssigned (255) lies past the 32 buttons and so gets this text.
    if (value < 0 || value >= kPadButtons) return u"NOT ASSIGNED";
    return FormatInt(u"BUTTON%02d", value);
}

void ButtonScanMenuItem::Draw(MenuCanvas* canvas) const {
    const uint32_t colour = Colour();
    canvas->Add(GetX(), GetY(), GetCaption(), colour);
    canvas->Add(GetX() + valueOffset_.x, GetY() + valueOffset_.y, ButtonName(value_), colour);
}

}  // namespace menu
