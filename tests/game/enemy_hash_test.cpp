/*
 * Checks that the hash of the stage's tasks reacts to a change in enemy state and comes out the
 * same when a stage is run again. StageHash gathers the state, and both tests build a new
 * EnemyStage for each run, so nothing carries over from one run to the next. The first test makes
 * one change in a running stage and expects another value, while the second compares two long runs
 * frame by frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_script_work.h"
#include "game/enemy/enemy_task.h"
#include "game/game_base_task.h"
#include "game/stage_context.h"
#include "tests/fixtures/stage_enemies.h"

namespace {

using fixtures::EnemyStage;

// What the stage's tasks add to the per-frame hash, in their order.
uint64_t StageHash(game::StageTask& stage) {
    game::StateHasher h;
    for (const auto& child : stage.GetChildren())
        if (const auto* task = dynamic_cast<const game::GameBaseTask*>(child.get())) task->HashState(h);
    return h.Value();
}

// The script leaves both enemies moving, turning and waiting, so the cases below start from a
// state that is not the default. The timeline entry at 1000000 lies far beyond the five frames
// run, which leaves Spawn as the source of enemies.
const char* const kTwoEnemies = R"([enemies]
e hp=100 model="enemy.sab" shape=1,1,12
[spawns]
s type=e main=main death=death
[code]
main: SetAbsVel 1 0 false
  SetAbsAvel 2 0 false
  Call sub
  Wait 100
  End
sub: Wait 50
  End
death: End
[timeline]
set 1000000
  Nop
)";

TEST(EnemyHash, EveryFieldTheReplaysDependOnChangesTheHash) {
    using Change = std::function<void(EnemyStage&, game::EnemyTask&)>;
    // clang-format off
    struct Case {
        const char* field;
        // Applied to the first enemy only. The timed movement case ramps to 1, the speed the
        // script has already set, so the speed gains (1 - 1) / 9 = 0 a frame and the difference
        // must come from the ramp itself.
        Change change;
    } cases[] = {
        {"hit points", [](EnemyStage&, game::EnemyTask& e) { e.Damage(1); }},
        {"flags", [](EnemyStage&, game::EnemyTask& e) { e.SetFlag(game::EnemyTask::kFlagExclusive, true); }},
        {"a variable", [](EnemyStage&, game::EnemyTask& e) { *e.GetVar(15) = 1.0f; }},
        {"a thread's pc", [](EnemyStage&, game::EnemyTask& e) { e.GetThread(0)->SetPc(e.GetThread(0)->GetPc() + 1); }},
        {"a thread's wait", [](EnemyStage&, game::EnemyTask& e) { e.GetThread(0)->SetWait(e.GetThread(0)->GetWait() + 1); }},
        {"the offset", [](EnemyStage&, game::EnemyTask& e) {
             game::EnemyMover& m = e.GetThread(0)->GetMotion();
             // A duration of 0 frames puts the offset there at once, without a timed movement.
             m.StartMoveTo(m.GetX() + 0.001f, m.GetY(), 0, false);
         }},
        {"the heading", [](EnemyStage&, game::EnemyTask& e) {
             game::EnemyMover& m = e.GetThread(0)->GetMotion();
             m.RampAngle(m.GetAngle() + 1, 0, false);
         }},
        {"the speed", [](EnemyStage&, game::EnemyTask& e) { e.GetThread(0)->GetMotion().RampSpeed(false, 1.5f, 0); }},
        {"a timed movement", [](EnemyStage&, game::EnemyTask& e) { e.GetThread(0)->GetMotion().RampSpeed(false, 1.0f, 9); }},
        {"a limit", [](EnemyStage&, game::EnemyTask& e) { e.GetThread(0)->GetMotion().SetMaxAngularSpeed(5.0f); }},
        {"a sub-thread", [](EnemyStage&, game::EnemyTask& e) { e.CreateSubTask(3, 0, nullptr); }},
        {"a table entry", [](EnemyStage& s, game::EnemyTask& e) {
             s.Enemies().GetEntry(e.GetTableIndex())->flags |= game::EnemyTableEntry::kCancel;
         }},
        {"the gauge", [](EnemyStage&, game::EnemyTask& e) { e.ShowHitPointGauge(); }},
        {"one enemy more", [](EnemyStage& s, game::EnemyTask&) { s.Spawn(0, {0.0f, 500.0f}); }},
    };
    // clang-format on
    auto run = [](const Change& change) {
        EnemyStage stage(kTwoEnemies);
        auto first = stage.Spawn(0, {-50.0f, 300.0f});
        stage.Spawn(0, {50.0f, 300.0f});
        stage.Frame(5);
        // No frame runs between the change and the hash, so a difference comes from the changed
        // state itself and not from its later effects.
        if (change) change(stage, *first);
        return StageHash(stage.Stage());
    };
    const uint64_t unchanged = run(nullptr);
    // Without this the inequalities below would prove nothing, as runs that differ by themselves
    // would pass them.
    EXPECT_EQ(run(nullptr), unchanged) << "two runs of the same stage";
    for (const Case& c : cases) EXPECT_NE(run(c.change), unchanged) << c.field;
}

TEST(EnemyHash, TheFixtureStageRunsTheSameTwiceFrameByFrame) {
    auto run = [] {
        EnemyStage stage(fixtures::kEveryOpcodeStageSource);
        // The waves the timeline starts, and some of the stage's own.
        std::vector<uint64_t> hashes;
        // The highest count seen after a frame; it keeps the test from passing on an empty field.
        int32_t most = 0;
        for (int frame = 0; frame < 3000; ++frame) {
            if (frame == 0 || frame == 700) {
                stage.Spawn(0, {-120.0f, 700.0f});
                stage.Spawn(1, {-60.0f, 660.0f}, 1);
            }
            if (frame == 1000) stage.Spawn(2, {0.0f, 720.0f}, 2);
            stage.Frame();
            hashes.push_back(StageHash(stage.Stage()));
            most = std::max(most, stage.Enemies().GetLiveEnemyCount());
        }
        // One more draw goes in after the last frame, so runs that used the generator differently
        // show it even if their stage hashes agree.
        hashes.push_back(stage.Stage().GetStageContext()->random());
        return std::make_pair(hashes, most);
    };
    const auto [first, most] = run();
    const auto [second, mostAgain] = run();
    EXPECT_GE(most, 3) << "enemies were on the field";
    // Must stop the test on failure, because the loop below indexes both vectors by the size of
    // the first.
    ASSERT_EQ(first.size(), second.size());
    int differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != second[i] && ++differing < 5) ADD_FAILURE() << "frame " << i;
    EXPECT_EQ(differing, 0);
    EXPECT_NE(first[100], first[101]) << "the state moves from frame to frame";
}

}  // namespace
