/*
 * Runs short enemy scripts in a test stage and checks what they leave behind after a given number
 * of frames. Source wraps script code in the stage text needed to spawn an enemy, EnemyStage runs
 * it, and the tests step it with Frame and read variables, threads, table entries or debug lines.
 * Variable 0 mostly serves as a counter, so its value shows how far a thread got. Code the
 * assembler refuses is patched into assembled bytes word by word. The last test runs no frames: it
 * walks a loaded stage's words to see which instructions it uses.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/models/sa_model.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_script_work.h"
#include "game/enemy/enemy_task.h"
#include "game/enemy_script_table.h"
#include "game/stage_data.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/stage_enemies.h"
#include "tests/fixtures/stage_fixtures.h"

namespace {

using fixtures::EnemyStage;

// A stage whose spawn record 0 runs `code` from its label "main"; the death
// thread ends at once. Spawn record 1 ("other") runs the label "other" when
// the code has one.
std::string Source(const std::string& code, bool withOther = false) {
    // The code section opens with `code` itself, so its first instruction is word 0 and the
    // patching tests can count word positions from there; death's End comes after it. A label
    // named other adds no spawn record by itself: record 1 exists only when withOther is set.
    return std::string("[bullets]\nb type=0\n[patterns]\np bullet=b\n") +
           "[enemies]\ne hp=100 model=\"enemy.sab\" shape=1,1,12\n" + "[spawns]\ns type=e main=main death=death\n" +
           (withOther ? "t type=e main=other death=death\n" : "") + "[code]\n" + code +
           "\ndeath: End\n[timeline]\nset 1000000\n  Nop\n";
}

// The pointer is used unchecked, so i must name a variable the enemy has; the cases below show
// that 16 is already past the last one.
float Var(game::EnemyTask& e, int i) { return *e.GetVar(i); }

// Runs `frames` frames and gives variable 0 after each.
std::vector<float> Var0PerFrame(EnemyStage& stage, game::EnemyTask& e, int frames) {
    // Element 0 is the value after the first frame, so {1, 1, 1, 2} means that the change came in
    // frame 4.
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        stage.Frame();
        out.push_back(Var(e, 0));
    }
    return out;
}

// Two instructions fall in the same frame unless something pauses between them. Wait 3 traced: the
// first AddVar runs in frame 1, frames 2 and 3 pass, and the second runs in frame 4, which gives
// 1, 1, 1, 2. In the call case variable 1 starts at 0, so CallZ adds 10; after it is set to 1,
// CallNZ adds another 10 and the last CallZ is passed over, which gives 20.
TEST(EnemyScript, WaitsAndBranchesFrameByFrame) {
    // clang-format off
    struct Case {
        const char* name;
        const char* code;
        // The expected values after each frame; the length of the list also decides how many
        // frames the case runs.
        std::vector<float> var0;
    } cases[] = {
        {"Wait 0 does not pause", "main: AddVar 0 1\n Wait 0\n AddVar 0 1\n Wait 100\n End", {2, 2}},
        {"Wait 1 runs the next one a frame later", "main: AddVar 0 1\n Wait 1\n AddVar 0 1\n Wait 100\n End", {1, 2, 2}},
        {"Wait 3 three frames later", "main: AddVar 0 1\n Wait 3\n AddVar 0 1\n Wait 100\n End", {1, 1, 1, 2, 2}},
        {"a loop with a wait runs once a frame", "main: AddVar 0 1\n Wait 1\n Jump main", {1, 2, 3, 4}},
        {"JumpZ on -0.0 jumps", "main: SetVar 1 -0.0\n JumpZ yes 1\n SetVar 0 5\n Wait 100\nyes: SetVar 0 7\n Wait 100\n End",
         {7}},
        {"JumpNZ on 0 does not", "main: JumpNZ yes 1\n SetVar 0 5\n Wait 100\nyes: SetVar 0 7\n Wait 100\n End", {5}},
        {"CallZ and CallNZ", "main: CallZ add 1\n SetVar 1 1\n CallNZ add 1\n CallZ add 1\n Wait 100\nadd: AddVar 0 10\n End",
         {20}},
        {"variable 16 and above change nothing", "main: SetVar 16 5\n AddVar 40 1\n JumpZ yes 16\n SetVar 0 1\n Wait 100\n"
                                                "yes: SetVar 0 9\n Wait 100\n End",
         {1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyStage stage(Source(c.code));
        auto e = stage.Spawn(0, {0.0f, 300.0f});
        ASSERT_TRUE(e);
        EXPECT_EQ(Var0PerFrame(stage, *e, static_cast<int>(c.var0.size())), c.var0);
    }
}

// Writes each DebugOut's text with its enemy's spawn record.
struct TraceSink : game::EnemyDebugSink {
    void Write(const game::EnemyTask& enemy, const char* text) override {
        lines.push_back(std::to_string(enemy.GetSpawnIndex()) + ":" + text);
    }
    std::vector<std::string> lines;
};

// End does two jobs: with a return address on the stack it goes back to the caller, and with none
// it ends the thread. So b prints first, then a, then main, all in one frame because nothing
// waits. The second argument of the stage switches debug mode on, without which DebugOut would not
// reach the sink.
TEST(EnemyScript, CallsReturnLastInFirstOutAndEndWithAnEmptyStackRemovesTheEnemy) {
    EnemyStage stage(Source("main: Call a\n DebugOut \"main\"\n End\n"
                            "a: Call b\n DebugOut \"a\"\n End\n"
                            "b: DebugOut \"b\"\n End"),
                     true);
    TraceSink sink;
    stage.Enemies().SetDebugSink(&sink);
    stage.App().SetDebugLogEnemyDataNo(-1);
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"0:b", "0:a", "0:main"}));
    // The qualified name matters: EnemyTask has an IsDead of its own, which tells that the enemy
    // was killed, while the one of GameTask tells that the task is to be removed. This enemy lost
    // no hit points and is removed all the same.
    EXPECT_TRUE(e->qor::GameTask::IsDead()) << "the main thread ended";
}

// A filter of -1 selects every spawn record, a filter of 0 or more selects the record with that
// number, and other negative filters select nothing. Outside debug mode even -1 lets nothing
// through.
TEST(EnemyScript, DebugOutReachesTheSinkOnlyInDebugModeForTheSelectedRecords) {
    // clang-format off
    struct Case {
        bool debug;
        int32_t filter;
        std::vector<std::string> lines;
    } cases[] = {
        {true, -2, {}},          {true, -1, {"0:s", "1:t"}}, {true, 0, {"0:s"}},
        {true, 1, {"1:t"}},      {true, 5, {}},              {true, -7, {}},
        {false, -1, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EnemyStage stage(Source("main: DebugOut \"s\"\n Wait 100\n End\nother: DebugOut \"t\"\n Wait 100\n End", true),
                         c.debug);
        TraceSink sink;
        stage.Enemies().SetDebugSink(&sink);
        stage.App().SetDebugLogEnemyDataNo(c.filter);
        stage.Spawn(0, {0.0f, 300.0f});
        stage.Spawn(1, {0.0f, 300.0f});
        stage.Frame();
        EXPECT_EQ(sink.lines, c.lines) << "debug " << c.debug << ", filter " << c.filter;
    }
    struct Filter {
        int32_t filter, spawn;
        bool selected;
    } filters[] = {{-1, 0, true}, {-1, 9, true}, {-2, 0, false}, {3, 3, true}, {3, 2, false}, {-3, -3, false}};
    // The pair -3 and -3 shows that a negative filter does not match even an equal spawn index, so
    // the rule is more than a comparison for equality.
    for (const Filter& f : filters) EXPECT_EQ(game::IsDebugOutSelected(f.filter, f.spawn), f.selected) << f.filter;
}

// The thread slots are stepped in rising order once a frame. A worker put into a slot that is
// still to come is stepped in the same frame; one put into the current slot or an earlier one has
// missed its turn and waits for the next frame. Slot 2 to slot 3 therefore starts in frame 1, and
// slot 2 to slot 1 in frame 2.
TEST(EnemyScript, SubThreadsStartThisFrameInLaterSlotsAndNextFrameInEarlierOnes) {
    // A thread in `creator` starts a worker in `target`; the worker's first
    // step sets variable 0. Frame 1 is the frame of the CreateSubTask.
    struct Case {
        int creator, target, firstFrame;
    } cases[] = {
        {0, 1, 1}, {0, 3, 1}, {0, 0, 2},  // slot 0 giving itself away: next frame
        {2, 3, 1}, {2, 1, 2}, {2, 2, 2}, {2, 0, 2},
    };
    for (const Case& c : cases) {
        const std::string launch = "CreateSubTask " + std::to_string(c.target) + " worker\n Wait 1000\n";
        // For a creator other than slot 0, main first starts a launch thread in that slot. The
        // slot comes after 0, so launch runs in frame 1 too, and the CreateSubTask under test
        // falls in frame 1 in every case.
        const std::string code = c.creator == 0 ? "main: " + launch
                                                : "main: CreateSubTask " + std::to_string(c.creator) +
                                                      " launch\n Wait 1000\n"
                                                      "launch: " +
                                                      launch;
        EnemyStage stage(Source(code + "worker: SetVar 0 1\n Wait 1000\n End"));
        auto e = stage.Spawn(0, {0.0f, 300.0f});
        std::vector<float> expect(3, 1.0f);
        // Clears the frames before the worker's first step: a firstFrame of 2 gives 0, 1, 1.
        for (int f = 0; f < c.firstFrame - 1; ++f) expect[static_cast<size_t>(f)] = 0.0f;
        EXPECT_EQ(Var0PerFrame(stage, *e, 3), expect) << "slot " << c.creator << " -> " << c.target;
        EXPECT_FALSE(e->qor::GameTask::IsDead()) << "slot 0 still holds a thread";
    }
}

// Slot 0 is handed to a new thread while its old one is still executing. The old thread must stop
// at once, yet has to stay allocated until its step returns.
TEST(EnemyScript, AThreadGivingItsOwnSlotAwayStopsThereAndIsReleasedAfterItsStep) {
    EnemyStage stage(
        Source("main: CreateSubTask 0 other\n AddVar 0 1\n Wait 100\n End\n"
               "other: AddVar 1 1\n Wait 100\n End"));
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    EXPECT_EQ(Var(*e, 0), 0.0f) << "nothing after the CreateSubTask runs";
    EXPECT_EQ(Var(*e, 1), 0.0f);
    ASSERT_TRUE(e->GetThread(0));
    // Main takes 9 words: 3 for CreateSubTask, 3 for AddVar, 2 for Wait and 1 for End. The label
    // other therefore lies 9 words past main's entry, and a program counter still there proves
    // that the new thread has not been stepped.
    EXPECT_EQ(e->GetThread(0)->GetPc(), stage.MainEntry(0) + 9) << "the new thread waits at its entry";
    stage.Frame();
    EXPECT_EQ(Var(*e, 0), 0.0f);
    EXPECT_EQ(Var(*e, 1), 1.0f);
}

// The operand after the spawn name is a node slot, not a node number: slot 0 leads to bullet0 and
// slot 1 to bullet1. With the parent at 50, 400, bullet1 lies 8 to the right and 4 up, which gives
// 58, 404. The parent itself takes table index 0, so the four children are 1 to 4 in script order.
TEST(EnemyScript, CreateEnemyAndCreateChildMakeTheSameEnemyAtTheNodeOfTheSlot) {
    EnemyStage stage(
        Source("main: CreateEnemy t 0\n CreateChild t 0\n CreateEnemy t 1\n CreateChild t 7\n Wait 100\n End\n"
               "other: Wait 100\n End",
               true));
    // The last argument is the kill slot, which the children are expected to take over.
    auto e = stage.Spawn(0, {50.0f, 400.0f}, 3);
    stage.Frame();
    ASSERT_EQ(stage.Enemies().GetTableSize(), 5);
    struct Made {
        int index;
        float x, y;
    } made[] = {
        {1, 50.0f, 384.0f},  // bullet0, already evaluated at the parent's creation
        {2, 50.0f, 384.0f},
        {3, 58.0f, 404.0f},  // bullet1
        {4, 50.0f, 400.0f},  // a slot past the node count: node 0, the root
    };
    for (const Made& m : made) {
        auto child = stage.Enemies().GetEnemy(m.index);
        ASSERT_TRUE(child) << m.index;
        EXPECT_EQ(child->GetSpawnPosition().x, m.x) << m.index;
        EXPECT_EQ(child->GetSpawnPosition().y, m.y) << m.index;
        EXPECT_EQ(child->GetSpawnIndex(), 1);
        EXPECT_EQ(child->GetKillSlot(), 3) << "children are counted in their creator's slot";
    }
}

TEST(EnemyScript, SetAjerkSetsTheLinearJerk) {
    EnemyStage stage(Source("main: SetAjerk 0.5\n Wait 100\n End"));
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    EXPECT_EQ(e->GetThread(0)->GetMotion().GetJerk(), 0.5f);
    EXPECT_EQ(e->GetThread(0)->GetMotion().GetAngularJerk(), 0.0f);
}

// The wait lasts one frame even for an enemy still above the screen, so it cannot hold a thread
// until the enemy arrives. In the last case the Wait 2 lets the thread resume in frame 3, when the
// enemy has been seen on screen, and the AddVar runs in that same frame.
TEST(EnemyScript, WaitScreenInStopsTheThreadForOneFrameAtMost) {
    struct Case {
        const char* name;
        const char* code;
        float y;
        std::vector<float> var0;
    } cases[] = {
        {"spawned above the screen", "main: WaitScreenIn\n AddVar 0 1\n Wait 100\n End", 700.0f, {0, 1, 1}},
        // Its first update has not seen it on screen yet either.
        {"spawned on screen", "main: WaitScreenIn\n AddVar 0 1\n Wait 100\n End", 300.0f, {0, 1, 1}},
        {"once on screen", "main: Wait 2\n WaitScreenIn\n AddVar 0 1\n Wait 100\n End", 300.0f, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        EnemyStage stage(Source(c.code));
        auto e = stage.Spawn(0, {0.0f, c.y});
        EXPECT_EQ(Var0PerFrame(stage, *e, 3), c.var0) << c.name;
    }
}

// Every motion clock and node of an enemy's model, as text.
std::vector<std::string> ModelState(const game::EnemyTask& e) {
    // Turning the state into text lets one vector comparison cover it all and lets a failed test
    // print the entry that differs. An enemy without a model or instance gives an empty list.
    std::vector<std::string> out;
    qor::sa::SAModelInstance* instance = e.GetModel() ? e.GetModel()->GetInstance() : nullptr;
    if (!instance) return out;
    // A null state marks the end of the motions, so no count is needed.
    for (int32_t m = 0; const qor::sa::SAMotionState* s = instance->GetMotionState(m); ++m)
        out.push_back("motion " + std::to_string(m) + (s->active ? " on" : " off") + " speed " +
                      std::to_string(s->speed) + " time " + std::to_string(s->time));
    for (int32_t n = 0; n < instance->GetNodeCount(); ++n) {
        const qor::sa::SANodeState* s = instance->GetNodeState(n);
        out.push_back("node " + std::to_string(n) + " at " + std::to_string(s->x) + ", " + std::to_string(s->y) +
                      " angle " + std::to_string(s->angle) + (s->visible ? " shown" : " hidden"));
    }
    return out;
}

TEST(EnemyScript, MotionsTheModelLacksDoNothing) {
    // The model has motions 0 and 1; the script then goes on to switch 1 on.
    auto run = [](const std::string& before) {
        EnemyStage stage(Source("main: " + before + " SetActiveMotion 1 true\n Wait 100\n End"));
        auto e = stage.Spawn(0, {0.0f, 300.0f});
        stage.Frame(3);
        return e ? ModelState(*e) : std::vector<std::string>{};
    };
    const std::vector<std::string> plain = run("");
    // Two empty lists would compare equal, so the comparison below means something only if the
    // model did load.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(run("SetActiveMotion 7 true\n SetMotionFrame 9 1\n SetMotionSpeed 100 2\n SetActiveMotion 2 false\n"
                  " SetMotionFrame -1 5\n SetMotionSpeed -1 3\n"),
              plain);
}

// Code the assembler refuses, patched into the stage file: each ends the
// thread (and with it the enemy) instead of running away or reading outside.
TEST(EnemyScript, ForeignCodeEndsTheThread) {
    // AddVar(0..2) None(3) AddVar(4..6) Jump(7..8) Wait(9..10) End(11), death's End(12).
    const std::string code = "main: AddVar 0 1\n None\n AddVar 0 1\n Jump there\nthere: Wait 100\n End";
    // Each patch is a pair of code position and new word. A bad opcode at word 3 stops the thread
    // between the two AddVars, leaving 1; a bad jump target at word 8 is reached after both,
    // leaving 2. In the last case the jump goes to word 12, the final word of the code, whose
    // operand would have to come from word 13.
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> patches;
        float var0;
    } cases[] = {
        {"a separator", {{3, 1}}, 1},
        {"opcode 49", {{3, 49}}, 1},
        {"opcode 64", {{3, 64}}, 1},
        {"a negative opcode", {{3, -3}}, 1},
        {"a jump past the code", {{8, 100000}}, 2},
        {"a jump before the code", {{8, -1}}, 2},
        {"an operand past the code", {{8, 12}, {12, 5}}, 2},  // the last word made a Wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = fixtures::AssembleStageOrFail(Source(code));
        for (const auto& [pc, word] : c.patches) bytes = fixtures::PatchCodeWord(bytes, pc, word);
        EnemyStage stage(bytes);
        auto e = stage.Spawn(0, {0.0f, 300.0f});
        stage.Frame();
        EXPECT_EQ(Var(*e, 0), c.var0);
        EXPECT_TRUE(e->qor::GameTask::IsDead());
    }
}

// An operand out of range cancels its own instruction and the thread goes on, unlike a bad opcode,
// which ends it. Unharmed, the code gives 5 + 1 = 6 in variable 0 and 1 in variable 1. Without the
// SetVar only the AddVar counts, which gives 1; without the AddVar the 5 remains.
TEST(EnemyScript, ForeignOperandsDoNothing) {
    // SetVar(0..2) AddVar(3..5) JumpZ(6..8) CallNZ(9..11) CreateSubTask(12..14) SetVar(15..17) Wait(18..19)
    const std::string code =
        "main: SetVar 0 5\n AddVar 0 1\n JumpZ away 0\n CallNZ away 0\n CreateSubTask 1 away\n"
        " SetVar 1 1\n Wait 100\n End\naway: SetVar 2 1\n Wait 100\n End";
    struct Case {
        const char* name;
        int32_t pc, word;
        float var0, var1;
    } cases[] = {
        {"a negative variable to set", 1, -1, 1, 1},
        {"a negative variable to add to", 4, -16, 5, 1},
        {"a negative variable to test for zero", 8, -2, 6, 1},
        {"a negative variable to call on", 11, -1, 6, 1},
        {"thread slot 4", 13, 4, 6, 1},
        {"thread slot -1", 13, -1, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = fixtures::AssembleStageOrFail(Source(code));
        // Without the patch the CallNZ and the sub-thread would set variable 2.
        bytes = fixtures::PatchCodeWord(bytes, c.pc, c.word);
        // Words 11 and 13 are neutralised unless they are the word under test, because either
        // instruction would reach away and set variable 2, which must stay 0 in each case.
        if (c.pc != 11) bytes = fixtures::PatchCodeWord(bytes, 11, 5);  // CallNZ on variable 5 (0): no call
        if (c.pc != 13) bytes = fixtures::PatchCodeWord(bytes, 13, 9);  // no sub-thread
        EnemyStage stage(bytes);
        auto e = stage.Spawn(0, {0.0f, 300.0f});
        stage.Frame(2);
        EXPECT_EQ(Var(*e, 0), c.var0);
        EXPECT_EQ(Var(*e, 1), c.var1);
        EXPECT_EQ(Var(*e, 2), 0.0f);
        EXPECT_FALSE(e->qor::GameTask::IsDead());
    }
}

TEST(EnemyScript, ALoopWithoutAWaitEndsItsThreadWithinOneFrame) {
    EnemyStage stage(Source("main: AddVar 0 1\n Jump main\n End"));
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    // One pass of the loop is two instructions, AddVar and Jump, so the budget allows half as many
    // additions. The End after the loop is not reached; running out of budget ends the thread.
    EXPECT_EQ(Var(*e, 0), game::EnemyScriptWork::kInstructionBudget / 2);
    EXPECT_TRUE(e->qor::GameTask::IsDead());
}

TEST(EnemyScript, ACallStackPastItsBoundEndsTheThread) {
    EnemyStage stage(Source("main: AddVar 0 1\n Call main\n End"));
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame();
    // A call succeeds until the stack is full, and the pass after the last successful call still
    // adds once before its own Call fails. With a bound of 2, for example, the count would be 3.
    EXPECT_EQ(Var(*e, 0), game::EnemyScriptWork::kMaxCallDepth + 1);
    EXPECT_TRUE(e->qor::GameTask::IsDead());
}

}  // namespace

namespace {

// Guards the fixture stage that stands for the whole instruction set: a new opcode or set
// operation fails here until that stage uses it.
TEST(EnemyScript, TheFixtureStageUsesEveryExecutableOpcodeAndSetOperation) {
    auto data =
        game::LoadStageData(fixtures::MakeBinData(fixtures::AssembleStageOrFail(fixtures::kEveryOpcodeStageSource)));
    ASSERT_TRUE(data);
    std::set<int32_t> used;
    for (int32_t pc = 0; pc < data->GetCodeSize();) {
        const int32_t op = *data->GetCodeWord(pc);
        // Stopping here also keeps the walk finite: an opcode without operands listed counts as
        // -1, and pc would then advance by 1 - 1 = 0 words.
        ASSERT_GE(game::GetEnemyCommandOperandCount(op), 0) << "pc " << pc;
        used.insert(op);
        pc += 1 + game::GetEnemyCommandOperandCount(op);
    }
    for (int32_t op = 0; op < game::kEnemyCommandCount; ++op) {
        const bool executable = game::GetEnemyCommandOperandCount(op) >= 0;
        EXPECT_TRUE(!executable || used.count(op)) << game::GetEnemyCommandName(op);
    }

    std::set<int32_t> setOps;
    // Each set opens with kSetOpEnd and one more word, which is stepped over without being read as
    // an operation. The operations follow, each with its operands, up to the next kSetOpEnd.
    for (int32_t i = 0; i + 1 < data->GetTimelineSize();) {
        ASSERT_EQ(*data->GetTimelineWord(i), game::kSetOpEnd);
        setOps.insert(game::kSetOpEnd);
        i += 2;
        while (i < data->GetTimelineSize() && *data->GetTimelineWord(i) != game::kSetOpEnd) {
            setOps.insert(*data->GetTimelineWord(i));
            i += 1 + game::GetSetOpOperandCount(*data->GetTimelineWord(i));
        }
    }
    for (int32_t op = game::kSetOpEnd; op <= game::kSetOpLast; ++op) EXPECT_TRUE(setOps.count(op)) << "set op " << op;
}

}  // namespace
