/*
 * Builds the screen, sound and controller pages of the options menu and carries their rows into
 * the application's settings. Each Build reads the settings through ReadPageSettings, lays out its
 * rows, then keeps typed pointers to the items it will read back. OnItemChosen runs the other way:
 * it copies item values into the object GetPageSettings returns, and passes ids it does not handle
 * to MenuPage. Volumes and pad buttons are stored as their rows report them, while the screen rows
 * wait for APPLY, which also sends the new sizes and mode to the engine.
 */
#include "scene/main_menu/option_pages.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "app/app_game.h"
#include "engine/game.h"
#include "menu/button_scan_menu_item.h"
#include "menu/combo_menu_item.h"
#include "menu/menu_canvas.h"
#include "menu/menu_manager.h"
#include "menu/spin_menu_item.h"
#include "scene/main_menu/main_menu_manager.h"
#include "scene/main_menu/main_menu_pages.h"

namespace scene::main_menu {

namespace {

// Each value equals its position, because Build selects the stored mode by index while Apply
// stores the value. DEBUG MODE has to stay last, since a row count of 2 is what hides it.
const menu::MenuChoice kScreenModes[] = {{0, u"WINDOW"}, {1, u"FULL SCREEN"}, {2, u"DEBUG MODE"}};
const menu::MenuChoice kScales[] = {{50, u" 50%"}, {75, u" 75%"}, {100, u"100%"}, {150, u"150%"}, {200, u"200%"}};
// Values must equal positions here too: rotations are selected by index but stored by value.
const menu::MenuChoice kRotations[] = {{0, u"NORMAL"}, {1, u"CLOCKWISE"}, {2, u"COUNTERCLOCKWISE"}};
constexpr int kDefaultScale = 100;

// The largest size whose value width x 65536 + height still fits an int.
constexpr int kMaxModeSide = 32767;

// The selected value, or the stored one when the row selects nothing.
int SelectedOr(const menu::ComboMenuItem* item, int stored) {
    // A missing item is treated like a row without a selection, so the stored setting survives
    // both.
    const menu::ComboMenuItem::Item* selected = item ? item->GetSelected() : nullptr;
    return selected ? selected->value : stored;
}

}  // namespace

AppSettings* GetPageSettings(const menu::MenuPage* page) {
    AppGame* game = GetPageGame(page);
    return game ? game->GetSettings() : nullptr;
}

const AppSettings& ReadPageSettings(const menu::MenuPage* page) {
    // The defaults live in a static so that the returned reference stays valid after the call.
    // With an application the reference is to the live settings, and later writes show through it.
    static const AppSettings kDefaults;
    const AppSettings* settings = GetPageSettings(page);
    return settings ? *settings : kDefaults;
}

// Filters first and removes duplicates last, keeping the first appearance of each size. A display
// listing 1024 x 768 at 59, 60 and 75 Hz yields one entry: 75 Hz fails the rate test and the
// second match has a value already in the list.
std::vector<ResolutionChoice> ResolutionChoices(const std::vector<platform::app::DisplayMode>& modes) {
    std::vector<ResolutionChoice> out;
    for (const platform::app::DisplayMode& m : modes) {
        if (m.format != platform::app::PixelFormat::kX8R8G8B8) continue;
        if (m.refreshRate < kMinRefreshRate || m.refreshRate > kMaxRefreshRate) continue;
        // The upper bound must be tested before the sides are packed, as a width of 32768 times
        // 65536 is already 2147483648, one more than an int can hold.
        if (m.width <= 0 || m.height <= 0 || m.width > kMaxModeSide || m.height > kMaxModeSide) continue;
        // 1024 x 768 packs to 67109632; dividing by 65536 gives back 1024 and the remainder is
        // 768, which is how Apply unpacks it.
        const int value = m.width * 65536 + m.height;
        if (std::any_of(out.begin(), out.end(), [value](const ResolutionChoice& c) { return c.value == value; }))
            continue;
        out.push_back({value, menu::FormatInt(u"%4d x", m.width) + menu::FormatInt(u"%4d", m.height)});
    }
    return out;
}

// ---------------------------------------------------------------- screen

void ScreenOptionMenuPage::Build() {
    AppGame* game = GetPageGame(this);
    const AppSettings& s = ReadPageSettings(this);
    const bool debug = game && game->IsDebugMode();
    // Without an application the list is empty, so the resolution row has nothing to select and
    // Apply leaves the stored size alone.
    resolutions_ = ResolutionChoices(game ? game->GetDisplayModes() : std::vector<platform::app::DisplayMode>());
    std::vector<menu::MenuChoice> sizes;
    // The choices point into the strings held by resolutions_, so the member is filled first and
    // must not change while those pointers are in use.
    for (const ResolutionChoice& r : resolutions_) sizes.push_back({r.value, r.text.c_str()});

    const int modeCount = debug ? 3 : 2;
    const menu::ChoiceRow rows[] = {
        {u"SCREEN MODE", 0, true, kScreenModes, modeCount},
        {u"WINDOW SCALE", 0, true, kScales, static_cast<int>(std::size(kScales))},
        {u"WINDOW ROTATION", 0, true, kRotations, static_cast<int>(std::size(kRotations))},
        {u"FULL SCREEN SCALE", 0, true, kScales, static_cast<int>(std::size(kScales))},
        {u"FULL SCREEN ROTATION", 0, true, kRotations, static_cast<int>(std::size(kRotations))},
        {u"FULL SCREEN RESOLUTION", 0, true, sizes.data(), static_cast<int>(sizes.size())},
    };
    static const menu::MenuRow kButtons[] = {
        {u"APPLY", command::kApply, true}, {nullptr, 0, false}, {u"EXIT", command::kExit, true}};

    menu::MenuPen pen{24, 24};
    SetTitle(&pen, u"SCREEN OPTION MENU");
    AddChoiceItems(rows, static_cast<int>(std::size(rows)), &pen, {120, 24}, {0, 48});
    AddItems(kButtons, static_cast<int>(std::size(kButtons)), &pen);

    // The index is the row's position in the table above. The cast is unchecked, so a row that is
    // moved or inserted needs its index changed here as well.
    const auto combo = [this](int i) { return std::static_pointer_cast<menu::ComboMenuItem>(ItemAt(i)); };
    mode_ = combo(0);
    windowScale_ = combo(1);
    windowRotation_ = combo(2);
    fullScale_ = combo(3);
    fullRotation_ = combo(4);
    resolution_ = combo(5);

    // A stored DEBUG MODE outside debug mode selects nothing and is kept;
    // it is a window, and the row says so.
    mode_->SetSelectedIndex(s.screenMode);
    mode_->SetNoSelectionText(u"WINDOW");
    // A scale the list does not offer shows 100 %.
    windowScale_->SelectValue(kDefaultScale);
    // Runs after the default has been selected, so a scale from the list replaces it, while a
    // stored 125 matches nothing and leaves 100 % showing.
    windowScale_->SelectValue(s.windowScale);
    fullScale_->SelectValue(kDefaultScale);
    fullScale_->SelectValue(s.fullScreenScale);
    windowRotation_->SetSelectedIndex(s.windowRotation);
    fullRotation_->SetSelectedIndex(s.fullScreenRotation);
    // A stored size no longer listed shows the first listed mode.
    const long long stored = static_cast<long long>(s.fullScreenWidth) * 65536 + s.fullScreenHeight;
    // The packed size is computed in 64 bits and checked before it is narrowed. A stored 40000 x
    // 30000 gives 2621470000, above INT_MAX, and is skipped instead of wrapping to some other
    // value.
    if (stored >= 0 && stored <= INT_MAX) resolution_->SelectValue(static_cast<int>(stored));
}

// APPLY ends here and never reaches MenuPage, which gets every other id, EXIT included.
void ScreenOptionMenuPage::OnItemChosen(int id) {
    if (id == command::kApply) {
        Apply();
        return;
    }
    MenuPage::OnItemChosen(id);
}

// Copies the rows into the settings first and only then talks to the engine, because the window
// size is worked out from the values just stored. Without settings nothing is changed or
// requested.
void ScreenOptionMenuPage::Apply() {
    AppSettings* s = GetPageSettings(this);
    if (!s) return;
    s->screenMode = SelectedOr(mode_.get(), s->screenMode);
    s->windowScale = SelectedOr(windowScale_.get(), s->windowScale);
    s->windowRotation = SelectedOr(windowRotation_.get(), s->windowRotation);
    s->fullScreenScale = SelectedOr(fullScale_.get(), s->fullScreenScale);
    s->fullScreenRotation = SelectedOr(fullRotation_.get(), s->fullScreenRotation);
    // Without a listed size the stored one stays.
    if (const menu::ComboMenuItem::Item* size = resolution_ ? resolution_->GetSelected() : nullptr) {
        s->fullScreenWidth = size->value / 65536;
        s->fullScreenHeight = size->value % 65536;
    }
    int width = 0, height = 0;
    WindowSizeFor(*s, &width, &height);
    // Both sizes are handed over before the mode change is requested, so the request comes with
    // the new sizes already set.
    qor::SetWindowModeSize(width, height);
    qor::SetFullScreenModeSize(s->fullScreenWidth, s->fullScreenHeight);
    // Any mode other than kFullScreen asks for a window.
    qor::RequestScreenModeChange(s->screenMode == AppSettings::kFullScreen);
}

// ---------------------------------------------------------------- sound

void SoundOptionMenuPage::Build() {
    const AppSettings& s = ReadPageSettings(this);
    const menu::SpinRow spins[] = {
        {u"BGM VOLUME", u"%3d%%", command::kBgmVolume, true, s.bgmVolume, 0, AppSettings::kMaxVolume, 1},
        {u"SE VOLUME", u"%3d%%", command::kSeVolume, true, s.seVolume, 0, AppSettings::kMaxVolume, 1},
    };
    static const menu::MenuRow kButtons[] = {{nullptr, 0, false}, {u"EXIT", command::kExit, true}};
    menu::MenuPen pen{24, 24};
    SetTitle(&pen, u"OPTION MENU");
    AddSpinItems(spins, 2, &pen, {240, 0});
    AddItems(kButtons, 2, &pen);
    // The volume rows are added before the buttons, so they are items 0 and 1; OnItemChosen reads
    // the values back through these pointers.
    bgm_ = std::static_pointer_cast<menu::SpinMenuItem>(ItemAt(0));
    se_ = std::static_pointer_cast<menu::SpinMenuItem>(ItemAt(1));
}

// Counts updates while the cursor is on any item but the last, which is EXIT. The counter goes 1,
// 2, up to 63 and wraps to 0 on the 64th update, when the sound plays. Reaching EXIT clears it, so
// the next wait is a full one; moving between the two volume rows does not.
void SoundOptionMenuPage::Update() {
    MenuPage::Update();
    if (GetCursor() == GetItemCount() - 1) {
        tick_ = 0;
        return;
    }
    tick_ = (tick_ + 1) % kTickFrames;
    if (tick_ == 0 && GetManager()) GetManager()->PlaySound(menu::MenuManager::kSoundCursor);
}

// A volume row's id is consumed here even when there are no settings to write to; only other ids
// go on to MenuPage.
void SoundOptionMenuPage::OnItemChosen(int id) {
    AppSettings* s = GetPageSettings(this);
    if (id == command::kBgmVolume) {
        if (s && bgm_) s->bgmVolume = bgm_->GetValue();
    } else if (id == command::kSeVolume) {
        if (s && se_) s->seVolume = se_->GetValue();
    } else {
        MenuPage::OnItemChosen(id);
    }
}

// ---------------------------------------------------------------- controller

namespace {

// Each row and the logical button whose pad button it edits.
struct PadRow {
    const char16_t* label;
    int button;
};
// One index ties together a label, its logical button and the item in rows_, so the order can
// change freely as long as there are kRows entries. Labels are padded to twelve characters.
constexpr PadRow kPadRows[ControllerOptionMenuPage::kRows] = {
    {u"RAPID SHOT  ", qor::input::kButtonRapid}, {u"EX SHOT     ", qor::input::kButtonExShot},
    {u"BOMB        ", qor::input::kButtonBomb},  {u"SHOT        ", qor::input::kButtonShot},
    {u"START       ", qor::input::kButtonStart},
};

}  // namespace

void ControllerOptionMenuPage::Build() {
    const qor::input::KeyConfig& keys = ReadPageSettings(this).keyConfig[0];
    menu::ButtonScanRow rows[kRows];
    for (int i = 0; i < kRows; ++i)
        rows[i] = {kPadRows[i].label, command::kPadButton, true, keys.padButtons[kPadRows[i].button]};
    static const menu::MenuRow kButtons[] = {{nullptr, 0, false}, {u"EXIT", command::kExit, true}};
    menu::MenuPen pen{24, 24};
    SetTitle(&pen, u"OPTION MENU");
    AddButtonScanItems(rows, kRows, &pen, {240, 0});
    AddItems(kButtons, 2, &pen);
    for (int i = 0; i < kRows; ++i) rows_[i] = std::static_pointer_cast<menu::ButtonScanMenuItem>(ItemAt(i));
}

// All five rows share the id kPadButton, which does not tell which one changed, so every row is
// written back each time. Unchanged rows just store the value they already show.
void ControllerOptionMenuPage::OnItemChosen(int id) {
    if (id != command::kPadButton) {
        MenuPage::OnItemChosen(id);
        return;
    }
    AppSettings* s = GetPageSettings(this);
    if (!s) return;
    for (int i = 0; i < kRows; ++i)
        if (rows_[i]) s->keyConfig[0].padButtons[kPadRows[i].button] = static_cast<uint8_t>(rows_[i]->GetValue());
}

}  // namespace scene::main_menu
