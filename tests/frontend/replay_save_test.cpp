// The replay save list after a savable game: choosing a slot, naming the
// replay, what lands in the file and in USER NAME, a save that cannot be
// written, and leaving the list.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "app/app_settings.h"
#include "game/game_context.h"
#include "menu/menu_canvas.h"
#include "menu/menu_item.h"
#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "scene/main_menu/replay_menu_item.h"
#include "scene/play/game_scene_task.h"
#include "scene/replay_save/replay_name_scene_task.h"
#include "scene/replay_save/replay_save_scene_task.h"
#include "scene/scene_manager_task.h"
#include "tests/fixtures/fifo_fixture.h"
#include "tests/frontend/game_flow.h"
#include "tests/frontend/sound_log.h"
#include "tools/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using scene::main_menu::HeaderName;
using scene::main_menu::ReplayMenuItem;
using scene::replay_save::ReplaySaveSceneTask;
using scene::replay_save::ReplaySaveTask;

// Bit numbers in the input word, not masks; Press and the exit test shift 1 by them.
enum : int { kUp = 0, kDown = 1, kShot = 12, kErase = 13, kStart = 18 };

// Runs the game to its end, then works the save list and the name grid by button presses alone.
// The input function reads `held_` on each call, so a test changes the buttons by setting that
// field between steps.
class ReplaySave : public frontend_fixtures::GameFlow {
protected:
    // Set in the constructor so that it is already in place when SetUp runs the base class's
    // SetUp.
    ReplaySave() { withSaves_ = true; }
    void SetUp() override {
        GameFlow::SetUp();
        input_ = [this](int) { return held_; };
        AddAllStages();
    }
    // One step with the button down and one with it up, so that several calls in a row count as
    // separate presses and not as one button held.
    void Press(int button) {
        held_ = 1u << button;
        Step();
        held_ = 0;
        Step();
    }
    // The whole field is cleared first, or a shorter name would keep the tail of a longer one. The
    // copy is not bounded by the field, so `name` has to fit it; each character takes two bytes.
    void SetUserName(const std::u16string& name) {
        std::memset(app_.GetSettings()->userName, 0, sizeof app_.GetSettings()->userName);
        std::memcpy(app_.GetSettings()->userName, name.data(), name.size() * 2);
    }
    // Reads at most 16 characters and cuts at the first zero, so that the padding does not spoil a
    // comparison: PILOT comes back five characters long.
    std::u16string UserName() const { return std::u16string(app_.GetSettings()->userName, 0, 16).c_str(); }
    ReplaySaveSceneTask* Scene() { return manager_->GetReplaySaveScene(); }
    scene::replay_save::ReplayNameSceneTask* Naming() { return manager_->GetReplayNameScene(); }

    // A normal game lost in stage 1 under USER NAME `name`: the list takes input.
    void LoseAGame(const std::u16string& name) {
        // The name must be set before the game is lost, because the name grid starts from the one
        // in force when the list opens.
        SetUserName(name);
        StartGame(game::GameContext::kNormalPlay, 1);
        ASSERT_GE(RunUntil([&] { return Stage() != nullptr; }), 0);
        ASSERT_GE(LoseTheGameAtTheContinue(), 0);
        ASSERT_GE(RunUntil(
                      [&] {
                          auto task = Scene()->GetTask();
                          return task && task->GetTaskState().current == ReplaySaveTask::kShowing;
                      },
                      200),
                  60)
            << "the list fades in";
        EXPECT_TRUE(Scene()->IsPrepared());
    }
    // The cursor from slot `from` to `slot`, SHOT: the name grid opens.
    void ChooseSlot(int slot, int from = 0) {
        // `from` is where the cursor stands now; it is not read back from the list, so the caller
        // has to keep track. ChooseSlot(5, 3) presses DOWN twice. The loop moves downwards only.
        for (int i = from; i < slot; ++i) Press(kDown);
        Press(kShot);
        ASSERT_GE(RunUntil([&] { return stack_.Top() == Naming(); }, 3), 0);
    }
    // `appended` SHOTs on the grid's first cell ('A'), then START.
    void NameIt(int appended) {
        // With 0 the grid's starting name is taken as it stands. The wait allows three steps, so a
        // fade between the grid and the list would fail it.
        for (int i = 0; i < appended; ++i) Press(kShot);
        Press(kStart);
        ASSERT_GE(RunUntil([&] { return stack_.Top() == Scene(); }, 3), 0) << "no fade";
    }
    // Null has several causes: no task or page yet, a row that is not a replay row, or a row
    // without a header. A test that expects null therefore learns only that no replay is listed
    // there.
    const replay::ReplayHeader* ListedHeader(int slot) {
        auto task = Scene()->GetTask();
        auto* page = task && task->GetManager() ? task->GetManager()->GetTopPage() : nullptr;
        auto* item = page ? dynamic_cast<ReplayMenuItem*>(page->ItemAt(slot).get()) : nullptr;
        return item ? item->GetHeader() : nullptr;
    }
    static std::string Bytes(int slot) {
        std::string bytes;
        tools::ReadFileText(replay::ReplaySlotPath(slot), &bytes);
        return bytes;
    }

    uint32_t held_ = 0;
};

TEST_F(ReplaySave, NamedSavesLandInTheirSlotsEachStartingFromTheDefaultName) {
    // Written before the list is opened, as the list reads the slots when it is built.
    ASSERT_TRUE(tools::WriteFileBytes(replay::ReplaySlotPath(3), "old replay", 10));
    LoseAGame(u"PILOT");
    EXPECT_EQ(ListedHeader(3), nullptr) << "a file that is no replay shows as empty";

    ChooseSlot(3);
    EXPECT_EQ(Naming()->GetTask()->GetName(), u"PILOT");
    NameIt(2);
    // Two SHOTs on the first cell append AA to the starting name, and the result becomes USER NAME
    // as well as the name in the file.
    EXPECT_EQ(UserName(), u"PILOTAA");
    auto first = replay::ReadReplaySlot(3);
    ASSERT_TRUE(first && first->GetHeader()) << "the filled slot is overwritten";
    EXPECT_EQ(HeaderName(*first->GetHeader()), u"PILOTAA");
    ASSERT_TRUE(ListedHeader(3)) << "the list is read again";
    EXPECT_EQ(HeaderName(*ListedHeader(3)), u"PILOTAA");

    ChooseSlot(5, 3);
    EXPECT_EQ(Naming()->GetTask()->GetName(), u"PILOT") << "the pusher's name, not the one typed last";
    NameIt(1);
    auto second = replay::ReadReplaySlot(5);
    ASSERT_TRUE(second && second->GetHeader());
    EXPECT_EQ(HeaderName(*second->GetHeader()), u"PILOTA");
    // The names differ in length, PILOTAA and PILOTA, but the file sizes must not: the name takes
    // the same room whatever its length.
    EXPECT_EQ(Bytes(3).size(), Bytes(5).size()) << "the same recording twice";
    ASSERT_GE(LeaveTheReplaySave(), 0);
}

TEST_F(ReplaySave, AFifteenCharacterNameIsKeptWholeInUserNameAndTheHeader) {
    const std::u16string fourteen = u"ABCDEFGHIJKLMN";
    LoseAGame(fourteen);
    ChooseSlot(0);
    // Fourteen characters and one more from the grid make fifteen, one less than the 16 that
    // UserName() reads.
    NameIt(1);
    const std::u16string fifteen = fourteen + u"A";
    EXPECT_EQ(UserName(), fifteen);
    auto saved = replay::ReadReplaySlot(0);
    ASSERT_TRUE(saved && saved->GetHeader());
    EXPECT_EQ(HeaderName(*saved->GetHeader()), fifteen);
    ASSERT_GE(LeaveTheReplaySave(), 0);
    // The recorded game's scene has to be off the stack before the same scene is pushed again for
    // the playback.
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 20), 0);

    // And it plays back.
    ASSERT_TRUE(scene::play::StartReplay(Game()->GetGameContext(), game::GameContext::kReplayPlayback,
                                         saved->GetFirstStage(), saved));
    stack_.Push(Game());
    ASSERT_GE(RunUntil([&] { return Stage() && Stage()->GetStageContext()->running; }), 0);
}

TEST_F(ReplaySave, CancellingTheNameWritesNothingAndKeepsUserName) {
    LoseAGame(u"AB");
    ChooseSlot(1);
    // The first two presses remove B and A. Only the third, with nothing left to erase, means
    // cancel.
    Press(kErase);
    Press(kErase);
    Press(kErase);  // on the empty name: cancel
    ASSERT_GE(RunUntil([&] { return stack_.Top() == Scene(); }, 3), 0);
    EXPECT_FALSE(fs::exists(replay::ReplaySlotPath(1)));
    EXPECT_EQ(UserName(), u"AB");
    EXPECT_EQ(Scene()->GetState(), ReplaySaveSceneTask::kList);
}

// A disk that fills while the save is written: the file size limit stops
// the write for every user, root included.
class FullDisk {
public:
    // Lowers only the soft limit. The hard limit stays, so the destructor can raise the soft one
    // again without special rights. Both the limit and the signal setting hold for the whole
    // process, so an object of this class should live only as long as the write it is meant to
    // stop.
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the test
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit saved_{};
};

TEST_F(ReplaySave, AFailedSaveSaysSoOnItsRowAndTheListStaysTrueToTheSlot) {
    // Registered before the list opens, so the plays can be compared before and after each failed
    // save.
    auto cancel = frontend_fixtures::CountingEffect::Register(app_.GetSoundManager(), 2);
    ASSERT_TRUE(cancel);
    LoseAGame(u"ACE");
    // Tells apart a row that shows its slot, a plain row with a caption of its own, which is how a
    // failure is reported, and no row at all.
    auto row = [&](int slot) -> std::u16string {
        auto task = Scene()->GetTask();
        auto* page = task && task->GetManager() ? task->GetManager()->GetTopPage() : nullptr;
        auto item = page ? page->ItemAt(slot) : nullptr;
        if (dynamic_cast<ReplayMenuItem*>(item.get())) return u"<the slot's text>";
        auto* plain = dynamic_cast<menu::MenuItem*>(item.get());
        return plain ? plain->GetCaption() : u"<none>";
    };
    struct Case {
        const char* what;
        int slot;
        bool filledFirst;
    } cases[] = {{"an empty slot", 0, false}, {"a slot with a replay", 1, true}};
    // Follows the list's cursor across the cases, since ChooseSlot has to be told where it starts.
    int cursor = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saves a replay named ACE while writing still works, so that the failing save has a file
        // to endanger.
        if (c.filledFirst) {
            ChooseSlot(c.slot, cursor);
            NameIt(0);
            cursor = c.slot;
        }
        const std::string before = Bytes(c.slot);
        const int cancels = cancel->plays;
        ChooseSlot(c.slot, cursor);
        // The letters are entered before the limit is set. Only START, which writes the file, and
        // the return to the list run under it.
        for (int i = 0; i < 2; ++i) Press(kShot);
        {
            FullDisk full;
            Press(kStart);
            ASSERT_GE(RunUntil([&] { return stack_.Top() == Scene(); }, 3), 0);
        }
        EXPECT_EQ(Bytes(c.slot), before) << "the old file stays whole";
        // Rows are numbered from 1: slot 0 reads No.01.
        EXPECT_EQ(row(c.slot), menu::FormatInt(u"No.%02d ", c.slot + 1) + u"COULD NOT BE SAVED");
        EXPECT_EQ(cancel->plays, cancels + 1);
        EXPECT_EQ(UserName(), u"ACEAA") << "the name is taken all the same";
        EXPECT_EQ(Scene()->GetState(), ReplaySaveSceneTask::kList) << "another slot can be tried";

        // Once the cursor leaves it, the row shows what the slot holds.
        Press(kDown);
        // The first case leaves the cursor on slot 1, which is the slot of the second.
        cursor = c.slot + 1;
        EXPECT_EQ(row(c.slot), u"<the slot's text>");
        if (c.filledFirst) {
            ASSERT_TRUE(ListedHeader(c.slot));
            EXPECT_EQ(HeaderName(*ListedHeader(c.slot)), u"ACE");
        } else {
            EXPECT_EQ(ListedHeader(c.slot), nullptr);
        }
        // The failed save has already changed USER NAME to ACEAA. Putting it back makes sure that
        // the next case finds ACEAA only by its own doing.
        SetUserName(u"ACE");
    }
}

TEST_F(ReplaySave, AFifoInASlotIsListedAsEmptyAndNeverHoldsTheListUp) {
    // Opening a FIFO to read waits until somebody opens it to write, and nobody does here. The
    // game therefore runs on a second thread, and this one watches whether it ends.
    ASSERT_EQ(mkfifo(replay::ReplaySlotPath(2).c_str(), 0600), 0);
    auto listed = std::async(std::launch::async, [&] {
        LoseAGame(u"ACE");
        return ListedHeader(2) == nullptr;
    });
    EXPECT_TRUE(fixtures::EndsWithoutAWriter(listed, replay::ReplaySlotPath(2))) << "the list blocked";
    EXPECT_TRUE(listed.get());
}

TEST_F(ReplaySave, CancelOnTheListDoesNothingAndExitFadesOut) {
    LoseAGame(u"ACE");
    for (int i = 0; i < 3; ++i) Press(kErase);
    ASSERT_EQ(stack_.Top(), Scene());
    auto task = Scene()->GetTask();
    EXPECT_EQ(task->GetTaskState().current, ReplaySaveTask::kShowing);
    Press(kUp);  // wraps to EXIT
    // Press would take a second step that the count below must include, so SHOT is given by hand
    // and counting starts with the step after it.
    held_ = 1u << kShot;
    Step();
    held_ = 0;
    int frames = 0;
    while (stack_.Contains(Scene()) && frames < 200) {
        Step();
        ++frames;
    }
    // The 60-frame fade-out, the update that sees it end, the one that enters
    // the last state and the check that pops.
    EXPECT_EQ(frames, 63);
    // Leaving by EXIT must not create a file in any slot, not even an empty one.
    for (int slot = 0; slot < replay::kReplaySlotCount; ++slot)
        EXPECT_FALSE(fs::exists(replay::ReplaySlotPath(slot))) << slot;
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 20), 0);
}

}  // namespace
