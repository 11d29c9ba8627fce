#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "menu/button_scan_menu_item.h"
#include "menu/combo_menu_item.h"
#include "menu/menu_item.h"
#include "menu/spin_menu_item.h"
#include "replay/replay_format.h"
#include "scene/labels.h"
#include "scene/main_menu/replay_menu_item.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using menu::MenuPen;
using menu_fixtures::Narrow;
using menu_fixtures::ScriptedPage;
using menu_fixtures::key::kDown;
using menu_fixtures::key::kEscape;
using menu_fixtures::key::kLeft;
using menu_fixtures::key::kReturn;
using menu_fixtures::key::kRight;
using menu_fixtures::key::kUp;
using menu_fixtures::key::kX;
using menu_fixtures::key::kZ;

class MenuWidgets : public ::testing::Test {
protected:
    // A page built by `build`, pushed on the recording manager.
    ScriptedPage* Open(ScriptedPage::Builder build) { return manager_.OpenPage<ScriptedPage>(std::move(build)); }
    ScriptedPage* OpenPlain(const std::vector<menu::MenuRow>& rows) {
        // The rows are copied into the builder, because the page keeps the builder after this call
        // has returned.
        return Open([rows](ScriptedPage* p) {
            MenuPen pen{24, 24};
            p->SetTitle(&pen, u"TEST");
            p->AddItems(rows.data(), static_cast<int>(rows.size()), &pen);
        });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Input first, so that the manager sees this frame's keys and not those of the frame
            // before.
            input_.Step();
            manager_.Update();
        }
    }
    template <class T>
    std::shared_ptr<T> Item(int index) {
        return std::dynamic_pointer_cast<T>(manager_.GetTopPage()->ItemAt(index));
    }

    // Declared before the manager, so the input singletons exist before it is built and are
    // destroyed after it.
    menu_fixtures::MenuInput input_;
    menu_fixtures::RecordingManager manager_;
};

// Commands start at 2, because the recording manager pops the page on command 1.
const std::vector<menu::MenuRow> kFiveRows = {
    {u"A", 2, true}, {u"B", 3, true}, {u"C", 4, true}, {u"D", 5, true}, {u"E", 6, true},
};

// A held key moves on its first frame and then on each frame from the 15th. Held for 20 frames it
// makes 1 + (20 - 14) = 7 moves, which from item 0 of five ends on item 2. UP held for 16 frames
// makes 3 moves: 0 to 4, 3 and 2.
TEST(MenuCursor, MovesOncePerPressRepeatsFromTheFifteenthHeldFrameAndWraps) {
    struct Case {
        const char* name;
        int key, frames, start;
        int cursor, moves;
    } cases[] = {
        {"a press moves down once", kDown, 1, 0, 1, 1},
        {"a press moves up once", kUp, 1, 2, 1, 1},
        {"up on the first item goes to the last", kUp, 1, 0, 4, 1},
        {"down on the last item goes to the first", kDown, 1, 4, 0, 1},
        {"held 14 frames is still one move", kDown, 14, 0, 1, 1},
        {"the 15th held frame moves again", kDown, 15, 0, 2, 2},
        {"then every frame", kDown, 20, 0, 2, 7},
        {"held up repeats and wraps", kUp, 16, 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_fixtures::MenuInput input;
        menu_fixtures::RecordingManager manager;
        auto* page = manager.OpenPage<ScriptedPage>([](ScriptedPage* p) {
            MenuPen pen{48, 48};
            p->AddItems(kFiveRows.data(), 5, &pen);
        });
        page->SetCursor(c.start);
        input.HoldKey(c.key, c.frames);
        // Five frames more than the key is held, to show that nothing moves after the release.
        for (int f = 0; f < c.frames + 5; ++f) {
            input.Step();
            manager.Update();
        }
        EXPECT_EQ(page->GetCursor(), c.cursor);
        EXPECT_EQ(manager.sounds, std::vector<int>(c.moves, menu::MenuManager::kSoundCursor));
        EXPECT_TRUE(manager.commands.empty());
    }
}

TEST_F(MenuWidgets, DisabledItemsTakeTheCursorButAreNeverChosen) {
    auto* page = OpenPlain({{u"A", 2, false}, {u"B", 3, false}});
    input_.HoldKey(kZ);
    // The second frame has no key down, so the next key is a separate press.
    Frames(2);
    input_.HoldKey(kDown);
    Frames(1);
    input_.HoldKey(kReturn);
    Frames(2);
    EXPECT_EQ(page->GetCursor(), 1);
    EXPECT_TRUE(manager_.commands.empty());
    EXPECT_EQ(manager_.sounds, std::vector<int>{menu::MenuManager::kSoundCursor});
    // Grey, brighter under the cursor.
    auto texts = menu_fixtures::TopTexts(manager_);
    // The title and the two rows. The row colours below differ in their top byte only.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].colour, 0x80808080u);
    EXPECT_EQ(texts[2].colour, 0xFF808080u);
}

TEST_F(MenuWidgets, AChoosingFrameNeverMovesTheCursor) {
    auto* page = OpenPlain(kFiveRows);
    // Both keys go down on the same frame, and the choice wins over the move.
    input_.HoldKey(kZ);
    input_.HoldKey(kDown);
    Frames(1);
    EXPECT_EQ(page->GetCursor(), 0);
    EXPECT_EQ(manager_.commands, std::vector<int>{2});
    EXPECT_EQ(manager_.sounds, std::vector<int>{menu::MenuManager::kSoundDecide});
    // START decides as well.
    input_.HoldKey(kReturn);
    // RETURN goes down on the frame right after Z and still counts as a new press, giving the
    // first row's command 2 again.
    Frames(1);
    EXPECT_EQ(manager_.commands, (std::vector<int>{2, 2}));
}

TEST_F(MenuWidgets, CancelClosesThePageWhichTheManagerPopsOnce) {
    auto* first = OpenPlain(kFiveRows);
    OpenPlain(kFiveRows);
    // Held past the frame that closes the top page, so the page below is updated with the button
    // still down.
    input_.HoldKey(kX, 3);
    Frames(1);
    EXPECT_EQ(manager_.GetPageCount(), 1);
    EXPECT_EQ(manager_.GetTopPage(), first);
    EXPECT_EQ(manager_.sounds, std::vector<int>{menu::MenuManager::kSoundCancel});
    // Held, the button is no new press for the page below.
    Frames(2);
    EXPECT_EQ(manager_.GetPageCount(), 1);
    EXPECT_FALSE(first->IsClosed());
}

TEST_F(MenuWidgets, ACommandThatPopsItsOwnPageMidUpdateLeavesThePageBelow) {
    OpenPlain(kFiveRows);
    OpenPlain({{u"EXIT", 1, true}, {u"OTHER", 2, true}});
    // Command 1 makes the recording manager pop the page from inside OnCommand, while the update
    // that sent the command is still under way.
    input_.HoldKey(kZ);
    Frames(1);
    EXPECT_EQ(manager_.commands, std::vector<int>{1});
    ASSERT_EQ(manager_.GetPageCount(), 1);
    // Text 0 is the title, so text 1 is the first row of the page below.
    EXPECT_EQ(menu_fixtures::TopTexts(manager_)[1].text, u"A");
}

TEST_F(MenuWidgets, APageWithoutItemsStillUpdatesDrawsAndCancels) {
    auto* page = Open([](ScriptedPage* p) {
        MenuPen pen{24, 24};
        p->SetTitle(&pen, u"EMPTY");
    });
    EXPECT_EQ(page->ItemAt(0), nullptr);
    EXPECT_EQ(page->ItemAt(-1), nullptr);
    // Focusing a page has to work without an item to give the focus to.
    manager_.FocusTopPage();
    input_.HoldKey(kDown);
    Frames(1);
    input_.HoldKey(kZ);
    Frames(1);
    EXPECT_TRUE(manager_.sounds.empty());
    // Only the title is drawn.
    EXPECT_EQ(menu_fixtures::TopTexts(manager_).size(), 1u);
    input_.HoldKey(kX);
    Frames(1);
    EXPECT_TRUE(manager_.IsEmpty());
}

TEST_F(MenuWidgets, ResetPopsEveryPageAndBuildsAgain) {
    struct Restarting : menu_fixtures::RecordingManager {
        void Build() override {
            ++builds;
            OpenPage<ScriptedPage>([](ScriptedPage* p) {
                MenuPen pen{48, 48};
                p->AddItems(kFiveRows.data(), 5, &pen);
            });
        }
        int builds = 0;
    } manager;
    manager.Build();
    // A null builder is allowed: the page then simply stays empty.
    manager.OpenPage<ScriptedPage>(nullptr);
    manager.OpenPage<ScriptedPage>(nullptr);
    manager.Reset();
    // Build ran once by hand above and once from Reset, which leaves the single page it opens.
    EXPECT_EQ(manager.builds, 2);
    EXPECT_EQ(manager.GetPageCount(), 1);
}

TEST_F(MenuWidgets, TitlesAndRowsFollowThePen) {
    Open([](ScriptedPage* p) {
        MenuPen pen{24, 24};
        p->SetTitle(&pen, u"TITLE");
        const menu::MenuRow rows[] = {{u"ONE", 2, true}, {nullptr, 0, false}, {u"TWO", 3, true}};
        p->AddItems(rows, 3, &pen);
        MenuPen centred{240, 192};
        p->SetCenteredTitle(&centred, u"PAUSE MENU");
        // The centred title moves the pen on as well: 80 to the left and 48 down, from (240, 192)
        // to (160, 240).
        EXPECT_FLOAT_EQ(centred.x, 160);
        EXPECT_FLOAT_EQ(centred.y, 240);
    });
    auto texts = menu_fixtures::TopTexts(manager_);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, u"PAUSE MENU");  // the later title replaced the first
    EXPECT_EQ(texts[0].flags, 1u);
    EXPECT_EQ(texts[0].colour, menu::kTitleColour);
    // The first title moved the pen from (24, 24) to (48, 48), where the rows begin. Rows are 24
    // apart, so ONE is at 48, the blank row takes 72 and TWO is at 96. The blank row adds no text
    // of its own.
    EXPECT_FLOAT_EQ(texts[1].x, 48);
    EXPECT_FLOAT_EQ(texts[1].y, 48);
    EXPECT_FLOAT_EQ(texts[2].y, 96);  // the blank row took a line
}

// ---------------------------------------------------------------- choices

class ChoiceItem : public MenuWidgets {
protected:
    void SetUp() override {
        Open([](ScriptedPage* p) {
            // Static, so that the choices outlive the builder; the rows are needed only until
            // AddChoiceItems returns.
            static const menu::MenuChoice choices[] = {{10, u"TEN"}, {20, u"TWENTY"}, {30, u"THIRTY"}};
            const menu::ChoiceRow rows[] = {{u"PICK", 7, true, choices, 3}};
            MenuPen pen{48, 48};
            p->AddChoiceItems(rows, 1, &pen, {120, 0}, {0, 24});
        });
        item_ = Item<menu::ComboMenuItem>(0);
        ASSERT_TRUE(item_);
    }
    std::vector<std::string> ValueColumn() {
        // Captions start at x = 48 and values at 48 + 120 = 168, so 100 parts them. The arrows
        // fall on the value side and are listed too, in the order they are painted.
        std::vector<std::string> out;
        for (const auto& t : menu_fixtures::TopTexts(manager_))
            if (t.x > 100) out.push_back(Narrow(t.text));
        return out;
    }
    std::shared_ptr<menu::ComboMenuItem> item_;
};

TEST_F(ChoiceItem, LeftOnTheFirstChoiceDoesAndPlaysNothing) {
    input_.HoldKey(kLeft);
    Frames(2);
    EXPECT_EQ(item_->GetSelectedIndex(), 0);
    EXPECT_TRUE(manager_.sounds.empty());
    EXPECT_TRUE(manager_.commands.empty());
}

TEST_F(ChoiceItem, EachStepIsAChoiceWithTheDecideSoundUpToTheLastChoice) {
    // Three presses for two possible steps: the third one, on the last choice, must add neither a
    // command nor a sound. The second frame of each pass releases the key.
    for (int i = 0; i < 3; ++i) {
        input_.HoldKey(kRight);
        Frames(2);
    }
    EXPECT_EQ(item_->GetSelectedIndex(), 2);
    EXPECT_EQ(manager_.commands, (std::vector<int>{7, 7}));
    EXPECT_EQ(manager_.sounds, (std::vector<int>{1, 1}));
    input_.HoldKey(kLeft);
    Frames(1);
    EXPECT_EQ(item_->GetSelected()->value, 20);
    // Decide buttons do nothing on a choice.
    input_.HoldKey(kZ);
    Frames(1);
    // The step to the left made the third command, and Z has added none.
    EXPECT_EQ(manager_.commands.size(), 3u);
}

TEST_F(ChoiceItem, SelectValueKeepsTheSelectionWhenNoChoiceMatches) {
    item_->SelectValue(30);
    EXPECT_EQ(item_->GetSelectedIndex(), 2);
    item_->SelectValue(99);
    EXPECT_EQ(item_->GetSelectedIndex(), 2);
    // GetValue takes an index, while SelectValue takes a choice's value. Outside 0 to 2 there is
    // no choice to return.
    EXPECT_EQ(item_->GetValue(-1), nullptr);
    EXPECT_EQ(item_->GetValue(3), nullptr);
    EXPECT_EQ(item_->GetValue(1)->text, u"TWENTY");
}

TEST_F(ChoiceItem, ArrowsShowWhereAStepIsPossibleAndOnlyUnderTheCursor) {
    struct Case {
        int index;
        bool focused;
        std::vector<std::string> column;
    } cases[] = {
        {0, true, {"TEN", ">"}}, {1, true, {"TWENTY", "<", ">"}}, {2, true, {"THIRTY", "<"}}, {1, false, {"TWENTY"}},
        {5, true, {"<"}},  // outside the list: no value text
    };
    for (const Case& c : cases) {
        // The index is stored as given, even 5, so painting has to cope with it: a step down is
        // still possible and shows its arrow, a step up is not.
        item_->SetSelectedIndex(c.index);
        item_->SetFocused(c.focused);
        EXPECT_EQ(ValueColumn(), c.column) << c.index;
    }
    item_->SetSelectedIndex(1);
    item_->SetFocused(true);
    for (const auto& t : menu_fixtures::TopTexts(manager_)) {
        if (t.text == u"<") {
            EXPECT_EQ(t.flags, 2u);  // right-aligned against the value
        }
        if (t.text == u">") {
            // Placed after the widest choice and not the current one, so the arrow stays where it
            // is as the selection changes.
            EXPECT_FLOAT_EQ(t.x, 48 + 120 + static_cast<float>(item_->GetWidestWidth()));
        }
    }
}

// ---------------------------------------------------------------- spin

class SpinItem : public MenuWidgets {
protected:
    // Called by each test with its own range, unlike the other fixtures, which build their page in
    // SetUp.
    void Build(int value, int minimum, int maximum, int unit) {
        Open([=](ScriptedPage* p) {
            const menu::SpinRow rows[] = {{u"VOLUME", u"%3d%%", 26, true, value, minimum, maximum, unit}};
            MenuPen pen{48, 48};
            p->AddSpinItems(rows, 1, &pen, {240, 0});
        });
        item_ = Item<menu::SpinMenuItem>(0);
    }
    std::shared_ptr<menu::SpinMenuItem> item_;
};

TEST_F(SpinItem, HeldThreeHundredFramesTheStepsGrowAHundredfold) {
    // The maximum is far above what the test reaches, so no step is cut short by it.
    Build(0, 0, 100000, 1);
    input_.HoldKey(kRight, 301);
    // One step on the press, then one a frame from the 15th held frame.
    Frames(299);
    // Frames 15 to 299 give 285 steps of one, and with the first press that makes 286.
    EXPECT_EQ(item_->GetValue(), 1 + (299 - 14));
    Frames(1);
    // From the 300th held frame a step is 100 units: 386 now and 486 on the next frame.
    EXPECT_EQ(item_->GetValue(), 286 + 100);
    Frames(1);
    EXPECT_EQ(item_->GetValue(), 486);
    // Released, the next press is one unit again.
    Frames(1);
    // The frame without a key has ended the hold, so this press takes off one unit and not a
    // hundred.
    input_.HoldKey(kLeft);
    Frames(1);
    EXPECT_EQ(item_->GetValue(), 485);
}

TEST(SpinItemRange, TheValueStaysInItsRangeAndALimitIsNoChoice) {
    struct Case {
        const char* name;
        int value, minimum, maximum, unit, key, frames;
        // The number of commands. A step that a limit shortens still counts, one that it blocks
        // does not: 95 + 20 stops at 100 as one choice, while LEFT held for 40 frames asks for 1 +
        // 26 = 27 steps from 5 and gets only 5.
        int expect, choices;
    } cases[] = {
        {"right at the maximum", 100, 0, 100, 1, kRight, 3, 100, 0},
        {"left at the minimum", 0, 0, 100, 1, kLeft, 3, 0, 0},
        {"a big unit is clamped", 95, 0, 100, 20, kRight, 1, 100, 1},
        {"the start value is clamped", 500, 0, 100, 1, kLeft, 1, 99, 1},
        {"held into the minimum stops there", 5, 0, 100, 1, kLeft, 40, 0, 5},
        {"a huge unit does not wrap", 0, -2000000000, 2000000000, 2000000000, kRight, 1, 2000000000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_fixtures::MenuInput input;
        menu_fixtures::RecordingManager manager;
        manager.OpenPage<ScriptedPage>([&](ScriptedPage* p) {
            const menu::SpinRow rows[] = {{u"V", u"%d", 26, true, c.value, c.minimum, c.maximum, c.unit}};
            MenuPen pen{48, 48};
            p->AddSpinItems(rows, 1, &pen, {240, 0});
        });
        auto spin = std::dynamic_pointer_cast<menu::SpinMenuItem>(manager.GetTopPage()->ItemAt(0));
        input.HoldKey(c.key, c.frames);
        for (int f = 0; f < c.frames; ++f) {
            input.Step();
            manager.Update();
        }
        EXPECT_EQ(spin->GetValue(), c.expect);
        EXPECT_EQ(static_cast<int>(manager.commands.size()), c.choices);
    }
}

TEST_F(SpinItem, ShowsItsValueInItsFormat) {
    Build(50, 0, 100, 1);
    auto texts = menu_fixtures::TopTexts(manager_);
    ASSERT_EQ(texts.size(), 2u);
    // The field is three wide, so 50 gets one leading space, and the doubled percent sign prints
    // as one.
    EXPECT_EQ(texts[1].text, u" 50%");
    // The row's x of 48 plus the value offset of 240.
    EXPECT_FLOAT_EQ(texts[1].x, 288);
}

// ---------------------------------------------------------------- button scan

class ButtonScan : public MenuWidgets {
protected:
    void SetUp() override {
        Open([](ScriptedPage* p) {
            // The last number is the button a row starts with: 0 for SHOT and 2 for BOMB.
            const menu::ButtonScanRow rows[] = {{u"SHOT", 28, true, 0}, {u"BOMB", 28, true, 2}};
            MenuPen pen{48, 48};
            p->AddButtonScanItems(rows, 2, &pen, {240, 0});
        });
        item_ = Item<menu::ButtonScanMenuItem>(0);
    }
    std::shared_ptr<menu::ButtonScanMenuItem> item_;
};

TEST_F(ButtonScan, AButtonHeldOnArrivalWaitsUntilEveryButtonIsReleased) {
    // The two holds end at different times. Button 5 goes up after frame 10, but 6 stays down
    // until frame 12, so the row must not arm at the first release.
    input_.HoldPadButton(5, 10);
    input_.HoldPadButton(6, 12);
    Frames(12);
    EXPECT_EQ(item_->GetValue(), 0);
    EXPECT_TRUE(manager_.commands.empty());
    Frames(1);  // nothing down: armed
    EXPECT_TRUE(item_->IsArmed());
    // Both go down on the same frame, the higher one booked first, to show that the button's
    // number decides and not the order.
    input_.HoldPadButton(9);
    input_.HoldPadButton(4);
    Frames(1);
    EXPECT_EQ(item_->GetValue(), 4);  // the lowest button down
    EXPECT_EQ(manager_.commands, std::vector<int>{28});
    EXPECT_EQ(manager_.sounds, std::vector<int>{1});
}

TEST_F(ButtonScan, EscapeClearsTheAssignment) {
    // A frame with nothing down arms the row first.
    Frames(1);
    input_.HoldKey(kEscape);
    Frames(1);
    EXPECT_EQ(item_->GetValue(), menu::ButtonScanMenuItem::kNotAssigned);
    EXPECT_EQ(Narrow(menu_fixtures::TopTexts(manager_)[1].text), "NOT ASSIGNED");
}

TEST_F(ButtonScan, AnArmedRowChoosesAgainEveryFrameAButtonOrEscapeIsHeld) {
    Frames(1);
    // Held buttons have no repeat delay here, unlike the cursor keys: 4 frames of the button and 3
    // of ESCAPE make 7 choices.
    input_.HoldPadButton(3, 4);
    Frames(4);
    input_.HoldKey(kEscape, 3);
    Frames(3);
    EXPECT_EQ(manager_.commands, std::vector<int>(7, 28));
    EXPECT_EQ(manager_.sounds, std::vector<int>(7, 1));
}

TEST_F(ButtonScan, LeavingTheRowDisarmsIt) {
    Frames(1);
    // One row down and then back up, which takes the focus off the row and returns it.
    input_.HoldKey(kDown);
    Frames(1);
    input_.HoldKey(kUp);
    // Goes down on the same frame as UP and is held one frame longer, so it is never released
    // while the row has the focus.
    input_.HoldPadButton(7, 2);
    Frames(2);  // back on the row with a button already down
    EXPECT_EQ(item_->GetValue(), 0);
    EXPECT_FALSE(item_->IsArmed());
}

TEST(ButtonScanNames, PadButtonsByNumberAndEverythingElseNotAssigned) {
    struct Case {
        int value;
        const char* name;
    } cases[] = {{0, "BUTTON00"},      {7, "BUTTON07"},       {31, "BUTTON31"},
                 {32, "NOT ASSIGNED"}, {255, "NOT ASSIGNED"}, {-1, "NOT ASSIGNED"}};
    // Buttons 0 to 31 have names of two digits; 32 is the first value past them.
    for (const Case& c : cases) EXPECT_EQ(Narrow(menu::ButtonScanMenuItem::ButtonName(c.value)), c.name) << c.value;
}

// ---------------------------------------------------------------- replay slots

replay::ReplayHeader Header() {
    // Fields not set below stay zero.
    replay::ReplayHeader h{};
    std::memcpy(h.tag, replay::kHeaderTag, 4);
    std::memcpy(h.version, replay::kVersionTag, 4);
    h.playerType = 1;
    h.mode = 0;
    // Each stage has two progress entries starting at 2, so 6 is the first one of stage 3.
    h.progressIndex = 6;
    // More than 32 bits can hold: cut to 32 bits it would show as 705032704.
    h.score = 5000000000ull;
    h.date = {2024, 3, 9, 12, 0, 0, 0};
    const char16_t name[] = u"ACE";
    // Copies the terminator along with the three letters.
    std::memcpy(h.name, name, sizeof name);
    return h;
}

// One slot, built as the replay lists build theirs.
class OneSlotPage : public scene::main_menu::ReplaySlotPage {
public:
    OneSlotPage(menu::MenuManager* manager, const replay::ReplayHeader* header)
        : ReplaySlotPage(manager), header_(header) {}
    void Build() override {
        const scene::main_menu::ReplayRow rows[] = {{header_, 14}};
        MenuPen pen{48, 48};
        AddReplayItems(rows, 1, &pen, {0, 48});
    }

private:
    const replay::ReplayHeader* header_;
};

class ReplaySlots : public MenuWidgets {
protected:
    std::vector<menu::MenuCanvas::Text> Paint(const replay::ReplayHeader* header) {
        manager_.PopPage();
        manager_.OpenPage<OneSlotPage>(header);
        return menu_fixtures::TopTexts(manager_);
    }
};

TEST_F(ReplaySlots, AnEmptySlotShowsItsNumberAndNoDataOnOneLineAndCannotBeChosen) {
    auto texts = Paint(nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Narrow(texts[0].text), "No.01 NO DATA");
    EXPECT_FALSE(manager_.GetTopPage()->ItemAt(0)->IsEnabled());
    // The cursor is on the row, so only its being disabled keeps command 14 from being sent.
    input_.HoldKey(kZ);
    Frames(1);
    EXPECT_TRUE(manager_.commands.empty());
}

TEST_F(ReplaySlots, ASlotWithAReplayShowsTwoLinesOfItsSummary) {
    const replay::ReplayHeader h = Header();
    auto texts = Paint(&h);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(Narrow(texts[0].text), "No.01 ACE");
    EXPECT_EQ(Narrow(texts[1].text), "\n  W-Shot");
    EXPECT_EQ(Narrow(texts[2].text), "\n24/03/09");
    EXPECT_FLOAT_EQ(texts[2].x, 48 + 400);
    EXPECT_EQ(texts[2].flags, 2u);
    EXPECT_EQ(Narrow(texts[3].text), "\n   5000000000");  // all 64 bits
    EXPECT_FLOAT_EQ(texts[3].x, 48 + 240);
    EXPECT_EQ(texts[3].flags, 2u);
    EXPECT_EQ(Narrow(texts[4].text), "        Stage3\n   Normal");
    EXPECT_TRUE(manager_.GetTopPage()->ItemAt(0)->IsEnabled());
}

// The score column holds thirteen digits: a larger score shows as the most
// it can hold, never over the shot type.
TEST_F(ReplaySlots, AScoreBeyondThirteenDigitsShowsAsTheMostTheColumnHolds) {
    const struct {
        uint64_t score;
        const char* shown;
    } cases[] = {
        {9'999'999'999'999ull, "\n9999999999999"},
        {10'000'000'000'000ull, "\n9999999999999"},
        {UINT64_MAX, "\n9999999999999"},
        {0, "\n            0"},
    };
    for (const auto& c : cases) {
        replay::ReplayHeader h = Header();
        h.score = c.score;
        auto texts = Paint(&h);
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(Narrow(texts[3].text), c.shown) << c.score;
    }
}

TEST_F(ReplaySlots, FieldsOutsideTheirTablesGiveEmptyTextsAndTheNameStopsAtSixteenUnits) {
    replay::ReplayHeader h = Header();
    h.playerType = 2;
    h.mode = -1;
    h.progressIndex = -5;
    for (char16_t& unit : h.name) unit = u'N';  // no terminator
    auto texts = Paint(&h);
    // Still five texts: a field outside its table leaves its text blank but does not drop it.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(Narrow(texts[0].text), "No.01 NNNNNNNNNNNNNNNN");
    EXPECT_EQ(Narrow(texts[1].text), "\n  ");
    EXPECT_EQ(Narrow(texts[4].text), "        \n   ");
    // Now past the upper ends: the last progress label is at 12, and mode 2 has no label either.
    h.progressIndex = 13;
    h.mode = 2;
    EXPECT_EQ(Narrow(Paint(&h)[4].text), "        \n   ");
}

// Stage n has the entries 2n and 2n + 1, so stage 1 is at 2 and 3 and stage 5 begins at 10. The
// last row is the smallest int, written as a subtraction because 2147483648 does not fit an int
// literal.
TEST(ProgressLabels, TwoPerStageAndNothingOutsideTheTable) {
    struct Case {
        int index;
        const char16_t* label;
    } cases[] = {{0, u"None"},   {1, u"How To Play"}, {2, u"Stage1"},
                 {3, u"Stage1"}, {10, u"Stage5"},     {12, u"All Clear"},
                 {13, nullptr},  {-1, nullptr},       {-2147483647 - 1, nullptr}};
    for (const Case& c : cases) {
        const char16_t* got = scene::GetProgressLabel(c.index);
        // Outside the table the result has to be a null pointer, which an empty label would not
        // satisfy.
        if (!c.label)
            EXPECT_EQ(got, nullptr) << c.index;
        else
            EXPECT_EQ(std::u16string(got ? got : u""), c.label) << c.index;
    }
}

TEST(MenuFormats, OneNumberFieldWithWidthAndFlags) {
    // The sign counts towards the width, so -5 in a field of two gets no zero, and a minus flag
    // pads on the right. A format without a number field, or with one of another kind such as %s,
    // comes back unchanged.
    struct Case {
        const char16_t* format;
        long long value;
        const char* out;
    } cases[] = {
        {u"%5d", 7, "    7"},
        {u"%3d%%", 100, "100%"},
        {u"STAGE %d", 3, "STAGE 3"},
        {u"%02d", 5, "05"},
        {u"%02d", -5, "-5"},
        {u"%-4d|", 12, "12  |"},
        {u"%d", -2147483648LL, "-2147483648"},
        {u"no field", 1, "no field"},
        {u"%s", 1, "%s"},
    };
    for (const Case& c : cases) EXPECT_EQ(Narrow(menu::FormatInt(c.format, c.value)), c.out) << c.out;
}

}  // namespace
