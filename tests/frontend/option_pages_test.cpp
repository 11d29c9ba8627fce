// The screen, sound and controller option pages of the main menu.
#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "engine/game.h"
#include "menu/button_scan_menu_item.h"
#include "menu/combo_menu_item.h"
#include "menu/spin_menu_item.h"
#include "scene/main_menu/main_menu_manager.h"
#include "scene/main_menu/option_pages.h"
#include "tests/frontend/main_menu_fixture.h"
#include "tests/frontend/menu_fixture.h"

namespace {

namespace key = platform::input::key;
using platform::app::DisplayMode;
using platform::app::PixelFormat;
using scene::main_menu::ResolutionChoices;

// Checks how stored settings turn into rows on the option pages and how the rows turn back into
// settings. Two fixtures share the work: one walks the running main menu by key presses, the other
// opens the screen page alone on a recording manager and calls it directly. In the second, the
// application has to be started first, then the settings written, then the page opened, because
// the rows take their first selection from the settings. APPLY is what carries screen choices
// back, while a volume or a pad button reaches the settings as it is changed.
constexpr PixelFormat kX8 = PixelFormat::kX8R8G8B8;

// Narrows the captions so that a whole list can be compared with plain string literals in one
// expectation, order included.
std::vector<std::string> Texts(const std::vector<scene::main_menu::ResolutionChoice>& choices) {
    std::vector<std::string> out;
    for (const auto& c : choices) out.push_back(menu_fixtures::Narrow(c.text));
    return out;
}

// The cases fix the filter from both sides: 59, 60 and 61 Hz pass while 58 and 62 do not, and a
// rate of 0 is refused too. A size that comes again at another accepted rate adds no second entry.
// Width and height each fill four places in the text, hence the leading space of " 800 x 600" and
// the missing one in "1920 x1080".
TEST(Resolutions, ThirtyTwoBitModesNearSixtyHertzEachSizeOnceInTheDisplaysOrder) {
    struct Case {
        const char* name;
        std::vector<DisplayMode> modes;
        std::vector<std::string> listed;
    } cases[] = {
        {"nothing listed", {}, {}},
        {"60 Hz and the rates beside it",
         {{1024, 768, 60, kX8}, {800, 600, 59, kX8}, {640, 480, 61, kX8}},
         {"1024 x 768", " 800 x 600", " 640 x 480"}},
        {"other rates", {{1024, 768, 58, kX8}, {800, 600, 62, kX8}, {640, 480, 0, kX8}, {1280, 720, 75, kX8}}, {}},
        {"other formats",
         {{1024, 768, 60, PixelFormat::kA8R8G8B8},
          {800, 600, 60, PixelFormat::kR5G6B5},
          {640, 480, 60, PixelFormat::kOther}},
         {}},
        {"a size again at another rate",
         {{1024, 768, 60, kX8}, {1024, 768, 59, kX8}, {800, 600, 60, kX8}},
         {"1024 x 768", " 800 x 600"}},
        {"the display's order, not sorted",
         {{640, 480, 60, kX8}, {1920, 1080, 60, kX8}, {800, 600, 60, kX8}},
         {" 640 x 480", "1920 x1080", " 800 x 600"}},
        {"sizes that are no sizes", {{0, 0, 60, kX8}, {-5, 480, 60, kX8}, {40000, 480, 60, kX8}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Texts(ResolutionChoices(c.modes)), c.listed) << c.name;
    // The value packs both numbers into one integer, width in the upper half: 1024 * 65536 + 768 =
    // 67109632. A width of 40000 would give 2621440000, beyond a signed 32-bit integer, and the
    // table above expects that size to be left out.
    const auto values = ResolutionChoices({{1024, 768, 60, kX8}});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].value, 1024 * 65536 + 768);
}

// Drives the pages through the whole menu with simulated input, so a test sees what a player's
// keys would do, frame by frame.
class OptionPages : public main_menu_fixtures::MainMenuRun {
protected:
    // From the main menu to OPTION, then the page.
    void Open(int page, fixtures::FrontEndRun::Options options = {}) {
        Start(std::move(options));
        // Row 4 of the main menu is OPTION; the page number then picks a row there: 0 is the
        // screen page, 1 the sound page and 2 the controller page.
        Choose(4);
        Choose(page);
    }
    std::shared_ptr<menu::ComboMenuItem> Row(int i) { return Item<menu::ComboMenuItem>(i); }
    // Empty text comes back both for a row without a selection and for a row that is no combo
    // item, so an expected empty text does not tell the two apart.
    std::u16string Shown(int row) {
        auto item = Row(row);
        return item && item->GetSelected() ? item->GetSelected()->text : u"";
    }
};

// Three different sizes at 60 Hz in the accepted format, so the filter keeps them all in this
// order. An index into the resolution row is therefore also an index into this list, which the
// APPLY test relies on.
const std::vector<DisplayMode> kModes = {{800, 600, 60, kX8}, {1024, 768, 60, kX8}, {1280, 1024, 60, kX8}};

// The screen page on its own over the application: without a device the
// frame loop would make SCREEN MODE follow a device that is not there.
class ScreenPage : public ::testing::Test {
protected:
    void Start(bool debug, std::vector<DisplayMode> modes = kModes) {
        run_ = std::make_unique<fixtures::FrontEndRun>(
            fixtures::FrontEndRun::Options{.debugMode = debug, .displayModes = std::move(modes)});
        ASSERT_TRUE(run_->WaitForStartUp());
    }
    // Needs Start first, since the manager is built on the running application. Opening again
    // replaces the manager, and pointers to the earlier page must not be used after that.
    scene::main_menu::ScreenOptionMenuPage* Open() {
        manager_ = std::make_unique<menu_fixtures::RecordingManager>(&run_->App());
        return manager_->OpenPage<scene::main_menu::ScreenOptionMenuPage>();
    }
    std::shared_ptr<menu::ComboMenuItem> Row(int i) {
        return std::dynamic_pointer_cast<menu::ComboMenuItem>(manager_->GetTopPage()->ItemAt(i));
    }
    std::u16string Shown(int row) {
        auto item = Row(row);
        return item && item->GetSelected() ? item->GetSelected()->text : u"";
    }
    std::unique_ptr<fixtures::FrontEndRun> run_;
    std::unique_ptr<menu_fixtures::RecordingManager> manager_;
};

// The fallback differs by row. A scale of 120 or 60 is not among the choices and shows 100%, a
// size of 1366 x 768 shows the first listed size, and a debug mode that is not on offer leaves the
// mode row with no selection at all.
TEST_F(ScreenPage, ShowsTheSettingsAndFallsBackWhereItHasNoChoiceForThem) {
    struct Case {
        const char* name;
        int mode, windowScale, fullScale, width, height;
        bool debug;
        std::u16string shownMode, shownScale, shownFullScale, shownSize;
    } cases[] = {
        {"settings that are listed", 1, 150, 75, 1024, 768, false, u"FULL SCREEN", u"150%", u" 75%", u"1024 x 768"},
        {"a scale not listed shows 100 %", 0, 120, 60, 1024, 768, false, u"WINDOW", u"100%", u"100%", u"1024 x 768"},
        {"a size no longer offered shows the first", 0, 100, 100, 1366, 768, false, u"WINDOW", u"100%", u"100%",
         u" 800 x 600"},
        {"DEBUG MODE in debug mode", 2, 100, 100, 800, 600, true, u"DEBUG MODE", u"100%", u"100%", u" 800 x 600"},
        {"DEBUG MODE outside debug mode selects nothing", 2, 100, 100, 800, 600, false, u"", u"100%", u"100%",
         u" 800 x 600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.debug);
        AppSettings& s = run_->Settings();
        // The settings are written between Start and Open: a new application brings its own
        // settings, and the page has to find these values when it is built.
        s.screenMode = c.mode;
        s.windowScale = c.windowScale;
        s.fullScreenScale = c.fullScale;
        s.fullScreenWidth = c.width;
        s.fullScreenHeight = c.height;
        auto* page = Open();
        EXPECT_EQ(Shown(0), c.shownMode);
        EXPECT_EQ(Shown(1), c.shownScale);
        EXPECT_EQ(Shown(3), c.shownFullScale);
        EXPECT_EQ(Shown(5), c.shownSize);
        // DEBUG MODE is the third choice and exists in debug mode alone, so a stored mode of 2 has
        // nothing to select in a row of two.
        EXPECT_EQ(Row(0)->GetChoiceCount(), c.debug ? 3 : 2);
        if (c.shownMode.empty()) {
            // The stored debug window is a window, and the row says so;
            // APPLY keeps it.
            menu::MenuCanvas canvas;
            page->Paint(&canvas);
            EXPECT_EQ(canvas.GetTexts()[2].text, u"WINDOW");
            page->OnItemChosen(scene::main_menu::command::kApply);
            EXPECT_EQ(s.screenMode, AppSettings::kDebugMode);
        }
        // Ends this application before the next case makes one. The assignment in Start would
        // otherwise construct the new run while the old one still existed.
        run_.reset();
    }
}

// The window sizes follow from a base of 480 x 640. At 150 % that is 720 x 960, and a rotation of
// 1 swaps it to 960 x 720; at 50 % with rotation 2, 240 x 320 becomes 320 x 240. In full screen
// the 960 x 1280 is twice the base and is not swapped, although the full screen rotation is 1. The
// debug screen ignores both scale and rotation.
TEST_F(ScreenPage, ApplyStoresTheChoicesAndSizesTheWindowForTheNewMode) {
    struct Case {
        const char* name;
        int mode, windowScale, windowRotation, fullScale, size;
        bool debug;
        int windowWidth, windowHeight;
        bool fullScreen;
    } cases[] = {
        {"a window at 150 %", 0, 3, 0, 2, 1, false, 720, 960, false},
        {"rotated, width and height change places", 0, 3, 1, 2, 1, false, 960, 720, false},
        {"counterclockwise at 50 %", 0, 0, 2, 2, 0, false, 320, 240, false},
        {"full screen sizes the window by its own scale", 1, 2, 0, 4, 2, false, 960, 1280, true},
        {"the debug screen is 1280 x 720", 2, 4, 1, 2, 1, true, 1280, 720, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.debug);
        auto* page = Open();
        Row(0)->SetSelectedIndex(c.mode);
        Row(1)->SetSelectedIndex(c.windowScale);
        Row(2)->SetSelectedIndex(c.windowRotation);
        Row(3)->SetSelectedIndex(c.fullScale);
        // The full screen rotation is 1 in every case while the window rotation varies, so storing
        // one row in place of the other would show.
        Row(4)->SetSelectedIndex(1);
        Row(5)->SetSelectedIndex(c.size);
        page->OnItemChosen(scene::main_menu::command::kApply);
        const AppSettings& s = run_->Settings();
        EXPECT_EQ(s.screenMode, c.mode);
        // Scales are compared through the selected choice's value because the setting holds a
        // percentage: index 3 of this row stands for 150. For mode and rotation the index is
        // itself the stored value.
        EXPECT_EQ(s.windowScale, Row(1)->GetSelected()->value);
        EXPECT_EQ(s.windowRotation, c.windowRotation);
        EXPECT_EQ(s.fullScreenScale, Row(3)->GetSelected()->value);
        EXPECT_EQ(s.fullScreenRotation, 1);
        EXPECT_EQ(s.fullScreenWidth, kModes[c.size].width);
        EXPECT_EQ(s.fullScreenHeight, kModes[c.size].height);
        int w = 0, h = 0;
        qor::GetWindowModeSize(&w, &h);
        EXPECT_EQ(w, c.windowWidth);
        EXPECT_EQ(h, c.windowHeight);
        qor::GetFullScreenModeSize(&w, &h);
        EXPECT_EQ(w, kModes[c.size].width);
        EXPECT_EQ(h, kModes[c.size].height);
        // APPLY leaves the mode change as a request: it is still pending here, and the sizes and
        // the full screen flag are read as requested.
        EXPECT_TRUE(qor::IsScreenModeChangePending());
        EXPECT_EQ(qor::IsFullScreenRequested(), c.fullScreen);
        EXPECT_TRUE(manager_->commands.empty());  // the page stays, nothing else happens
        run_.reset();
    }
}

TEST_F(ScreenPage, WithoutAListedResolutionApplyKeepsTheStoredSize) {
    Start(false, {});
    auto* page = Open();
    EXPECT_EQ(Row(5)->GetChoiceCount(), 0);
    menu::MenuCanvas canvas;
    page->Paint(&canvas);
    // The height is 48 + 5 * 48 + 24 = 312, where row 5 would paint its value. With no choice in
    // the row, no text may appear there.
    for (const auto& t : canvas.GetTexts()) EXPECT_NE(t.y, 48 + 5 * 48 + 24) << menu_fixtures::Narrow(t.text);
    // With nothing selected there is no size to store, so APPLY must leave the 1024 x 768 already
    // in the settings instead of writing zeros or an unpacked empty value.
    page->OnItemChosen(scene::main_menu::command::kApply);
    EXPECT_EQ(run_->Settings().fullScreenWidth, 1024);
    EXPECT_EQ(run_->Settings().fullScreenHeight, 768);
}

TEST_F(OptionPages, ChangingAChoiceAppliesNothingByItself) {
    Open(0, {.displayModes = kModes});
    ASSERT_EQ(Title(), u"SCREEN OPTION MENU");
    // The scale is remembered before the keys are pressed, so the test holds whatever the starting
    // value is, as long as one step to the right gives 150%.
    const int before = run_->Settings().windowScale;
    Tap(key::kDown);
    Tap(key::kRight);  // WINDOW SCALE to 150 %
    EXPECT_EQ(Shown(1), u"150%");
    EXPECT_EQ(run_->Settings().windowScale, before);
}

// Twenty frames in, the volume must lie strictly between 50 and 100, which proves that it climbs
// in steps and is stored on the way. The 180 frames after that complete the 200 given to HoldKey,
// more than enough to reach the limit. The sound effect volume must stay at 50.
TEST_F(OptionPages, HoldingRightOnBgmVolumeRaisesItToOneHundredAndStops) {
    Open(1);
    ASSERT_EQ(run_->Settings().bgmVolume, 50);
    run_->HoldKey(key::kRight, 200);
    run_->Frames(20);
    // The setting follows every step while the key is held.
    const int during = run_->Settings().bgmVolume;
    EXPECT_GT(during, 50);
    EXPECT_LT(during, 100);
    run_->Frames(180);
    EXPECT_EQ(run_->Settings().bgmVolume, 100);
    EXPECT_EQ(Item<menu::SpinMenuItem>(0)->GetValue(), 100);
    EXPECT_EQ(ValuesAt(48)[0], u"100%");
    EXPECT_EQ(run_->Settings().seVolume, 50);
}

TEST_F(OptionPages, TheVolumeRowsTickTheCursorSoundEvery64Frames) {
    Open(1);
    menu_fixtures::RecordingManager manager(&run_->App());
    auto* page = manager.OpenPage<scene::main_menu::SoundOptionMenuPage>();
    // The page is updated by hand, so the count does not depend on the frame loop. After 128
    // updates the counter has wrapped twice, leaving two sounds and a count of 0; one more update
    // makes it 1.
    for (int i = 0; i < 64 * 2; ++i) page->Update();
    EXPECT_EQ(manager.sounds, (std::vector<int>{0, 0}));
    EXPECT_EQ(page->GetTickCounter(), 0);
    page->Update();
    EXPECT_EQ(page->GetTickCounter(), 1);
    page->SetCursor(page->GetItemCount() - 1);  // EXIT
    // A hundred updates would pass 64 if the counter still ran, so the unchanged number of sounds
    // shows that it rests at 0 while the cursor is off the volume rows.
    for (int i = 0; i < 100; ++i) page->Update();
    EXPECT_EQ(page->GetTickCounter(), 0);
    EXPECT_EQ(manager.sounds.size(), 2u);
}

TEST_F(OptionPages, TheControllerPageShowsAndEditsPlayerZerosPadButtons) {
    Open(2);
    ASSERT_EQ(Title(), u"OPTION MENU");
    const char* defaults[] = {"NOT ASSIGNED", "BUTTON01", "BUTTON02", "BUTTON00", "BUTTON03"};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(menu_fixtures::Narrow(ValuesAt(48 + 24 * row, 48)[0]), defaults[row]) << row;
    // SHOT takes pad button 3; the menus decide with it from then on.
    for (int i = 0; i < 3; ++i) Tap(key::kDown);
    // The cursor is on row 3, whose default is BUTTON00. One frame with the pad button down is
    // enough to store it in the settings, without an APPLY.
    run_->HoldPadButton(3);
    run_->Frame();
    EXPECT_EQ(run_->Settings().keyConfig[0].padButtons[qor::input::kButtonShot], 3);
    Tap(key::kDown);
    Tap(key::kDown);  // EXIT
    // The same pad button now acts as SHOT on EXIT. Had the new assignment not reached the menu
    // input, the page would stay open.
    run_->HoldPadButton(3);
    run_->Frame();
    EXPECT_EQ(Title(), u"OPTION MENU");
    // Both pages carry the title OPTION MENU, so the title cannot tell them apart. The item count
    // does: the controller page has at least six items, five buttons and EXIT.
    EXPECT_EQ(Page()->GetItemCount(), 4);  // back on the option page
}

}  // namespace
