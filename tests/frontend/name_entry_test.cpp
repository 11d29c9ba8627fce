// The 13 x 5 name grid, the ranking name entry after a game and the replay
// name entry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/app_settings.h"
#include "app/score_data.h"
#include "engine/input/input_manager.h"
#include "game/game_context.h"
#include "game/player_context.h"
#include "scene/name_entry/name_entry_scene_task.h"
#include "scene/name_grid.h"
#include "scene/replay_save/replay_entry.h"
#include "scene/replay_save/replay_name_scene_task.h"
#include "scene/scene_manager_task.h"
#include "tests/frontend/game_flow.h"

namespace {

using scene::NameGrid;

// Bit numbers in the button word, not masks: a press of kRight is the word 1u << 3.
enum : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kShot = 12, kErase = 13, kStart = 18 };

// Rows 0 and 1 hold the capitals, 2 and 3 the small letters, and 4 the digits, underscore, space
// and End. End gives 0, as does a row or column outside the grid, so 0 alone doesn't tell the two
// apart.
TEST(NameGrid, CellsHoldTheTableRowByRowAndEndHoldsNone) {
    // clang-format off
    const struct {
        int row, column;
        char16_t expected;
    } cases[] = {
        {0, 0, u'A'},  {0, 12, u'M'},  {1, 0, u'N'},  {2, 0, u'a'},  {3, 12, u'z'}, {4, 0, u'0'},
        {4, 9, u'9'},  {4, 10, u'_'},  {4, 11, u' '}, {4, 12, 0},    {-1, 0, 0},    {0, -1, 0},
        {5, 0, 0},     {0, 13, 0},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(scene::NameEntryCharAt(c.row, c.column), c.expected) << c.row << "," << c.column;
}

// Player 0's buttons word by word, straight into the input ring.
class GridInput : public ::testing::Test {
protected:
    // The input manager has to exist before Hold asks it for the player input. Creating it for
    // each test also keeps held buttons from carrying over.
    void SetUp() override { qor::input::InputManager::Create(); }
    void TearDown() override { qor::input::InputManager::Destroy(); }
    static void Hold(uint32_t word) {
        // Button i is bound to key 100 + i and to no pad button, so bit i of the word arrives as
        // button i. For kRight, bit 3, keys[103] is 1.
        qor::input::KeyConfig config{};
        int keys[256] = {};
        for (int i = 0; i < qor::input::KeyConfig::kButtons; ++i) {
            config.keys[i] = static_cast<uint8_t>(100 + i);
            config.padButtons[i] = qor::input::KeyConfig::kNoButton;
            keys[100 + i] = (word >> i) & 1;
        }
        // One call adds one update to the input history, so a test that calls Hold once per grid
        // update counts in frames.
        qor::input::GetPlayerInput()->Update(&config, keys, qor::input::JoystickState{});
    }
    // A press of one update and a release of one.
    NameGrid::Outcome Press(NameGrid& grid, int button) {
        // The release is an update of its own, so that the next press of the same button counts as
        // new and not as held. An outcome other than kTyping is returned from whichever of the two
        // updates gave it.
        Hold(1u << button);
        const NameGrid::Outcome outcome = grid.Update(nullptr);
        Hold(0);
        const NameGrid::Outcome after = grid.Update(nullptr);
        return outcome != NameGrid::kTyping ? outcome : after;
    }
};

TEST_F(GridInput, TheCursorWrapsOnBothAxes) {
    const struct {
        const char* what;
        int button;
        int row, column;  // after one press from the top left
    } cases[] = {
        {"left from column 0", kLeft, 0, 12},
        {"right", kRight, 0, 1},
        {"up from row 0", kUp, 4, 0},
        {"down", kDown, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new grid for each case puts the cursor back on row 0, column 0.
        NameGrid grid(u"", false);
        Press(grid, c.button);
        EXPECT_EQ(grid.GetRow(), c.row);
        EXPECT_EQ(grid.GetColumn(), c.column);
    }
    NameGrid grid(u"", false);
    for (int i = 0; i < 13; ++i) Press(grid, kRight);
    EXPECT_EQ(grid.GetColumn(), 0) << "once round a row";
    for (int i = 0; i < 5; ++i) Press(grid, kDown);
    EXPECT_EQ(grid.GetRow(), 0) << "once round a column";
}

TEST_F(GridInput, AHeldDirectionMovesAgainOnceHeldFifteenFrames) {
    NameGrid grid(u"", false);
    for (int frame = 1; frame <= 20; ++frame) {
        // Hold is used directly, without the release that Press adds, since a single released
        // update would break the hold and begin a new press.
        Hold(1u << kRight);
        grid.Update(nullptr);
    }
    // Frame 1 (pressed), then frames 15 to 20 (held in each of the last 15).
    EXPECT_EQ(grid.GetColumn(), 7);
}

TEST_F(GridInput, FifteenCharactersSendTheCursorToEndUntilOneIsErased) {
    NameGrid grid(u"", false);
    // One step left from column 0 wraps to column 12 of the first row.
    Press(grid, kLeft);  // 'M'
    // The fifteenth SHOT fills the name and sends the cursor to End, but still reports kTyping.
    // Finishing takes one more press.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(Press(grid, kShot), NameGrid::kTyping) << i;
    EXPECT_EQ(grid.GetName(), std::u16string(15, u'M'));
    EXPECT_TRUE(grid.IsFull());
    EXPECT_EQ(grid.GetRow(), 4);
    EXPECT_EQ(grid.GetColumn(), 12) << "on End";
    for (int button : {kLeft, kRight, kUp, kDown}) Press(grid, button);
    EXPECT_EQ(grid.GetRow(), 4) << "a full name holds the cursor";
    EXPECT_EQ(grid.GetColumn(), 12);
    EXPECT_EQ(Press(grid, kErase), NameGrid::kTyping);
    EXPECT_EQ(grid.GetName(), std::u16string(14, u'M'));
    // The cursor stayed on End after the erase, so one step left from column 12 reaches column 11,
    // the space.
    Press(grid, kLeft);
    EXPECT_EQ(grid.GetColumn(), 11) << "free again";
    // This fifteenth character fills the name again and returns the cursor to End, which is why
    // the next SHOT finishes instead of typing another space.
    EXPECT_EQ(Press(grid, kShot), NameGrid::kTyping);
    EXPECT_EQ(grid.GetName(), std::u16string(14, u'M') + u" ") << "the space, row 4 column 11";
    EXPECT_EQ(Press(grid, kShot), NameGrid::kFinished) << "SHOT on End once full";
}

// cancelOnEmpty matters only for an erase with nothing left: true gives kCancelled, false stays at
// kTyping. START finishes with an empty name even when it is true.
TEST_F(GridInput, StartFinishesAtOnceAndEraseOnAnEmptyNameCancelsOnlyTheReplayEntry) {
    const struct {
        const char* what;
        const char16_t* name;
        bool cancelOnEmpty;
        int button;
        NameGrid::Outcome outcome;
        const char16_t* after;
    } cases[] = {
        {"START with a name", u"ACE", false, kStart, NameGrid::kFinished, u"ACE"},
        {"START with none", u"", true, kStart, NameGrid::kFinished, u""},
        {"SHOT on End", u"", false, -1, NameGrid::kFinished, u""},
        {"erase takes the last character", u"ACE", true, kErase, NameGrid::kTyping, u"AC"},
        {"erase on nothing in the ranking entry", u"", false, kErase, NameGrid::kTyping, u""},
        {"erase on nothing in the replay entry", u"", true, kErase, NameGrid::kCancelled, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NameGrid grid(c.name, c.cancelOnEmpty);
        NameGrid::Outcome outcome;
        // A button of -1 marks the case that needs steering first: up wraps from row 0 to row 4,
        // then left wraps from column 0 to column 12.
        if (c.button < 0) {
            Press(grid, kUp);
            Press(grid, kLeft);  // row 4, column 12
            outcome = Press(grid, kShot);
        } else {
            outcome = Press(grid, c.button);
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(grid.GetName(), c.after);
    }
}

TEST(NameGridLayout, DrawsEveryCellWithEndAndLightsTheCursor) {
    NameGrid grid(u"", false);
    const auto cells = grid.Layout();
    // 13 columns by 5 rows, laid out row by row, so End is cell 4 * 13 + 12 = 64.
    ASSERT_EQ(cells.size(), 65u);
    EXPECT_EQ(cells[0].text, u"A");
    EXPECT_EQ(cells[0].x, 84.0f);
    EXPECT_EQ(cells[0].y, 260.0f);
    EXPECT_EQ(cells[0].color, 0xFFFFFFFFu) << "the cursor cell";
    EXPECT_EQ(cells[1].color, 0x80FFFFFFu);
    EXPECT_EQ(cells[64].text, u"End");
    // Cells are 24 apart on both axes, which puts End at 84 + 288 = 372 and 260 + 96 = 356.
    EXPECT_EQ(cells[64].x, 84.0f + 24 * 12);
    EXPECT_EQ(cells[64].y, 260.0f + 24 * 4);
}

// Slots count from 0 but print from 1, and years keep their last two digits, so 2100 prints as 00.
// Short scores are padded on the left, while longer ones keep all their digits. Progress 2 reads
// Stage1, 12 reads All Clear, and 13 leaves the text blank.
TEST(ReplayEntry, PrintsTheWholeScoreTheDateAndTheProgress) {
    using scene::replay_save::LayoutReplayEntry;
    // clang-format off
    const struct {
        const char* what;
        int slot;
        uint64_t score;
        int progress;
        scene::replay_save::EntryDate date;
        const char16_t* first;
        const char16_t* dateText;
        const char16_t* scoreText;
        const char16_t* progressText;
    } cases[] = {
        {"a small score, padded", 0, 5, 2, {2024, 3, 9}, u"No.01 ACE", u"24/03/09", u"\n         5", u"\n  Stage1"},
        {"a score past 32 bits", 9, 123'456'789'012'345ull, 12, {1999, 12, 31}, u"No.10 ACE", u"99/12/31",
         u"\n123456789012345", u"\n  All Clear"},
        {"the largest score", 4, UINT64_MAX, 13, {2100, 1, 1}, u"No.05 ACE", u"00/01/01", u"\n18446744073709551615",
         u"\n  "},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto entry = LayoutReplayEntry(c.slot, u"ACE", c.score, c.progress, 1.0f, c.date, 0, 104);
        ASSERT_EQ(entry.texts.size(), 5u);
        EXPECT_EQ(entry.color, 0xFFFFFFFFu);
        EXPECT_EQ(entry.texts[0].text, c.first);
        EXPECT_EQ(entry.texts[1].text, u"\n  Score");
        EXPECT_EQ(entry.texts[2].text, c.dateText);
        EXPECT_EQ(entry.texts[2].x, 400.0f);
        EXPECT_EQ(entry.texts[3].text, c.scoreText);
        EXPECT_EQ(entry.texts[3].x, 240.0f);
        EXPECT_EQ(entry.texts[4].text, c.progressText);
        // The texts share one y. Those for the second line get there through their leading line
        // break, not through a different position.
        for (const auto& t : entry.texts) EXPECT_EQ(t.y, 104.0f);
    }
}

// ---------------------------------------------------------------- the screens

class NameEntry : public frontend_fixtures::GameFlow {
protected:
    // Set in the constructor because GameFlow::SetUp runs after it and must already find the flag.
    NameEntry() { withSaves_ = true; }
    void SetUp() override {
        GameFlow::SetUp();
        // The lambda reads held_ whenever input is asked for, so changing held_ before a Step is
        // enough to press or release.
        input_ = [this](int) { return held_; };
    }
    // One frame held and one released. Without the second, pressing the same button twice in a row
    // would look like a single hold.
    void Press(int button) {
        held_ = 1u << button;
        Step();
        held_ = 0;
        Step();
    }
    // Steers the cursor to each character and takes it.
    void Type(const std::u16string& text, const std::function<const NameGrid&()>& grid) {
        for (char16_t ch : text) {
            int row = 0, column = 0;
            // Searches the table row by row: 'c' is found at row 2, column 2. The row check ends
            // the search for a character the grid lacks, which would otherwise run on for ever, as
            // cells past the table give 0.
            while (scene::NameEntryCharAt(row, column) != ch) {
                if (++column == scene::kNameGridColumns) column = 0, ++row;
                ASSERT_LT(row, scene::kNameGridRows);
            }
            // Steers right and down only and relies on the wrap to reach cells behind the cursor.
            // The limits of 30 and 10 exceed a full round of 13 columns or 5 rows, so a cursor
            // that doesn't move ends the loop instead of hanging the test.
            for (int i = 0; i < 30 && grid().GetColumn() != column; ++i) Press(kRight);
            for (int i = 0; i < 10 && grid().GetRow() != row; ++i) Press(kDown);
            Press(kShot);
        }
    }
    void SetUserName(const char16_t* name) {
        // The copy leaves out the terminator, so the zeros written first are what end the name and
        // clear a longer one before it. The name has to be shorter than the array.
        std::memset(app_.GetSettings()->userName, 0, sizeof app_.GetSettings()->userName);
        std::memcpy(app_.GetSettings()->userName, name, std::char_traits<char16_t>::length(name) * 2);
    }

    uint32_t held_ = 0;
};

TEST_F(NameEntry, ARankingScoreTakesItsNameFromTheGridIntoTheTableAndTheSettings) {
    ASSERT_TRUE(app_.GetScoreData() && app_.GetSettings());
    SetUserName(u"PILOT");
    AddAllStages();
    StartGame(game::GameContext::kNormalPlay, 1);
    ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
    // The score is written straight into the player, and has to be there before the game is lost,
    // since the rank is taken from it.
    Game()->GetGameContext()->player->score = 35'000;  // between the default rows 2 and 3
    ASSERT_GE(LoseTheGameAtTheContinue(), 0);

    auto* entry = manager_->GetNameEntryScene();
    ASSERT_GE(RunUntil([&] { return stack_.Top() == entry; }, 5), 0);
    EXPECT_TRUE(entry->IsPrepared());
    // Positions count from 0, so 2 is the row shown as 3rd.
    EXPECT_EQ(entry->GetRankPosition(), 2);
    auto task = entry->GetTask();
    const auto row = task->LayoutEntry();
    ASSERT_TRUE(row.rank);
    EXPECT_EQ(row.rank->text, u"3rd");
    EXPECT_EQ(row.name.text, u"PILOT") << "USER NAME to start with";
    EXPECT_EQ(row.score.text, u"35000");
    EXPECT_EQ(row.panel.y, 104.0f);

    // RunUntil returns the number of frames it took, or a negative number if the condition never
    // came. The bound of 60 therefore also proves that typing doesn't start early.
    ASSERT_GE(RunUntil([&] { return task->GetTaskState().current == 1; }), 60) << "typing after the fade-in";
    // Five erases empty PILOT. The sixth, below, finds nothing and must not cancel, unlike in the
    // replay entry.
    for (int i = 0; i < 5; ++i) Press(kErase);
    EXPECT_EQ(task->GetName(), u"");
    Press(kErase);
    EXPECT_EQ(task->GetTaskState().current, 1) << "an empty ranking name stays";
    // Takes characters from all five rows of the grid, among them the space and the underscore,
    // and fills the name to its limit of 15.
    const std::u16string typed = u"Ace of 1999 _ZZ";
    ASSERT_EQ(typed.size(), 15u);
    Type(typed, [&]() -> const NameGrid& { return task->GetGrid(); });
    EXPECT_EQ(task->GetName(), typed);
    EXPECT_EQ(task->LayoutEntry().name.text, typed) << "the row shows the name as it is typed";
    Press(kStart);
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(entry); }, 100), 50) << "fades out";
    EXPECT_FALSE(entry->IsPrepared());
    // The name outlives the scene's prepared state, so it can still be read once the scene has
    // left the stack.
    EXPECT_EQ(entry->GetEnteredName(), typed);

    ASSERT_GE(LeaveTheReplaySave(), 0);
    // The table and the settings are checked after the replay save has closed and the game scene
    // has gone.
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 20), 0);
    EXPECT_EQ(std::u16string(app_.GetSettings()->userName), typed) << "USER NAME keeps all 15";
    const ScoreEntry* stored = app_.GetScoreData()->GetEntry(0, 2);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->score, 35'000);
    // The table drops the fifteenth character, so the row reads "Ace of 1999 _Z" while the
    // settings keep both Zs.
    EXPECT_EQ(std::u16string(stored->name), typed.substr(0, 14)) << "a ranking row keeps 14";
    EXPECT_EQ(app_.GetScoreData()->GetEntry(0, 3)->score, 30'000) << "the old third row moved down";
}

TEST_F(NameEntry, StartTakesAnEmptyNameAtOnce) {
    SetUserName(u"");
    AddAllStages();
    StartGame(game::GameContext::kNormalPlay, 1);
    ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
    // Larger than 32 bits can hold and above the default rows, so it must land in row 0 with all
    // its digits.
    Game()->GetGameContext()->player->score = 99'999'999'999ull;
    ASSERT_GE(LoseTheGameAtTheContinue(), 0);
    auto* entry = manager_->GetNameEntryScene();
    // The task may not exist yet on the first frames, so it is checked before its state. State 1
    // is typing.
    ASSERT_GE(RunUntil([&] { return entry->GetTask() && entry->GetTask()->GetTaskState().current == 1; }), 0);
    Press(kStart);
    ASSERT_GE(LeaveTheReplaySave(), 0);
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 100), 0);
    EXPECT_EQ(app_.GetScoreData()->GetEntry(0, 0)->score, 99'999'999'999ll);
    EXPECT_EQ(app_.GetScoreData()->GetEntry(0, 0)->name[0], 0);
}

TEST_F(NameEntry, TheReplayNameTypesFromItsFirstUpdateAndCancelsOnEraseWithNothingLeft) {
    auto* scene = manager_->GetReplayNameScene();
    game::GameContext* context = Game()->GetGameContext();
    // No game is played here, so the values that the row prints are filled in by hand: progress 6
    // reads Stage3, and the year 2031 prints as 31.
    context->player->score = 123'456'789'012ull;
    context->progressIndex = 6;
    context->endDate = {2031, 7, 4, 0, 0, 0, 0};
    const struct {
        const char* what;
        int erases;
        const char16_t* typed;
        bool cancelled;
        const char16_t* name;
    } cases[] = {
        {"a name typed on the default", 0, u"X", false, u"AX"},
        {"the default erased, then erase once more", 2, u"", true, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the push and is repeated for each case, because the scene is no longer
        // prepared once it has closed. Slot 2 prints as No.03.
        scene::replay_save::PrepareReplayName(u"A", 2, scene, context);
        stack_.Push(scene);
        auto task = scene->GetTask();
        const auto shown = task->LayoutEntry();
        EXPECT_EQ(shown.texts[0].text, u"No.03 A");
        EXPECT_EQ(shown.texts[2].text, u"31/07/04");
        EXPECT_EQ(shown.texts[3].text, u"\n123456789012");
        EXPECT_EQ(shown.texts[4].text, u"\n  Stage3");
        // In the second case the first erase removes the default "A" and the second finds the name
        // empty and cancels, so that case presses no START.
        for (int i = 0; i < c.erases; ++i) Press(kErase);
        Type(c.typed, [&]() -> const NameGrid& { return task->GetGrid(); });
        if (!c.cancelled) Press(kStart);
        // Three frames are allowed, against the 50 or more that the ranking entry takes to fade
        // out.
        ASSERT_GE(RunUntil([&] { return !stack_.Contains(scene); }, 3), 0) << "no fade";
        EXPECT_EQ(scene->IsCancelled(), c.cancelled);
        EXPECT_EQ(scene->GetEnteredName(), c.name);
        EXPECT_FALSE(scene->IsPrepared());
    }
}

}  // namespace
