// The services wired into the application object: content at start-up, the
// input words and debug keys of the frame loop, the screen and fade tasks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app_game.h"
#include "app/game_screen_task.h"
#include "app/scene_kit/fade_task.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/input/direct_input_manager.h"
#include "engine/input/input_manager.h"
#include "platform/app/recording_backend.h"
#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"
#include "tests/fixtures/content_fixtures.h"
#include "tools/content/archive_writer.h"

namespace {

// Counts the update steps and records player 0's SHOT bit in each.
class StepCounter : public qor::GameTask {
public:
    StepCounter() : qor::GameTask(nullptr, "StepCounter") {}
    // The step is counted before input is looked at, so steps are right even when there is no
    // player input object.
    void Update(qor::GameTime*) override {
        ++steps;
        auto* input = qor::input::GetPlayerInput();
        if (input && input->IsHeld(qor::input::kButtonShot)) ++shotHeld;
        if (input && input->IsTriggered(qor::input::kButtonShot)) ++shotTriggered;
    }
    int steps = 0, shotHeld = 0, shotTriggered = 0;
};

// Hooks into content loading to add the counter task and to copy the debug flag and version text,
// so a test can check them after Run has returned.
class CountingGame : public AppGame {
public:
    void LoadContent() override {
        // The base call comes first because the lines below read the task manager, the debug flag
        // and the text table.
        AppGame::LoadContent();
        // Keeping the shared pointer lets the tests read the counts after the game loop has ended.
        counter = GetTaskManager()->GetRootTask()->AddChild(new StepCounter);
        debugAtLoad = IsDebugMode();
        auto text = GetTextTable();
        // Building a string from a null pointer is undefined, so a missing entry is turned into an
        // empty string. Without a table, version simply stays empty.
        if (text) version = text->GetString(u"VERSION_TEXT") ? text->GetString(u"VERSION_TEXT") : u"";
    }
    std::shared_ptr<StepCounter> counter;
    bool debugAtLoad = false;
    std::u16string version;
};

class AppWiring : public ::testing::Test {
protected:
    // ASSERT macros leave only this helper, not the calling test. The create_directories check
    // also fails if the content folder already exists, so a test that calls this twice must remove
    // the folder in between.
    void WriteStatic(bool debug) {
        tools::ArchiveWriter w;
        w.Add("text.tsv", fixtures::Utf16Tsv("VERSION_TEXT\tv1.0\n"), tools::ArchiveWriter::Packing::kPacked);
        // The entry is empty: its presence in the archive is what turns debug mode on.
        if (debug) w.Add("__debug.txt", std::string());
        ASSERT_TRUE(std::filesystem::create_directories(root_.Path() + "/content"));
        ASSERT_TRUE(w.WriteFile(root_.File("content/static.pac")));
    }
    // Runs one game against a recording backend that quits after the given number of frames. The
    // input factory is static, so it has to be set before Run and reset afterwards, or the next
    // test would inherit this script.
    void Run(CountingGame& game, int frames, std::shared_ptr<platform::input::ScriptedInput> script = nullptr) {
        if (script) {
            qor::input::DirectInputManager::SetBackendFactory(
                [script] { return platform::input::CreateScriptedInputBackend(script); });
        }
        platform::app::RecordingBackend::Script s;
        s.quitAfterFrames = frames;
        game.SetProgramFolder(root_.Path());
        game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(
            s, std::make_shared<platform::app::RecordingBackend::Log>()));
        game.Run();
        qor::input::DirectInputManager::SetBackendFactory(nullptr);
    }
    // Puts back the working directory noted when the fixture was built, so a change made during a
    // run does not reach later tests.
    void TearDown() override { std::filesystem::current_path(saved_); }
    std::filesystem::path saved_ = std::filesystem::current_path();
    fixtures::TempDir root_;
};

TEST_F(AppWiring, StaticArchiveGivesTheTextTableAndTheDebugSwitch) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        // The second pass needs the folder gone, because WriteStatic insists on creating it.
        std::filesystem::remove_all(root_.Path() + "/content");
        WriteStatic(debug);
        CountingGame game;
        Run(game, 1);
        EXPECT_EQ(game.debugAtLoad, debug);
        EXPECT_EQ(game.version, u"v1.0");
    }
}

TEST_F(AppWiring, MissingStaticArchiveLeavesDebugOffAndNoTable) {
    CountingGame game;
    Run(game, 2);
    EXPECT_FALSE(game.debugAtLoad);
    EXPECT_TRUE(game.version.empty());
    // The loop still runs one step a frame when there is no content to load.
    EXPECT_EQ(game.counter->steps, 2);
}

TEST_F(AppWiring, InputWordPerStepAndRightCtrlFastForwardsOnlyInDebugMode) {
    using namespace platform::input::key;
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        std::filesystem::remove_all(root_.Path() + "/content");
        WriteStatic(debug);
        auto script = std::make_shared<platform::input::ScriptedInput>();
        // The first two arguments are the first and last frame of the hold, both included and
        // counted from 0. An end of 100 simply outlasts the three frames, and a start of 1 means
        // the second frame.
        script->HoldKey(0, 100, kRightCtrl);
        script->HoldKey(1, 100, kZ);  // SHOT from the second frame on
        CountingGame game;
        Run(game, 3, script);
        // Two steps a frame with Right Ctrl in debug mode; one otherwise.
        EXPECT_EQ(game.counter->steps, debug ? 6 : 3);
        // Held in every step of frames 2 and 3; newly pressed only in the
        // first step of frame 2.
        EXPECT_EQ(game.counter->shotHeld, debug ? 4 : 2);
        EXPECT_EQ(game.counter->shotTriggered, 1);
    }
}

TEST_F(AppWiring, DebugPauseFreezesTasksAndShiftPSteps) {
    using namespace platform::input::key;
    WriteStatic(true);
    auto script = std::make_shared<platform::input::ScriptedInput>();
    script->HoldKey(1, 1, kP);          // pause at frame 1
    script->HoldKey(4, 4, kLeftShift);  // Shift+P at frame 4: one step
    script->HoldKey(4, 4, kP);
    CountingGame game;
    Run(game, 7, script);
    // Frame 0 runs, frame 1 pauses, frames 2-3 frozen, frame 4 steps once,
    // frames 5-6 frozen.
    EXPECT_EQ(game.counter->steps, 2);
    // A single step advances the tasks once without ending the pause.
    EXPECT_TRUE(game.IsDebugPaused());
}

TEST(FadeTask, AlphaFollowsTheCounter) {
    // clang-format off
    struct Case {
        // The top byte of color is the full opacity that the fade scales by its progress: 255 x
        // 30/60 is 127.5, cut to 127, while a finished fade-out of 0x80000000 gives 0x80 = 128.
        int kind, frames, updates;
        uint32_t color, alpha;
    } cases[] = {
        {FadeTask::kFadeIn, 60, 1, 0xFF000000u, 250},   // 255 x 59/60, rounded down
        {FadeTask::kFadeIn, 60, 60, 0xFF000000u, 0},
        {FadeTask::kFadeIn, 60, 90, 0xFF000000u, 0},    // stops at its length
        {FadeTask::kFadeOut, 60, 30, 0xFF000000u, 127},
        {FadeTask::kFadeOut, 1, 1, 0xFF000000u, 255},   // the scenes' backdrop
        {FadeTask::kFadeOut, 60, 60, 0x80000000u, 128}, // half-opaque dimming
    };
    // clang-format on
    for (const auto& c : cases) {
        // The last argument decides whether the fade is started at construction; the idle object
        // below passes false, and its updates do not advance it.
        FadeTask fade(nullptr, 0, c.kind, c.frames, c.color, true);
        for (int i = 0; i < c.updates; ++i) fade.Update(nullptr);
        EXPECT_EQ(fade.CurrentAlpha(), c.alpha) << c.kind << " " << c.frames << " " << c.updates;
        // A fade counts as finished on the update that reaches its length, so a length of 1 needs
        // a single update.
        EXPECT_EQ(fade.IsFinished(), c.updates >= c.frames);
    }
    FadeTask idle(nullptr, 0, FadeTask::kFadeOut, 60, 0xFF000000u, false);
    for (int i = 0; i < 100; ++i) idle.Update(nullptr);
    EXPECT_FALSE(idle.IsFinished());  // never started, never finishes
}

TEST(GameScreenTask, ScaleRotationAndFilterByScreenMode) {
    using qor::graphics::kFilterLinear;
    using qor::graphics::kFilterPoint;
    // clang-format off
    struct Case {
        // The inputs hold a window pair and a full-screen pair, and the mode picks which one
        // counts. The rows give the two pairs different values, so using the wrong one shows up,
        // while debug mode ignores both and yields 100 with no turn. Scales of 100 and 200 expect
        // point filtering; 75 and 150, which do not map pixels evenly, expect linear.
        int mode, windowScale, windowRotation, fullScale, fullRotation;
        int scale;
        float degrees;
        int32_t filter;
    } cases[] = {
        {AppSettings::kWindowMode, 100, AppSettings::kNormal, 200, AppSettings::kClockwise, 100, 0.0f, kFilterPoint},
        {AppSettings::kWindowMode, 150, AppSettings::kNormal, 100, AppSettings::kNormal, 150, 0.0f, kFilterLinear},
        {AppSettings::kWindowMode, 200, AppSettings::kClockwise, 100, AppSettings::kNormal, 200, 90.0f, kFilterPoint},
        {AppSettings::kWindowMode, 75, AppSettings::kCounterClockwise, 100, AppSettings::kNormal, 75, 270.0f, kFilterLinear},
        {AppSettings::kFullScreen, 100, AppSettings::kNormal, 150, AppSettings::kClockwise, 150, 90.0f, kFilterLinear},
        {AppSettings::kDebugMode, 200, AppSettings::kClockwise, 200, AppSettings::kClockwise, 100, 0.0f, kFilterPoint},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The angle comes back in radians, so the table's degrees are converted before comparing.
        // A counter-clockwise quarter turn is given as 270 degrees, not as -90.
        auto p = GameScreenTask::PresentationFor(c.mode, c.windowScale, c.windowRotation, c.fullScale, c.fullRotation);
        EXPECT_EQ(p.scale, c.scale);
        EXPECT_FLOAT_EQ(p.angle, c.degrees * 3.1415927f / 180.0f);
        EXPECT_EQ(p.filter, c.filter);
    }
}

}  // namespace
