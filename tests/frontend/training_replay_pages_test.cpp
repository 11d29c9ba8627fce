// The training and replay pages of the main menu, and the games they start.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_context.h"
#include "menu/combo_menu_item.h"
#include "menu/spin_menu_item.h"
#include "replay/replay_format.h"
#include "scene/main_menu/replay_menu_item.h"
#include "scene/main_menu/replay_page.h"
#include "scene/main_menu/training_page.h"
#include "scene/play/game_scene_task.h"
#include "tests/fixtures/replay_fixture.h"
#include "tests/frontend/main_menu_fixture.h"
#include "tests/frontend/menu_fixture.h"
#include "tools/file_bytes.h"

namespace {

namespace key = platform::input::key;
using main_menu_fixtures::MainMenuTask;
using scene::main_menu::TrainingMenuPage;

class TrainingPage : public main_menu_fixtures::MainMenuRun {
protected:
    void Open(fixtures::FrontEndRun::Options options = {}) {
        Start(std::move(options));
        Choose(1);
        ASSERT_EQ(Title(), u"TRAINING MENU");
    }
    // Each row's value column, top to bottom.
    std::vector<std::string> Shown() {
        // Rows sit 24 apart, so the values are looked up at y 36, 60 and so on to 180. Rows 7 and
        // 8, which start the game and leave the page, are not read. A row without a value gives an
        // empty string, so the list keeps its seven entries.
        std::vector<std::string> out;
        for (int row = 0; row < 7; ++row) {
            auto values = ValuesAt(48 + 24 * row - 12);
            out.push_back(values.empty() ? "" : menu_fixtures::Narrow(values[0]));
        }
        return out;
    }
    // Moves with Down alone until the cursor arrives, so the tests visit rows from top to bottom.
    // A row the cursor cannot reach would keep this looping.
    void Row(int row) {
        while (Page()->GetCursor() != row) Tap(key::kDown);
    }
    void Right(int times) {
        for (int i = 0; i < times; ++i) Tap(key::kRight);
    }
    scene::play::GameSceneTask* Game() { return run_->Scenes()->GetGameScene(); }
};

TEST_F(TrainingPage, TheFirstVisitShowsNormalStageOneAndModeZerosStock) {
    Open({.modeDefault = {{"GPARAM_LIFE_COUNT", "4"}, {"GPARAM_BOMB_COUNT", "2"}},
          .modeRanker = {{"GPARAM_LIFE_COUNT", "7"}}});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"NORMAL", "STAGE 1", "S-SHOT", "MANUAL", "    4", "    2", "    0"}));
    // Nothing has been confirmed yet: opening the page for the first time is enough to put the
    // stage and mode 0's stock into the settings. Mode 1's 7 lives must not show up.
    const AppSettings& s = run_->Settings();
    EXPECT_EQ(s.trainingStartStage, 1);
    EXPECT_EQ(s.trainingLives, 4);
    EXPECT_EQ(s.trainingBombStock, 2);
}

TEST_F(TrainingPage, StartStoresTheChoicesAndStartsTheTrainingGameInfinityIs32767) {
    Open();
    Tap(key::kRight);  // RANKER
    Row(1);
    Right(2);  // STAGE 3
    Row(2);
    Right(1);  // W-SHOT
    Row(3);
    Right(1);  // AUTO
    Row(5);
    // The list stops at its last choice instead of wrapping, so any overshoot lands on INFINITY.
    Right(20);  // past the most bombs: INFINITY
    Row(6);
    Right(12);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"RANKER", "STAGE 3", "W-SHOT", "AUTO", "    3", "INFINITY", "   12"}));
    Row(7);
    Tap(key::kZ);
    const AppSettings& s = run_->Settings();
    EXPECT_EQ(s.trainingMode, 1);
    EXPECT_EQ(s.trainingStartStage, 3);
    EXPECT_EQ(s.trainingPlayerType, 1);
    EXPECT_EQ(s.trainingBombMode, 1);
    EXPECT_EQ(s.trainingLives, 3);
    EXPECT_EQ(s.trainingBombStock, TrainingMenuPage::kInfinity);
    EXPECT_EQ(s.trainingCounter, 12);
    // The game scene is not stacked in the frame of the key press, so the test allows up to 200
    // frames for the change.
    ASSERT_TRUE(run_->RunUntil([&] { return run_->Stack()->Contains(Game()); }, 200));
    const game::GameContext* g = Game()->GetGameContext();
    EXPECT_EQ(g->playKind, game::GameContext::kTraining);
    EXPECT_EQ(g->mode, 1);
    EXPECT_EQ(g->playerType, 1);
    EXPECT_TRUE(g->autoBomb);
    EXPECT_EQ(g->currentStage, 3);
    // To the game INFINITY is an ordinary stock of 0x7fff bombs, the number the settings hold as
    // kInfinity.
    EXPECT_EQ(g->player->bombs, 0x7fff);
    EXPECT_EQ(g->player->lives, 3);
}

TEST_F(TrainingPage, ExitKeepsNothingOfWhatWasChanged) {
    Open();
    Tap(key::kRight);
    Row(4);
    Right(5);
    Row(8);
    Tap(key::kZ);
    EXPECT_EQ(Title(), u"MAIN MENU");
    EXPECT_EQ(run_->Settings().trainingMode, 0);
    EXPECT_EQ(run_->Settings().trainingLives, 3);
    Choose(0);
    // The second visit builds its rows from the settings again, so the RANKER chosen before
    // leaving is gone.
    EXPECT_EQ(Shown()[0], "NORMAL");
}

TEST_F(TrainingPage, StoredValuesTheListsNoLongerHoldShowTheFirstChoice) {
    // Open() would go straight on to the page, but the odd values have to be in the settings
    // before the menu is opened, so the run is built by hand.
    run_ = std::make_unique<fixtures::FrontEndRun>(fixtures::FrontEndRun::Options{});
    AppSettings& s = run_->Settings();
    s.trainingStartStage = 9;
    s.trainingLives = 6;  // most lives is 5
    s.trainingBombStock = -1;
    s.trainingMode = 4;
    ASSERT_TRUE(run_->OpenMainMenu());
    ASSERT_TRUE(WaitForMenu());
    Choose(1);
    // A value missing from its list falls back to the first choice and not to the nearest: 6 lives
    // show as 1, not as 5.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"NORMAL", "STAGE 1", "S-SHOT", "MANUAL", "    1", "    0", "    0"}));
    EXPECT_EQ(s.trainingLives, 6);  // shown, not stored
}

// A life limit of 0 leaves only INFINITY; a last stage outside 1 to 5 is
// not taken, so the stages of the built-in limit stay.
TEST_F(TrainingPage, ALifeListEmptiedByItsLimitOffersOnlyInfinityAndAStageLimitOutsideTheRangeIsNotTaken) {
    Open({.modeDefault = {{"GPARAM_LAST_STAGE", "0"}, {"GPARAM_MAX_LIFE_COUNT", "0"}},
          .modeRanker = {{"GPARAM_LAST_STAGE", "-3"}, {"GPARAM_MAX_LIFE_COUNT", "0"}}});
    EXPECT_EQ(Shown()[1], "STAGE 1");
    EXPECT_EQ(Shown()[4], "INFINITY");  // the only life choice left
    Row(1);
    Right(3);
    EXPECT_EQ(Shown()[1], "STAGE 4");
    // From STAGE 4 three more presses would lead to 7; the list holds at 5.
    Right(3);
    EXPECT_EQ(Shown()[1], "STAGE 5") << "five stages, the built-in last stage";
    Row(7);
    Tap(key::kZ);
    EXPECT_EQ(run_->Settings().trainingStartStage, 5);
    EXPECT_EQ(run_->Settings().trainingLives, TrainingMenuPage::kInfinity);
}

// ---------------------------------------------------------------- replays

std::vector<uint8_t> Replay(fixtures::ReplayHeaderFields header, std::vector<int> stages) {
    // Builds the header chunk, one stage chunk per entry in the order given, and the end chunk.
    // Player type and mode are copied from the header into the stage records so that the two
    // agree; an empty list gives a replay with no stage at all.
    std::vector<uint8_t> bytes = fixtures::ReplayChunk("REP ", fixtures::ReplayHeaderBytes(header));
    for (int stage : stages) {
        auto chunk = fixtures::ReplayChunk(
            "REPS", fixtures::ReplayStagePayload(
                        {.playerType = header.playerType, .mode = header.mode, .stage = stage, .input = {1, 2, 3}}));
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    auto end = fixtures::ReplayEndChunk();
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
}

std::string Slot(int file) {
    char name[40];
    std::snprintf(name, sizeof name, "save/replay151/krv_%04d.rep", file);
    return name;
}

class ReplayPage : public TrainingPage {
protected:
    void OpenWith(std::vector<std::pair<std::string, std::vector<uint8_t>>> files) {
        Start({.files = std::move(files)});
        Choose(2);
        ASSERT_EQ(Title(), u"REPLAY MENU");
    }
    std::vector<bool> Enabled() {
        std::vector<bool> out;
        for (int i = 0; i < 10; ++i) out.push_back(Page()->ItemAt(i)->IsEnabled());
        return out;
    }
};

// A slot is offered only for a replay the game can start; every other file
// shows as an empty slot.
TEST_F(ReplayPage, OnlyReplaysTheGameCanStartFillTheirSlots) {
    auto foreign = Replay({}, {1});
    // Past the chunk's 8 leading bytes, the third character of the version text is changed.
    foreign[8 + 2] = '0';  // "150 "
    auto cut = Replay({.progressIndex = 4, .score = 192420}, {2});
    cut.resize(cut.size() - 16 - 40);  // inside the stage chunk
    auto disagreeing = Replay({}, {1});
    // 112 passes the header chunk, 8 the start of the stage chunk, and 12 reaches the mode in its
    // payload. The header keeps its own mode, so the two contradict each other.
    disagreeing[112 + 8 + 12] = 1;  // the stage record says RANKER
    // Only slots 1 and 3 hold replays that can start. The others are cut short, of another
    // version, seven stray bytes, without a stage, with a mode, player type or stage out of range,
    // or at odds with themselves. Slot 11 is good but lies past the ten rows.
    OpenWith({{Slot(1), Replay({.score = 1234}, {1})},
              {Slot(2), cut},
              {Slot(3), Replay({.playerType = 1, .mode = 1, .progressIndex = 7}, {1})},
              {Slot(4), foreign},
              {Slot(5), {1, 2, 3, 4, 5, 6, 7}},
              {Slot(6), Replay({}, {})},
              {Slot(7), Replay({.mode = 2}, {1})},
              {Slot(8), Replay({.playerType = -1}, {1})},
              {Slot(9), disagreeing},
              {Slot(10), Replay({}, {6})},
              {Slot(11), Replay({}, {1})}});
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, true, false, false, false, false, false, false, false}));
    auto texts = Texts();
    EXPECT_EQ(menu_fixtures::Narrow(texts[1].text), "No.01 ");
    int noData = 0;
    for (const auto& t : texts) noData += t.text.find(u"NO DATA") != std::u16string::npos;
    // Ten rows less the two filled ones.
    EXPECT_EQ(noData, 8);
    // A file past the size any replay has is not read at all.
    ASSERT_TRUE(tools::WriteFileBytes(run_->Root() + "/" + Slot(6), Replay({}, {1})));
    // The file begins with a replay that could start, unlike the one slot 6 held before, and is
    // then stretched to one byte over the limit. Rebuild has to follow, as it makes the page look
    // at the files again.
    std::filesystem::resize_file(run_->Root() + "/" + Slot(6), replay::kMaxReplayFileSize + 1);
    Page()->Rebuild();
    EXPECT_FALSE(Page()->ItemAt(5)->IsEnabled());
    // Empty slots take the cursor but play nothing.
    Tap(key::kDown);
    // The cursor is now on the second row, whose replay was cut short.
    Tap(key::kZ);
    run_->Frames(5);
    EXPECT_EQ(State(), MainMenuTask::kShowing);
}

TEST_F(ReplayPage, AChosenReplayPlaysFromItsFirstRecordedStage) {
    // The stages are written as 3, then 2, and the game below starts at 2: the lowest recorded
    // stage counts, not the one that comes first in the file.
    OpenWith({{Slot(2), Replay({.playerType = 1, .mode = 1, .autoBomb = 1}, {3, 2})}});
    Choose(1);
    ASSERT_TRUE(run_->RunUntil([&] { return run_->Stack()->Contains(Game()); }, 200));
    const game::GameContext* g = Game()->GetGameContext();
    EXPECT_EQ(g->playKind, game::GameContext::kReplayPlayback);
    EXPECT_EQ(g->currentStage, 2);
    EXPECT_EQ(g->mode, 1);
    EXPECT_EQ(g->playerType, 1);
    EXPECT_TRUE(g->autoBomb);
    // Compares the pointers: the scene and its context share one replay object, not two equal
    // copies.
    EXPECT_EQ(Game()->GetReplay().get(), g->replayData.get());
}

// A replay the game cannot start is not offered: Z on its row leaves the
// menu as it was.
TEST_F(ReplayPage, AReplayTheGameCannotStartLeavesTheMenuAsItWas) {
    OpenWith({{Slot(1), Replay({.mode = 7}, {1})}});
    ASSERT_FALSE(Page()->ItemAt(0)->IsEnabled());
    Tap(key::kZ);
    // Gives a wrongly accepted press a few frames to take effect before the state is checked.
    run_->Frames(10);
    EXPECT_EQ(State(), MainMenuTask::kShowing);
    EXPECT_FALSE(run_->Stack()->Contains(Game()));
    EXPECT_EQ(Title(), u"REPLAY MENU");
    EXPECT_EQ(Page()->GetCursor(), 0);
    EXPECT_TRUE(Task()->GetMusic());
}

}  // namespace
