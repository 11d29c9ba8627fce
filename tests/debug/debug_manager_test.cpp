// The debug manager and its widgets, run through the frame loop on a
// recording device.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "debug/debug_manager_task.h"
#include "debug/fps_task.h"
#include "debug/heap_task.h"
#include "debug/profile_task.h"
#include "debug/text_box_task.h"
#include "platform/input/key_codes.h"
#include "tests/debug/debug_run.h"

namespace {

using debug::DebugManagerTask;
using debug::WidgetBaseTask;
using fixtures::DebugRun;
namespace key = platform::input::key;

// These wrappers give the five getters one signature. Each getter's pointer converts to the
// WidgetBaseTask base on return, so a plain function pointer in the case table can name any of
// them.
std::shared_ptr<WidgetBaseTask> Fps(const DebugManagerTask& m) { return m.GetFPSTask(); }
std::shared_ptr<WidgetBaseTask> Heap(const DebugManagerTask& m) { return m.GetHeapTask(); }
std::shared_ptr<WidgetBaseTask> Profile(const DebugManagerTask& m) { return m.GetProfileTask(); }
std::shared_ptr<WidgetBaseTask> RightBox(const DebugManagerTask& m) { return m.GetRightTextBox(); }
std::shared_ptr<WidgetBaseTask> LeftBox(const DebugManagerTask& m) { return m.GetLeftTextBox(); }

// The expected numbers follow the viewport. The profile stands 72 pixels above the bottom edge
// (720 - 72 = 648, 640 - 72 = 568) and the right box starts 248 left of the right edge (1280 - 248
// = 1032, 480 - 248 = 232). The left box's y matches half the height less 160, giving 200 and 160.
// FPS and heap stay put at both sizes.
TEST(DebugManager, WidgetsSitAtTheirAnchorsOfTheViewport) {
    struct Case {
        uint32_t width, height;
        const char* widget;
        std::shared_ptr<WidgetBaseTask> (*get)(const DebugManagerTask&);
        float x, y;
    } cases[] = {
        {1280, 720, "FPS", Fps, 8, 8},
        {1280, 720, "heap", Heap, 8, 32},
        {1280, 720, "profile", Profile, 8, 648},
        {1280, 720, "right box", RightBox, 1032, 8},
        {1280, 720, "left box", LeftBox, 8, 200},
        {480, 640, "FPS", Fps, 8, 8},
        {480, 640, "heap", Heap, 8, 32},
        {480, 640, "profile", Profile, 8, 568},
        {480, 640, "right box", RightBox, 232, 8},
        {480, 640, "left box", LeftBox, 8, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.widget);
        // The device takes its size in the constructor, so every row needs a run of its own.
        DebugRun run({.width = c.width, .height = c.height});
        run.Frame();
        auto widget = c.get(*run.Manager());
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->GetPosition().x, c.x);
        EXPECT_EQ(widget->GetPosition().y, c.y);
    }
}

// Debug mode decides whether the layer is shown, not whether the manager is created. Code that
// records sections or fills text boxes therefore finds the manager in both modes.
TEST(DebugManager, ExistsAndRecordsInEveryRunButShowsOnlyInDebugMode) {
    for (bool debugMode : {false, true}) {
        SCOPED_TRACE(debugMode);
        DebugRun run({.debugMode = debugMode});
        run.Frame();
        auto m = run.Manager();
        ASSERT_TRUE(m);
        EXPECT_EQ(run.App().GetTaskManager()->GetRootTask()->GetChildren().front(), m) << "the root's first child";
        EXPECT_EQ(m->IsLayerShown(), debugMode);
        EXPECT_TRUE(m->GetFPSTask() && m->GetHeapTask() && m->GetProfileTask() && m->GetRightTextBox() &&
                    m->GetLeftTextBox());
        // The records of a frame can still be read after it has rendered, so the count is taken
        // here without opening a section by hand.
        EXPECT_GT(m->GetProfileTask()->GetRecordCount(), 0);
        EXPECT_EQ(m->GetHeapTask()->GetMode(), debug::HeapTask::kHex);
        EXPECT_TRUE(m->GetWhiteTexture() && m->GetFont());
    }
}

// What each of keys 1 to 6 switches, read back as a number.
struct ToggleCase {
    const char* what;
    int code;
    // Reads the switched value from the manager afresh at each call, so one test body can compare
    // it before and after a press whatever its real type is.
    std::function<int(const DebugManagerTask&)> state;
};

// Five keys flip a flag, cast to int here. Key 3 steps a mode with three values, so the test asks
// for a changed value rather than an inverted one.
const ToggleCase kToggles[] = {
    {"1: the layer", key::k1, [](const DebugManagerTask& m) { return int(m.IsLayerShown()); }},
    {"2: FPS", key::k2, [](const DebugManagerTask& m) { return int(m.GetFPSTask()->IsDrawEnabled()); }},
    {"3: heap mode", key::k3, [](const DebugManagerTask& m) { return m.GetHeapTask()->GetMode(); }},
    {"4: profile", key::k4, [](const DebugManagerTask& m) { return int(m.GetProfileTask()->IsDrawEnabled()); }},
    {"5: right box", key::k5, [](const DebugManagerTask& m) { return int(m.GetRightTextBox()->IsDrawEnabled()); }},
    {"6: left box", key::k6, [](const DebugManagerTask& m) { return int(m.GetLeftTextBox()->IsDrawEnabled()); }},
};

// Script frames count from 0. Frame 0 has the key up and gives the value before, frame 1 is the
// press, and frames 2 to 4 still hold the key. A toggle driven by the key's level instead of its
// edge would change the value again in those last three frames.
TEST(DebugManager, EachNumberKeyTogglesOncePerPressInDebugModeOnly) {
    for (bool debugMode : {true, false}) {
        for (const ToggleCase& c : kToggles) {
            SCOPED_TRACE(std::string(c.what) + (debugMode ? " in debug mode" : " outside debug mode"));
            auto script = std::make_shared<platform::input::ScriptedInput>();
            script->HoldKey(1, 4, c.code);  // held for four frames
            DebugRun run({.debugMode = debugMode}, script);
            run.Frame();
            const int before = c.state(*run.Manager());
            run.Frame();
            const int toggled = c.state(*run.Manager());
            for (int i = 0; i < 3; ++i) run.Frame();
            EXPECT_EQ(c.state(*run.Manager()), toggled) << "a held key toggles once";
            // Outside debug mode the same press must leave the state alone, and that includes key
            // 1, so the layer cannot be switched on from there.
            if (debugMode)
                EXPECT_NE(toggled, before);
            else
                EXPECT_EQ(toggled, before);
        }
    }
}

// The key is down in frames 1, 3 and 5 and up in between, so each press is a new edge. Each pass
// runs an even frame, reads the mode, then runs the odd frame with the press. The reads after
// frames 0, 2, 4 and 6 give 1 (hex), 2 (megabytes), 0 (hidden) and 1 again.
TEST(DebugManager, KeyThreeCyclesTheHeapModeThroughHidden) {
    auto script = std::make_shared<platform::input::ScriptedInput>();
    for (int press : {1, 3, 5}) script->HoldKey(press, press, key::k3);
    DebugRun run({}, script);
    std::vector<int> modes;
    for (int frame = 0; frame < 7; frame += 2) {
        run.Frame();
        modes.push_back(run.Manager()->GetHeapTask()->GetMode());
        run.Frame();
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 0, 1}));
}

// Text lives for one frame at most: whoever wants a line on screen has to write it again after
// each update. Both SetText and AddText are tried, since either kind of content must go.
TEST(DebugManager, TextBoxesAreEmptiedAtEveryUpdate) {
    DebugRun run({});
    run.Frame();
    run.Manager()->GetRightTextBox()->SetText(u"enemy 12");
    run.Manager()->GetLeftTextBox()->AddText(u"rank 3");
    run.Frame();
    EXPECT_TRUE(run.Manager()->GetRightTextBox()->GetText().empty());
    EXPECT_TRUE(run.Manager()->GetLeftTextBox()->GetText().empty());
}

// The archive is written without the texture and the font, so loading them finds nothing. The
// widgets must then skip drawing, and the frame loop must carry on.
TEST(DebugManager, WithoutTextureOrFontTheWidgetsDrawNothing) {
    DebugRun run({.withContent = false});
    run.Frame();
    run.Manager()->GetRightTextBox()->SetText(u"text");
    // Drops what the first frame recorded, so the check below covers the second frame alone.
    run.Device().ClearCalls();
    run.Frame();
    EXPECT_TRUE(run.Device().CallsOf(platform::gfx::RecordingDevice::Kind::DrawIndexedTriangleList).empty());
    EXPECT_GT(run.Manager()->GetProfileTask()->GetRecordCount(), 0) << "the profiler still records";
}

// The rate is one over the elapsed time: 1/50 s reads 50.00 and 1/60 s reads 60.00, with no
// averaging over frames. A frame of zero seconds has no rate, so the earlier text stays instead of
// a division by zero.
TEST(FPSWidget, ShowsTheRateOfTheLastFrameAndKeepsItOverAFrameOfNoTime) {
    DebugRun run({});
    run.Frame(1.0f / 50.0f);
    auto fps = run.Manager()->GetFPSTask();
    EXPECT_EQ(fps->GetText(), u"FPS: 50.00");
    run.Frame(0.0f);
    EXPECT_EQ(fps->GetText(), u"FPS: 50.00");
    run.Frame(1.0f / 60.0f);
    EXPECT_EQ(fps->GetText(), u"FPS: 60.00");
}

// The text is queued twice, and later quads cover earlier ones, so the black copy has to come
// first. "FPS: 50.00" is 10 glyphs, the space included, which makes 20 quads: 0 to 9 are the
// shadow from (9, 9), and 10 to 19 the white text from the anchor (8, 8).
TEST(FPSWidget, DrawsAShadowOnePixelRightAndDownThenTheWhiteText) {
    DebugRun run({});
    run.Frame(1.0f / 50.0f);
    // The frame has already drawn the widget once. Clearing here leaves the direct Draw below as
    // the sole source of quads.
    run.Device().ClearCalls();
    run.Manager()->GetFPSTask()->Draw(nullptr, DebugManagerTask::kDrawKey);
    const auto quads = fixtures::DrawnQuads(run.Device());
    const size_t glyphs = std::u16string(u"FPS: 50.00").size();
    ASSERT_EQ(quads.size(), 2 * glyphs);
    EXPECT_EQ(quads[0].colour, 0xFF000000u);
    EXPECT_EQ(quads[0].x, 9.0f);
    EXPECT_EQ(quads[0].y, 9.0f);
    EXPECT_EQ(quads[glyphs].colour, 0xFFFFFFFFu);
    EXPECT_EQ(quads[glyphs].x, 8.0f);
    EXPECT_EQ(quads[glyphs].y, 8.0f);
}

}  // namespace
