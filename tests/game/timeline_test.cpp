// The stage timeline: sets start on their frames, their operations run until
// a wait, groups make their members at their offsets, and foreign stage
// files that break the rules end what they break and nothing reads past the
// file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/stage_data.h"
#include "game/timeline/enemy_group_task.h"
#include "game/timeline/enemy_set_task.h"
#include "game/timeline/stage_player_task.h"
#include "tests/fixtures/stage_fixtures.h"
#include "tests/game/stage_rig.h"

namespace {

using stage_rig::StageRig;

// Groups of one, two and three idle enemies, at x = group number.
const std::string kGroups = std::string(stage_rig::kIdleEnemySource) + R"([groups]
group one
  member frame=0 spawn=s x=1 y=-16
group two
  member frame=0 spawn=s x=2 y=-16
  member frame=0 spawn=s x=2 y=-16
group spread
  member frame=0 spawn=s x=3 y=-16
  member frame=0 spawn=s x=3 y=-16
  member frame=10 spawn=s x=3 y=-16
)";

// Enemies made by each frame (counted after the frame's update).
using Counts = std::vector<std::pair<int, int>>;

void ExpectCounts(const std::string& timeline, const Counts& counts, const char* what) {
    StageRig rig;
    rig.AddStageSource(kGroups + "[timeline]\n" + timeline);
    rig.Start();
    int frame = 0;
    for (const auto& [at, made] : counts) {
        // `frame` is the next frame to run, so this steps up to and including `at`. Counts at 3, 4
        // and 50 take 4, 1 and 46 steps. The frames of one row must rise.
        rig.Step(at - frame + 1);
        frame = at + 1;
        EXPECT_EQ(rig.EnemiesMade(), made) << what << ", frame " << at;
    }
}

// In the row for Wait 5, set 2 makes an enemy in frame 2 and its next operation runs in frame 7,
// so the total is 1 after frame 6 and 2 after frame 7. With SetTimer 60, a Wait of 100 outlasts
// the timer and the set ends before its group, while a Wait of 30 does not. In the last row set 0
// must stop at the marker of set 1: running on into its StartGroup would make five enemies, not
// three.
TEST(Timeline, SetOperationsRunUntilTheyWait) {
    // clang-format off
    struct Case {
        const char* what;
        const char* timeline;
        Counts counts;
    } cases[] = {
        {"a set starts on its frame", "set 4\n StartGroup one\n", {{3, 0}, {4, 1}, {50, 1}}},
        {"Wait 1 runs the next operation in the next frame", "set 0\n StartGroup one\n Wait 1\n StartGroup two\n",
         {{0, 1}, {1, 3}}},
        {"Wait 0 does not pause", "set 0\n StartGroup one\n Wait 0\n StartGroup two\n", {{0, 3}}},
        {"Wait 5 resumes five frames later", "set 2\n StartGroup one\n Wait 5\n StartGroup one\n",
         {{6, 1}, {7, 2}}},
        {"two sets of one frame both start then", "set 3\n StartGroup one\nset 3\n StartGroup two\n",
         {{2, 0}, {3, 3}}},
        {"a group makes its members at their offsets", "set 0\n StartGroup spread\n", {{0, 2}, {9, 2}, {10, 3}}},
        {"the timer runs out before the wait ends",
         "set 0\n SetTimer 60\n Wait 100\n EndIfTimerOut\n StartGroup one\n", {{200, 0}}},
        {"a timer still running lets the set go on",
         "set 0\n SetTimer 60\n Wait 30\n EndIfTimerOut\n StartGroup one\n", {{29, 0}, {30, 1}}},
        {"an end stops the set", "set 0\n StartGroup one\n Wait 1\n Nop\nset 1\n StartGroup two\n",
         {{1, 3}, {20, 3}}},
    };
    // clang-format on
    for (const Case& c : cases) ExpectCounts(c.timeline, c.counts, c.what);
}

TEST(Timeline, SetsOfOneFrameStartInFileOrder) {
    StageRig rig;
    rig.AddStageSource(kGroups + "[timeline]\nset 3\n StartGroup two\nset 3\n StartGroup one\n");
    rig.Start();
    rig.Step(4);
    game::EnemyManagerTask* enemies = rig.Stage()->GetEnemyManagerTask();
    ASSERT_EQ(enemies->GetTableSize(), 3);
    // The table keeps the order of making: group two fills entries 0 and 1, and group one, listed
    // later, entry 2.
    EXPECT_EQ(enemies->GetEnemy(0)->GetSpawnPosition().x, 2.0f);
    EXPECT_EQ(enemies->GetEnemy(2)->GetSpawnPosition().x, 1.0f);
    // The group that made its last member is gone in the same frame.
    EXPECT_EQ(rig.Stage()->GetEnemyGroupManager()->GetChildCount(), 0);
}

TEST(Timeline, KillWaitsEndWhenTheSlotIsClearedOrTheirTimeRunsOut) {
    const std::string timeline = "[timeline]\nset 0\n StartCountedGroup two 7\n WaitKills 7 20\n StartGroup one\n";
    struct Case {
        const char* what;
        int kills;      // counted at frame 5
        int resumesAt;  // frame of the next operation
    } cases[] = {
        {"every counted enemy destroyed", 2, 6},
        {"one of them left alive", 1, 20},
        {"none destroyed", 0, 20},
    };
    for (const Case& c : cases) {
        StageRig rig;
        rig.AddStageSource(kGroups + timeline);
        rig.Start();
        rig.Step(1);
        auto groups = rig.Stage()->GetEnemyGroupManager();
        EXPECT_EQ(groups->GetKillCounter(7), 2) << c.what;
        rig.Step(5);
        for (int k = 0; k < c.kills; ++k) groups->CountKill(7);
        int frame = 6;
        while (rig.EnemiesMade() == 2 && frame < 100) {
            rig.Step(1);
            ++frame;
        }
        // `frame` has already moved past the frame that made the third enemy. With both kills
        // counted by the end of frame 5, the set resumes in frame 6 and `frame` is 7.
        EXPECT_EQ(frame - 1, c.resumesAt) << c.what;
    }
}

TEST(Timeline, KillCountersCountOnlySlotsOneTo255) {
    StageRig rig;
    rig.AddStageSource(kGroups + "[timeline]\nset 0\n Nop\n");
    rig.Start();
    auto groups = rig.Stage()->GetEnemyGroupManager();
    struct Case {
        // Slots 1 and 255 go from 3 to 2. Slot 0 takes no addition but still counts the kill,
        // which leaves -1. Outside 0 to 255 neither call has an effect and the counter reads 0.
        int32_t slot;
        int32_t after;  // the counter after adding 3 and counting one kill
    } cases[] = {{1, 2}, {255, 2}, {0, -1}, {256, 0}, {-1, 0}, {100000, 0}};
    for (const Case& c : cases) {
        groups->AddToKillCounter(c.slot, 3);
        groups->CountKill(c.slot);
        EXPECT_EQ(groups->GetKillCounter(c.slot), c.after) << "slot " << c.slot;
    }
    groups->AddToKillCounter(5, 0x7fffffff);
    groups->AddToKillCounter(5, 10);
    EXPECT_EQ(groups->GetKillCounter(5), 0x7fffffff) << "a huge count saturates";
}

// Foreign stage files: words the assembler would never write, put in place.
class ForeignTimeline : public ::testing::Test {
protected:
    // Assembles, then `patch` rewrites words; the rig runs `frames` frames.
    void Run(const std::string& timeline, const std::function<void(std::vector<uint8_t>*)>& patch, int frames) {
        bytes_ = fixtures::AssembleStageOrFail(kGroups + "[timeline]\n" + timeline);
        // The bytes must be assembled by now, because patches call Timeline and Row, which look up
        // their offsets in `bytes_`.
        patch(&bytes_);
        rig_ = std::make_unique<StageRig>();
        rig_->AddStageBytes(bytes_);
        rig_->Start();
        rig_->Step(frames);
    }
    uint32_t Timeline(int word) const { return stage_rig::TimelineOffset(bytes_) + 4 * static_cast<uint32_t>(word); }
    // Rows begin 16 bytes into the chunk's body and take 16 bytes, or four words, each. Word 1 of
    // row 3 is at 16 + 48 + 4 = 68 bytes from the body's start.
    uint32_t Row(int chunk, int row, int word) const {
        return stage_rig::BodyOffset(bytes_, chunk) + 16 + 16 * static_cast<uint32_t>(row) +
               4 * static_cast<uint32_t>(word);
    }
    std::shared_ptr<game::StagePlayerTask> Player() const { return rig_->Stage()->GetStagePlayerTask(); }

    std::vector<uint8_t> bytes_;
    std::unique_ptr<StageRig> rig_;
};

TEST_F(ForeignTimeline, AnOperationOutsideTheTableEndsItsSetAndStopsTheTimeline) {
    // Words: -1 0 | 1 0 (StartGroup one) | 0 (Nop -> 11) | -1 5 | 1 1 | -1 ...
    for (int32_t bad : {11, -2, 1000, int32_t(0x80000000)}) {
        // Word 4 is the Nop between two StartGroup operations, so a total of 1 shows that the
        // second one never ran. Thirty frames go well past frame 5, where the later set would
        // start. The value -1 is not among the bad ones, as it opens a set.
        Run(
            "set 0\n StartGroup one\n Nop\n StartGroup one\nset 5\n StartGroup two\n",
            [&](std::vector<uint8_t>* b) { stage_rig::PutWord(b, Timeline(4), bad); }, 30);
        EXPECT_EQ(rig_->EnemiesMade(), 1)
            << bad << ": the set ran up to the bad operation, the later set never started";
        // Operations differ in length: Nop takes one word, StartGroup two. Past an unknown one the
        // timeline cannot tell where the next set begins, so it stops as well.
        EXPECT_TRUE(Player()->IsStopped()) << bad;
        EXPECT_EQ(rig_->Stage()->GetEnemySetManager()->GetChildCount(), 0) << bad << ": the set ended";
    }
}

TEST_F(ForeignTimeline, WordsThatRunOutWithoutAClosingSetStopTheTimeline) {
    // The closing set's marker becomes an operation: the last set runs into
    // the end of the words, and so does the timeline's skipping.
    Run(
        "set 0\n StartGroup one\n",
        [&](std::vector<uint8_t>* b) {
            // GetTimelineSize counts words, so this is the byte just past the last one. The
            // closing set is the last two words, its marker at `end` - 8 and its frame at `end` -
            // 4.
            const uint32_t end =
                stage_rig::TimelineOffset(*b) +
                4 * static_cast<uint32_t>(game::LoadStageData(fixtures::MakeBinData(*b))->GetTimelineSize());
            stage_rig::PutWord(b, end - 8, 0);  // the closing marker -> Nop
            stage_rig::PutWord(b, end - 4, 0);  // its frame -> Nop
        },
        10);
    EXPECT_EQ(rig_->EnemiesMade(), 1);
    EXPECT_TRUE(Player()->IsStopped());
    EXPECT_EQ(rig_->Stage()->GetEnemySetManager()->GetChildCount(), 0);
}

TEST_F(ForeignTimeline, ASetListedLateBlocksItselfAndEveryLaterSet) {
    // set 10, set 20, set 30 -> the second's frame becomes 5.
    Run(
        "set 10\n StartGroup one\nset 20\n StartGroup one\nset 30\n StartGroup two\n",
        [&](std::vector<uint8_t>* b) { stage_rig::PutWord(b, Timeline(5), 5); }, 60);
    EXPECT_EQ(rig_->EnemiesMade(), 1);
    // Each set here is four words long, so word 5 is the second set's frame and word 4 its marker.
    // The timeline gets there after frame 10, when frame 5 is past, and does not reach the third
    // set.
    EXPECT_EQ(Player()->GetCursor(), 4) << "the cursor waits on the late set";
    EXPECT_FALSE(Player()->IsStopped());
}

TEST_F(ForeignTimeline, GroupsOutsideTheirTablesMakeNothingAndEnd) {
    struct Case {
        const char* what;
        // Group row 2 is `spread`, with its first member in word 1 and its member count in word 2;
        // member rows 3 to 5 are its members, with the spawn index in word 1. The huge count still
        // makes 3, because these are the table's last rows and reading ends with them. A bad spawn
        // index in row 3 loses that member alone, so the other two are made.
        int chunk, row, word;
        int32_t value;
        int made;
    } cases[] = {
        {"a group index past the table", game::stage_file::kTimeline, 0, 3, 9, 0},
        {"a negative group index", game::stage_file::kTimeline, 0, 3, -1, 0},
        {"an empty group", game::stage_file::kGroups, 2, 2, 0, 0},
        {"a negative member count", game::stage_file::kGroups, 2, 2, -5, 0},
        {"a member count past the members", game::stage_file::kGroups, 2, 2, 0x7fffffff, 3},
        {"a first member past the members", game::stage_file::kGroups, 2, 1, 1000, 0},
        {"a spawn index past the table", game::stage_file::kGroupMembers, 3, 1, 42, 2},
        {"a negative spawn index", game::stage_file::kGroupMembers, 3, 1, -3, 2},
    };
    for (const Case& c : cases) {
        Run(
            "set 0\n StartGroup spread\n",
            [&](std::vector<uint8_t>* b) {
                const uint32_t at =
                    c.chunk == game::stage_file::kTimeline ? Timeline(c.word) : Row(c.chunk, c.row, c.word);
                stage_rig::PutWord(b, at, c.value);
            },
            30);
        EXPECT_EQ(rig_->EnemiesMade(), c.made) << c.what;
        EXPECT_EQ(rig_->Stage()->GetEnemyGroupManager()->GetChildCount(), 0) << c.what << ": the group ended";
    }
}

TEST_F(ForeignTimeline, MembersOutOfOrderAreMadeOnceTheirOffsetHasCome) {
    // Offsets 0, 0, 10 -> 0, 12, 4: the second waits for frame 12, and the
    // third, listed after it, comes with it.
    Run(
        "set 0\n StartGroup spread\n",
        [&](std::vector<uint8_t>* b) {
            stage_rig::PutWord(b, Row(game::stage_file::kGroupMembers, 4, 0), 12);
            stage_rig::PutWord(b, Row(game::stage_file::kGroupMembers, 5, 0), 4);
        },
        12);
    EXPECT_EQ(rig_->EnemiesMade(), 1);
    // Frames 0 to 11 have run, and this step is frame 12. Offset 4 passed long ago, but members
    // are made in list order.
    rig_->Step(1);
    EXPECT_EQ(rig_->EnemiesMade(), 3);
    EXPECT_EQ(rig_->Stage()->GetEnemyGroupManager()->GetChildCount(), 0);
}

TEST_F(ForeignTimeline, KillSlotsOutsideTheCountersAreNotCountedAndDoNotHoldASet) {
    for (int32_t slot : {256, -1, 0x7fffffff}) {
        // StartCountedGroup two 9 / WaitKills 9 50 -> the slots become `slot`.
        Run(
            "set 0\n StartCountedGroup two 9\n WaitKills 9 50\n StartGroup one\n",
            [&](std::vector<uint8_t>* b) {
                // Words 0 to 7 are -1 0, StartCountedGroup's three and WaitKills' three, so the
                // slots are words 4 and 6.
                stage_rig::PutWord(b, Timeline(4), slot);
                stage_rig::PutWord(b, Timeline(6), slot);
            },
            2);
        EXPECT_EQ(rig_->EnemiesMade(), 3) << slot << ": the wait ended at its first check";
        // The enemies keep the foreign slot as it was read, so a kill may still be reported with
        // it; only the counters leave it out.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(rig_->Stage()->GetEnemyManagerTask()->GetEnemy(i)->GetKillSlot(), slot);
    }
}

TEST_F(ForeignTimeline, AWaitOnSlotZeroEndsAtItsFirstCheck) {
    // Slot 0 is never added to, so it holds nothing back: the next operation
    // runs in the following frame.
    Run(
        "set 0\n WaitKills 1 600\n StartGroup one\n",
        [&](std::vector<uint8_t>* b) { stage_rig::PutWord(b, Timeline(3), 0); }, 1);
    EXPECT_EQ(rig_->EnemiesMade(), 0);
    // This is frame 1, far short of the wait's 600 frames.
    rig_->Step(1);
    EXPECT_EQ(rig_->EnemiesMade(), 1);
}

TEST(Timeline, WithoutStageDataEveryTaskIdles) {
    // No content manager: the stage builds its tasks but has no file.
    AppGame app;
    app.BindParams(nullptr, nullptr, nullptr);
    game::GameContext context(&app);
    context.Start(1, game::GameContext::kTraining, 0, 0, false, nullptr);
    auto stage = app.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app, &context));
    qor::GameTime t;
    for (int i = 0; i < 100; ++i) app.GetTaskManager()->Update(&t);
    EXPECT_FALSE(stage->GetStageData());
    ASSERT_TRUE(stage->GetStagePlayerTask());
    // The frame counter runs on without a file, from 0 in the first update to 99 in the hundredth,
    // while the cursor stays on the first word.
    EXPECT_EQ(stage->GetStagePlayerTask()->GetFrameCounter(), 99);
    EXPECT_EQ(stage->GetStagePlayerTask()->GetCursor(), 0);
    EXPECT_EQ(stage->GetEnemySetManager()->GetChildCount(), 0);
    EXPECT_EQ(stage->GetEnemyManagerTask()->GetTableSize(), 0);
    // The stage must leave the tree before `context` is destroyed at the end of the test.
    app.GetTaskManager()->ResetRoot(&app);
}

}  // namespace
