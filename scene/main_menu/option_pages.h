#pragma once
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_page.h"
#include "platform/app/backend.h"

namespace menu {
class ButtonScanMenuItem;
class ComboMenuItem;
class SpinMenuItem;
}  // namespace menu

class AppSettings;

namespace scene::main_menu {

// A full-screen size the screen options offer: width x 65536 + height.
struct ResolutionChoice {
    int value;
    std::u16string text;  // "1024 x 768"
};
// The modes a full screen may use, in the display's order, each size once:
// 32-bit colour at 60 Hz, where 59 and 61 Hz count as 60 (a display that
// says 59.94 Hz runs at 60 for the game's purposes).
std::vector<ResolutionChoice> ResolutionChoices(const std::vector<platform::app::DisplayMode>& modes);
constexpr int kMinRefreshRate = 59, kMaxRefreshRate = 61;

// Display mode, window and full-screen scales and rotations, and the
// full-screen resolution; APPLY stores them and switches the display
// between frames. The page stays open.
class ScreenOptionMenuPage : public menu::MenuPage {
public:
    using MenuPage::MenuPage;
    void Build() override;
    void OnItemChosen(int id) override;

private:
    void Apply();

    std::shared_ptr<menu::ComboMenuItem> mode_, windowScale_, windowRotation_, fullScale_, fullRotation_, resolution_;
    std::vector<ResolutionChoice> resolutions_;
};

// Music and effect volumes, applied while they change; while a volume row
// is under the cursor the cursor sound ticks every 64 frames.
class SoundOptionMenuPage : public menu::MenuPage {
public:
    static constexpr int kTickFrames = 64;

    using MenuPage::MenuPage;
    void Build() override;
    void Update() override;
    void OnItemChosen(int id) override;
    int GetTickCounter() const { return tick_; }

private:
    std::shared_ptr<menu::SpinMenuItem> bgm_, se_;
    int tick_ = 0;
};

// Player 0's pad buttons for rapid shot, EX shot, bomb, shot and start.
class ControllerOptionMenuPage : public menu::MenuPage {
public:
    static constexpr int kRows = 5;

    using MenuPage::MenuPage;
    void Build() override;
    void OnItemChosen(int id) override;

private:
    std::shared_ptr<menu::ButtonScanMenuItem> rows_[kRows];
};

// The settings a page edits (null without an application), and for
// reading, those or the defaults.
AppSettings* GetPageSettings(const menu::MenuPage* page);
const AppSettings& ReadPageSettings(const menu::MenuPage* page);

}  // namespace scene::main_menu
