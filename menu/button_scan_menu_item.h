#pragma once
#include <string>

#include "menu/menu_item.h"
#include "menu/menu_page.h"

namespace menu {

// A pad-button assignment: once every pad button has been up since the
// cursor arrived, the lowest button pressed becomes the value, and Escape
// clears it. It stays armed, so a held button chooses again every frame.
class ButtonScanMenuItem : public MenuItem {
public:
    static constexpr int kNotAssigned = 255;
    static constexpr int kPadButtons = 32;

    ButtonScanMenuItem(MenuPage* page, float x, float y, std::u16string caption, int id, bool enabled,
                       MenuPen valueOffset)
        : MenuItem(page, x, y, std::move(caption), id, enabled), valueOffset_(valueOffset) {}

    void Update(bool focused) override;
    void Draw(MenuCanvas* canvas) const override;

    // The lowest of pad 0's buttons down this frame, or -1.
    virtual int ScanPadButton() const;
    // Escape is down this frame.
    virtual bool IsClearKeyPressed() const;

    int GetValue() const { return value_; }
    void SetValue(int value) { value_ = value; }
    bool IsArmed() const { return armed_; }
    // "BUTTON07", or "NOT ASSIGNED" for anything past the pad's buttons.
    static std::u16string ButtonName(int value);

private:
    MenuPen valueOffset_;
    bool armed_ = false;
    int value_ = kNotAssigned;
};

}  // namespace menu
