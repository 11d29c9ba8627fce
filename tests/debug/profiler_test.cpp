// The profiler: what fits in a frame, the scopes, the frame loop's
// sections and the bars Render draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug/debug_manager_task.h"
#include "debug/profile_scope.h"
#include "debug/profile_task.h"
#include "engine/graphics/colors.h"
#include "tests/debug/debug_run.h"

namespace {

using debug::ProfileRecord;
using debug::ProfileScope;
using debug::ProfileTask;
using qor::graphics::Colors;

// A frame has to run first so that the manager and its profile task can be used. That frame leaves
// the frame loop's own sections behind, and ResetFrame removes them so that each test counts from
// 0.
class Profiler : public ::testing::Test {
protected:
    void SetUp() override {
        run_.Frame();
        profile_ = run_.Manager()->GetProfileTask();
        profile_->ResetFrame();
    }
    fixtures::DebugRun run_{{}};
    std::shared_ptr<ProfileTask> profile_;
};

// A frame holds 64 records. The outer section and 63 inner ones fill it, so the next one is
// refused. Its scope must remember that: if its destructor called End anyway, it would close the
// outer section and spoil that section's time.
TEST_F(Profiler, TheSixtyFifthSectionFailsAndItsScopeClosesNothing) {
    ProfileScope outer(&run_.App(), "outer", Colors::Blue);
    // The scope is the loop body, so it closes at the end of each pass. At most two sections are
    // open at once, which keeps the limit on open sections out of this test.
    for (int i = 1; i < ProfileTask::kMaxRecords; ++i) ProfileScope inner(&run_.App(), "inner", Colors::Red);
    ASSERT_EQ(profile_->GetRecordCount(), 64);
    ASSERT_EQ(profile_->GetOpenCount(), 1);
    {
        ProfileScope extra(&run_.App(), "extra", Colors::Red);
        EXPECT_FALSE(extra.IsOpen());
    }
    EXPECT_EQ(profile_->GetRecordCount(), 64);
    EXPECT_EQ(profile_->GetOpenCount(), 1) << "the outer section is still open";
    // An end of 0 ticks means that nothing has written the outer section's end time yet.
    EXPECT_EQ(profile_->GetRecord(0).end.ticks, 0);
}

// Here the nesting limit of 32 is reached while half of the 64 records are free. The refused
// section uses up no record, and each of the 32 successful Begin calls still finds its matching
// End.
TEST_F(Profiler, TheThirtyThirdOpenSectionFailsAndItsScopeClosesNothing) {
    for (int i = 0; i < ProfileTask::kMaxOpen; ++i) ASSERT_TRUE(profile_->Begin("open", Colors::Blue));
    {
        ProfileScope extra(&run_.App(), "extra", Colors::Red);
        EXPECT_FALSE(extra.IsOpen());
    }
    EXPECT_EQ(profile_->GetRecordCount(), 32);
    EXPECT_EQ(profile_->GetOpenCount(), 32);
    for (int i = 0; i < ProfileTask::kMaxOpen; ++i) EXPECT_TRUE(profile_->End());
    EXPECT_FALSE(profile_->End()) << "nothing open";
}

// Records are stored in the order sections begin, not the order they end. Section b closes before
// c opens, so both sit at depth 1. Scopes are destroyed in reverse, so c ends before a.
TEST_F(Profiler, SectionsNestAndKeepTheirNameColourAndDepth) {
    {
        ProfileScope a(&run_.App(), "a", Colors::Blue);
        { ProfileScope b(&run_.App(), "b", Colors::Red); }
        ProfileScope c(&run_.App(), "c", Colors::Aqua);
    }
    ASSERT_EQ(profile_->GetRecordCount(), 3);
    EXPECT_EQ(profile_->GetOpenCount(), 0);
    struct Want {
        const char* name;
        uint32_t colour;
        int depth;
    } want[] = {{"a", Colors::Blue, 0}, {"b", Colors::Red, 1}, {"c", Colors::Aqua, 1}};
    for (int i = 0; i < 3; ++i) {
        const ProfileRecord& r = profile_->GetRecord(i);
        EXPECT_STREQ(r.name, want[i].name);
        EXPECT_EQ(r.colour, want[i].colour);
        EXPECT_EQ(r.depth, want[i].depth);
        // Equal times are allowed, as the clock may not advance within so short a section.
        EXPECT_LE(r.start, r.end);
    }
    EXPECT_LE(profile_->GetRecord(0).start, profile_->GetRecord(1).start);
    EXPECT_GE(profile_->GetRecord(0).end, profile_->GetRecord(2).end) << "the outer section closes last";
}

// The y at index 30 is the last character that fits, so finding it at the end of 30 x's pins the
// cut to exactly 31.
TEST_F(Profiler, ANameIsCutTo31CharactersAndCopied) {
    std::string name(40, 'x');
    name[30] = 'y';
    ASSERT_TRUE(profile_->Begin(name.c_str(), Colors::Blue));
    // Overwriting the caller's string shows that the record holds its own copy, not the pointer it
    // was given.
    name.assign(40, 'z');  // a temporary may go away at once
    EXPECT_EQ(std::string(profile_->GetRecord(0).name), std::string(30, 'x') + "y");
    // A null name is accepted and stored as an empty one, so the caller needs no check.
    EXPECT_TRUE(profile_->Begin(nullptr, Colors::Blue));
    EXPECT_STREQ(profile_->GetRecord(1).name, "");
}

// Section a is left open on purpose: the reset must drop it as well as the finished b. Otherwise
// the next Begin would start at depth 1 instead of 0.
TEST_F(Profiler, ResetFrameClosesAndClearsEverything) {
    profile_->Begin("a", Colors::Blue);
    profile_->Begin("b", Colors::Blue);
    profile_->End();
    profile_->ResetFrame();
    EXPECT_EQ(profile_->GetRecordCount(), 0);
    EXPECT_EQ(profile_->GetOpenCount(), 0);
    EXPECT_FALSE(profile_->End());
    EXPECT_STREQ(profile_->GetRecord(0).name, "");
    ASSERT_TRUE(profile_->Begin("c", Colors::Red));
    EXPECT_EQ(profile_->GetRecord(0).depth, 0);
}

// Open sections need an end before they have a width to draw. The inner one may not end after the
// outer one, so that the bars stay nested.
TEST_F(Profiler, RenderEndsOpenSectionsAtTheCurrentTime) {
    profile_->Begin("a", Colors::Blue);
    profile_->Begin("b", Colors::Blue);
    profile_->Render();
    EXPECT_EQ(profile_->GetOpenCount(), 0);
    EXPECT_GE(profile_->GetRecord(1).end, profile_->GetRecord(1).start);
    EXPECT_GE(profile_->GetRecord(0).end, profile_->GetRecord(1).end);
}

// Render closes a, which is left open here, and draws both bars before the ticks. The eleven ticks
// stand 32 pixels apart, from x 8 to 328, and reach down one 10-pixel row for each depth in use:
// two rows make 20.
TEST_F(Profiler, RenderDrawsABarPerSectionOverElevenTicks) {
    profile_->Begin("a", Colors::Blue);
    profile_->Begin("b", Colors::Red);
    profile_->End();
    run_.Device().ClearCalls();
    profile_->Render();
    const auto quads = fixtures::DrawnQuads(run_.Device());
    ASSERT_EQ(quads.size(), 2u + 11u);
    for (int i = 0; i < 2; ++i) {
        // The times are real and differ between runs, so the expected bar is computed from the
        // record itself. (8, 648) is the profile's anchor at 1280 x 720.
        const auto want = debug::ProfileBarRect(profile_->GetRecord(i), 8, 648);
        EXPECT_FLOAT_EQ(quads[i].x, want.x);
        EXPECT_FLOAT_EQ(quads[i].y, want.y);
        EXPECT_NEAR(quads[i].width, want.width, 1e-3);
        EXPECT_FLOAT_EQ(quads[i].height, 8);
    }
    EXPECT_EQ(quads[0].colour, 0xC00000FFu) << "blue at alpha 192";
    EXPECT_EQ(quads[1].colour, 0xC0FF0000u);
    for (int i = 0; i <= 10; ++i) {
        const auto& tick = quads[2 + i];
        EXPECT_FLOAT_EQ(tick.x, 8.0f + 32.0f * i);
        EXPECT_FLOAT_EQ(tick.y, 648);
        EXPECT_FLOAT_EQ(tick.width, 1);
        EXPECT_FLOAT_EQ(tick.height, 20) << "two rows deep";
        EXPECT_EQ(tick.colour, 0x80FFFFFFu);
    }
}

// The ticks keep the height of one row even when no depth is in use.
TEST_F(Profiler, WithNoSectionsRenderDrawsOnlyTheTicksOneRowHigh) {
    run_.Device().ClearCalls();
    profile_->Render();
    const auto quads = fixtures::DrawnQuads(run_.Device());
    ASSERT_EQ(quads.size(), 11u);
    for (const auto& tick : quads) EXPECT_FLOAT_EQ(tick.height, 10);
}

// Hiding affects drawing alone: Begin still records. Render returns before it closes anything, so
// the open section remains until it is ended or the frame is reset.
TEST_F(Profiler, AHiddenProfileRendersNothingAndLeavesSectionsOpen) {
    profile_->SetDrawEnabled(false);
    profile_->Begin("a", Colors::Blue);
    run_.Device().ClearCalls();
    profile_->Render();
    EXPECT_TRUE(fixtures::DrawnQuads(run_.Device()).empty());
    EXPECT_EQ(profile_->GetOpenCount(), 1);
}

// The scale is 320 pixels for 1/60 s, or 19.2 per millisecond. A section from 4 to 6 ms thus runs
// from 76.8 to 115.2, and depth 1 puts it one 10-pixel row down.
TEST(ProfileBar, FourMillisecondsInForTwoAtDepthOne) {
    ProfileRecord r;
    r.start = qor::TimeSpan(4 * qor::TimeSpan::kTicksPerMillisecond);
    r.end = qor::TimeSpan(6 * qor::TimeSpan::kTicksPerMillisecond);
    r.depth = 1;
    const auto bar = debug::ProfileBarRect(r, 0, 0);
    EXPECT_FLOAT_EQ(bar.x, 76.8f);
    EXPECT_FLOAT_EQ(bar.x + bar.width, 115.2f);
    EXPECT_FLOAT_EQ(bar.y, 10);
    EXPECT_FLOAT_EQ(bar.height, 8);
    // One 60 Hz frame spans the 320 pixels of the ticks.
    r.start = qor::TimeSpan(0);
    r.end = qor::TimeSpan(qor::TimeSpan::kTicksPerSecond / 60);
    EXPECT_NEAR(debug::ProfileBarRect(r, 0, 0).width, 320.0f, 0.01f);
}

// An application that was never initialised has no profiler, and a null application cannot be
// asked for one. Callers may open a scope in either case without checking first.
TEST(ProfileScope, DoesNothingWithoutADebugManager) {
    AppGame app;
    ProfileScope scope(&app, "Update", Colors::Blue);
    EXPECT_FALSE(scope.IsOpen());
    EXPECT_FALSE(app.GetProfiler());
    ProfileScope none(nullptr, "Update", Colors::Blue);
    EXPECT_FALSE(none.IsOpen());
}

// The frame loop's own sections, in every run.
TEST(FrameLoopSections, EveryFrameRecordsUpdateAndDrawWithTheirSteps) {
    struct Want {
        const char* name;
        uint32_t colour;
        int depth;
    } const want[] = {
        {"Update", Colors::Blue, 0},           {"ContentUpdate", Colors::Red, 1}, {"SoundUpdate", Colors::White, 1},
        {"CheckSceneChange", Colors::Aqua, 1}, {"TaskUpdate", Colors::Blue, 1},   {"Draw", Colors::Yellow, 0},
        {"TaskDraw", Colors::Yellow, 1},
    };
    for (bool debugMode : {false, true}) {
        SCOPED_TRACE(debugMode);
        fixtures::DebugRun run({.debugMode = debugMode});
        // The second frame must again hold 7 records, not 14, which shows that the loop starts
        // each frame with an empty profile.
        for (int frame = 0; frame < 2; ++frame) {
            run.Frame();
            auto profile = run.Manager()->GetProfileTask();
            ASSERT_EQ(profile->GetRecordCount(), int(std::size(want)));
            EXPECT_EQ(profile->GetOpenCount(), 0);
            for (int i = 0; i < profile->GetRecordCount(); ++i) {
                const ProfileRecord& r = profile->GetRecord(i);
                EXPECT_STREQ(r.name, want[i].name);
                EXPECT_EQ(r.colour, want[i].colour) << want[i].name;
                EXPECT_EQ(r.depth, want[i].depth) << want[i].name;
            }
            EXPECT_LE(profile->GetRecord(4).end, profile->GetRecord(0).end) << "TaskUpdate inside Update";
            EXPECT_LE(profile->GetRecord(0).end, profile->GetRecord(5).start) << "Draw after Update";
        }
    }
}

// The bars have to cover what the draw walk puts down, so they are looked for at the end of the
// quads: 7 bars and then 11 ticks make the last 18, the first of them the Update bar and the last
// the tick at 8 + 320.
TEST(FrameLoopSections, TheBarsDrawAfterTheDrawWalkOnlyWhileShown) {
    for (bool debugMode : {false, true}) {
        SCOPED_TRACE(debugMode);
        fixtures::DebugRun run({.debugMode = debugMode});
        run.Frame();
        run.Device().ClearCalls();
        run.Frame();
        // FPS and heap draw in the walk; the profile's 7 bars and 11 ticks come last.
        const auto quads = fixtures::DrawnQuads(run.Device());
        if (!debugMode) {
            EXPECT_TRUE(quads.empty());
            continue;
        }
        // Checked first because the index size() - 18 would wrap around with fewer quads.
        ASSERT_GE(quads.size(), 18u);
        EXPECT_EQ(quads.back().colour, 0x80FFFFFFu);
        EXPECT_FLOAT_EQ(quads.back().x, 8 + 320);
        EXPECT_EQ(quads[quads.size() - 18].colour, 0xC00000FFu) << "the Update bar";
    }
}

// The enemy manager's draw section: opened at one draw key, closed at a later one.
TEST_F(Profiler, ASpanClosesOnlyTheSectionItOpened) {
    // A span is opened and closed by separate calls instead of by a C++ scope, so it must know
    // whether its Open succeeded. With 10 records used it takes the eleventh; with 64 used it gets
    // none, and Close must then return false and leave the outer section alone.
    struct Case {
        const char* what;
        int filled;  // records used before the span opens
        bool opens;
    } cases[] = {{"room left", 10, true}, {"a full frame", ProfileTask::kMaxRecords, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case ends with its outer section still open, so the state is cleared before
        // the next.
        profile_->ResetFrame();
        ASSERT_TRUE(profile_->Begin("outer", Colors::Blue));
        // Starts at 1 because the outer section already uses one record. The fillers close at once
        // and add no depth.
        for (int i = 1; i < c.filled; ++i) {
            profile_->Begin("filler", Colors::Red);
            profile_->End();
        }
        debug::ProfileSpan span;
        EXPECT_EQ(span.Open(&run_.App(), "EnemyManager::Draw", Colors::DarkRed), c.opens);
        {
            ProfileScope between(&run_.App(), "between", Colors::Black);  // closed again before the span ends
        }
        EXPECT_EQ(span.Close(), c.opens);
        EXPECT_EQ(profile_->GetOpenCount(), 1) << "the outer section stays open";
        EXPECT_FALSE(span.Close()) << "a second close does nothing";
    }
}

// A failed Open leaves the span closed, so calling Close without checking the result is harmless.
TEST(ProfileSpan, WithoutADebugManagerOpensNothing) {
    AppGame app;
    debug::ProfileSpan span;
    EXPECT_FALSE(span.Open(&app, "EnemyManager::Draw", Colors::DarkRed));
    EXPECT_FALSE(span.Close());
}

}  // namespace
