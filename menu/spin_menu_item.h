#pragma once
#include <string>

#include "menu/menu_item.h"
#include "menu/menu_page.h"

namespace menu {

// An integer stepped by a unit with left and right, within a range; held
// long enough, the steps grow a hundredfold. Every step is a choice.
class SpinMenuItem : public MenuItem {
public:
    // Held this many frames, a step is kFastFactor units.
    static constexpr int kFastFrames = 300;
    static constexpr int kFastFactor = 100;

    SpinMenuItem(MenuPage* page, float x, float y, std::u16string caption, int id, bool enabled, std::u16string format,
                 MenuPen valueOffset, int value, int minimum, int maximum, int unit);

    void Update(bool focused) override;
    void Reset() override;
    void Draw(MenuCanvas* canvas) const override;

    int GetValue() const { return value_; }
    void SetValue(int value);
    int GetMinimum() const { return minimum_; }
    int GetMaximum() const { return maximum_; }

private:
    int Clamp(long long v) const;

    std::u16string format_;
    MenuPen valueOffset_;
    int value_;
    int minimum_, maximum_, unit_;
    int rightHeld_ = 0;
    int leftHeld_ = 0;
};

}  // namespace menu
