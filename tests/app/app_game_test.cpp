/*
 * Checks the application from its window size arithmetic up to whole runs. The first tests call
 * the free functions with tables of settings; the others run a game in a fresh folder against a
 * recording backend. The backend and LoggingGame write to one shared log, so a test can compare
 * the order of game steps and backend calls. A script tells the backend when to quit or what to
 * fail, and the saved files are read back after the run.
 */
#include "app/app_game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/recording_backend.h"
#include "platform/system/read_file.h"

namespace {

// One row: the settings that go in and the window size that must come out.
struct SizeCase {
    const char* what;
    int mode, windowScale, fullScreenScale, rotation;
    int width, height;
};

// The base size is 480x640. A scale of 150 gives 720x960, and either quarter turn swaps the sides
// to 960x720. Debug mode gives 1280x720 whatever the scale and rotation are.
TEST(AppGameWindowSize, FollowsModeScaleAndRotation) {
    const SizeCase cases[] = {
        {"defaults", 0, 100, 100, 0, 480, 640},
        {"window 150", 0, 150, 100, 0, 720, 960},
        {"window 125", 0, 125, 100, 0, 600, 800},
        {"window 50", 0, 50, 200, 0, 240, 320},
        {"window 75", 0, 75, 100, 0, 360, 480},
        {"window 150 clockwise", 0, 150, 100, 1, 960, 720},
        {"window 200 counterclockwise", 0, 200, 100, 2, 1280, 960},
        {"full screen uses its own scale", 1, 100, 200, 0, 960, 1280},
        {"full screen rotated by the window rotation", 1, 100, 150, 1, 960, 720},
        {"debug mode", 2, 150, 200, 1, 1280, 720},
        {"debug mode unrotated", 2, 50, 50, 0, 1280, 720},
    };
    for (const SizeCase& c : cases) {
        AppSettings s;
        s.screenMode = c.mode;
        s.windowScale = c.windowScale;
        s.fullScreenScale = c.fullScreenScale;
        // Only the window rotation is set, also for the full screen rows, which shows that full
        // screen takes its turn from this field.
        s.windowRotation = c.rotation;
        int w = 0, h = 0;
        WindowSizeFor(s, &w, &h);
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
    }
}

TEST(AppGameWindowSize, ScaleIsThatOfTheCurrentMode) {
    AppSettings s;
    s.windowScale = 150;
    s.fullScreenScale = 75;
    EXPECT_FLOAT_EQ(ScreenScaleFor(s), 1.5f);
    s.screenMode = AppSettings::kFullScreen;
    EXPECT_FLOAT_EQ(ScreenScaleFor(s), 0.75f);
    s.screenMode = AppSettings::kDebugMode;
    EXPECT_FLOAT_EQ(ScreenScaleFor(s), 1.0f);
    EXPECT_EQ(ScaledScreenWidthFor(s), 480);
}

// The mode before, whether settings exist, the device's windowed state, and the mode that must
// follow.
struct FollowCase {
    int mode;
    bool haveSettings;
    bool windowed;
    int expected;
};

// A device that is not windowed always gives mode 1 here. A windowed one turns 1 back into 0 but
// leaves debug mode 2 alone, and without settings the answer is 1 even for a windowed device.
TEST(AppGameScreenMode, FollowsTheDevicesWindowedState) {
    const FollowCase cases[] = {
        {0, true, true, 0},  {1, true, true, 0},  {2, true, true, 2},
        {0, true, false, 1}, {1, true, false, 1}, {2, true, false, 1},
        {0, false, true, 1}, {2, false, false, 1},
    };
    for (const FollowCase& c : cases)
        EXPECT_EQ(FollowScreenMode(c.mode, c.haveSettings, c.windowed), c.expected)
            << c.mode << " " << c.haveSettings << " " << c.windowed;
}

// A fresh folder to stand in for the program's folder; the working directory
// comes back afterwards.
class AppGameRun : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        root_ = std::filesystem::temp_directory_path() /
                ("krv_appgame_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, since old saves
        // would change the start-up.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        // The working directory goes back first, so the process does not stand in a folder that is
        // being deleted.
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(root_);
    }
    // Reads in binary to keep the line ends as they were written. A missing file gives an empty
    // string, so the comparison in the test fails rather than the read.
    std::string Read(const char* rel) {
        std::ifstream in(root_ / rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path saved_, root_;
};

// Writes the game's own steps into the backend's log.
class LoggingGame : public AppGame {
public:
    explicit LoggingGame(std::shared_ptr<platform::app::RecordingBackend::Log> log) : log_(std::move(log)) {}
    // Each override logs before it calls the base, so its entry stands ahead of the backend calls
    // that the base step makes.
    void Initialize() override {
        log_->push_back("initialize");
        AppGame::Initialize();
    }
    void LoadContent() override {
        log_->push_back("load content");
        AppGame::LoadContent();
    }
    void Update(qor::GameTime* t) override {
        log_->push_back("update");
        AppGame::Update(t);
    }
    void Draw(qor::GameTime* t) override {
        log_->push_back("draw");
        AppGame::Draw(t);
    }
    void UnloadContent() override {
        log_->push_back("unload content");
        AppGame::UnloadContent();
    }
    void Shutdown() override {
        // The window is looked up before the base shuts down, so the entry tells whether the run
        // had already given it up by then.
        log_->push_back(std::string("shutdown, window ") + (GetFramework() ? "still there" : "gone"));
        AppGame::Shutdown();
    }

private:
    std::shared_ptr<platform::app::RecordingBackend::Log> log_;
};

TEST_F(AppGameRun, StartsUpAndShutsDownInOrderAndWritesTheSaves) {
    auto log = std::make_shared<platform::app::RecordingBackend::Log>();
    platform::app::RecordingBackend::Script script;
    // Two frames give the two equal blocks from "update" to "present" in the expected log.
    script.quitAfterFrames = 2;
    {
        std::filesystem::create_directories(root_ / "save");
        // Scale 150 makes 720x960 and the clockwise turn swaps it, hence the 960x720 in the log.
        std::ofstream(root_ / "save/KRV.ini", std::ios::binary)
            << "[SCREEN SETTING]\r\nWINDOW SCALE=150\r\nWINDOW ROTATION=CLOCKWISE\r\n";
    }
    LoggingGame game(log);
    game.SetProgramFolder(root_.string());
    game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
    EXPECT_EQ(game.Run(), 0);
    const std::vector<std::string> expected = {
        "initialize", "backend init", "create window Korvane 960x720", "create device windowed 960x720",
        "load content",
        "update", "draw", "clear", "clear target", "present",
        "update", "draw", "clear", "clear target", "present",
        "unload content", "destroy device", "destroy window", "backend quit",
        "shutdown, window gone",
    };
    // Comparing the whole log checks the order and also that no extra step or call was made.
    EXPECT_EQ(*log, expected);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "save/replay151"));
    // No score file was there at the start, so the run must write the default rankings. The
    // temporaries live until the end of the full expression, so the pointer is still good while
    // the string copies the 672 bytes.
    EXPECT_EQ(Read("save/score.dat"), std::string(reinterpret_cast<const char*>(ScoreData().Write().GetData()), 672));
    std::string ini = Read("save/KRV.ini");
    EXPECT_NE(ini.find("WINDOW SCALE=150\r\n"), std::string::npos);
    // This key was not in the file at the start; finding it shows that the save adds the settings
    // the file lacked.
    EXPECT_NE(ini.find("KB SELECT=1\r\n"), std::string::npos);
    // Game time moves on by a fixed 166666 ticks a frame, not by the time the test really takes.
    EXPECT_EQ(game.GetGameTime()->totalGameTime.ticks, 2 * 166666);
}

TEST_F(AppGameRun, AnObserverHasALastLookOnceTheLoopEndsBeforeAnythingIsUnloaded) {
    // Logs both observer calls into the same log as the game, so their place among the other steps
    // can be checked.
    struct Watcher : platform::app::FrameObserver {
        void AfterRender(uint64_t frame) override { log->push_back("after render " + std::to_string(frame)); }
        void AfterLastFrame() override { log->push_back("after last frame"); }
        std::shared_ptr<platform::app::RecordingBackend::Log> log;
    };
    // However the loop is ended: the window closed, or a quit request.
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "window closed" : "quit requested");
        auto log = std::make_shared<platform::app::RecordingBackend::Log>();
        platform::app::RecordingBackend::Script script;
        // In the other pass the script gets no frame limit from the test; there the observer ends
        // the loop.
        if (closed) script.quitAfterFrames = 2;
        Watcher watcher;
        watcher.log = log;
        struct Quitter : Watcher {
            void AfterRender(uint64_t frame) override {
                // The base call keeps the "after render" entry, so the checks below hold for both
                // observers.
                Watcher::AfterRender(frame);
                if (frame == 2) qor::Game::Exit();
            }
        } quitter;
        quitter.log = log;
        LoggingGame game(log);
        game.SetProgramFolder(root_.string());
        // The game is given a plain pointer, so both observers are declared before the game and
        // outlive it.
        game.SetFrameObserver(closed ? &watcher : &quitter);
        game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
        game.Run();
        const auto last = std::find(log->begin(), log->end(), "after last frame");
        // Has to stop the test on failure, because the iterator is dereferenced below.
        ASSERT_NE(last, log->end());
        EXPECT_EQ(std::count(log->begin(), log->end(), "after last frame"), 1);
        // The neighbours in the log pin the moment: the last frame has been presented and the
        // content is still loaded.
        EXPECT_EQ(*(last - 1), "present") << "after the last frame";
        EXPECT_NE(std::find(log->begin(), last, "after render 2"), last);
        EXPECT_EQ(*(last + 1), "unload content");
    }
}

// A window system, window or drawing device that cannot start shows one
// error box, still writes the settings and rankings, and ends the run with a
// failure status.
TEST_F(AppGameRun, StartUpFailuresShowOneBoxWriteTheSavesAndFail) {
    // The rows differ in how far start-up gets, and the end of the log undoes only what was
    // started: no "backend quit" if the backend failed to start, no "destroy window" if there was
    // no window, no "destroy device" if there was no device. Content is loaded and unloaded in all
    // three.
    struct Case {
        const char* what;
        bool failInit, failWindow, failDevice;
        std::vector<std::string> start;  // the log up to the error box
        std::vector<std::string> end;    // and after it
    } cases[] = {
        {"no window system",
         true,
         false,
         false,
         {"initialize", "backend init"},
         {"load content", "unload content", "shutdown, window gone"}},
        {"no window",
         false,
         true,
         false,
         {"initialize", "backend init", "create window Korvane 480x640"},
         {"load content", "unload content", "backend quit", "shutdown, window gone"}},
        {"no drawing device",
         false,
         false,
         true,
         {"initialize", "backend init", "create window Korvane 480x640", "create device windowed 480x640 failed"},
         {"load content", "unload content", "destroy window", "backend quit", "shutdown, window gone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one folder, so the saves are removed to make sure that the files read
        // below come from this pass.
        std::filesystem::remove_all(root_ / "save");
        auto log = std::make_shared<platform::app::RecordingBackend::Log>();
        platform::app::RecordingBackend::Script script;
        script.failInit = c.failInit;
        script.failWindow = c.failWindow;
        script.failDevice = c.failDevice;
        // Ten frames would be allowed, yet the expected logs hold no update or draw: the loop must
        // not run after a failed start.
        script.quitAfterFrames = 10;
        LoggingGame game(log);
        game.SetProgramFolder(root_.string());
        game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
        EXPECT_EQ(game.Run(), 1);
        const size_t n = c.start.size();
        // One entry between the two parts is the error box. For "no window system" that is 2 + 1 +
        // 3 = 6 entries. The test stops on a mismatch, as the lines below index by these counts.
        ASSERT_EQ(log->size(), n + 1 + c.end.size()) << testing::PrintToString(*log);
        EXPECT_EQ(std::vector<std::string>(log->begin(), log->begin() + long(n)), c.start);
        // rfind with position 0 can match only at the very start, so this tests the prefix and
        // leaves the message text open.
        EXPECT_EQ((*log)[n].rfind("error box Korvane: ", 0), 0u) << (*log)[n];
        EXPECT_EQ(std::vector<std::string>(log->begin() + long(n) + 1, log->end()), c.end);
        EXPECT_EQ(Read("save/score.dat").size(), 672u);
        // There was no settings file, so the saved one must equal the serialized defaults; the
        // failure itself leaves no trace in it.
        EXPECT_EQ(Read("save/KRV.ini"), AppSettings().Serialize());
    }
}

TEST_F(AppGameRun, DamagedRankingsFileLeavesTheDefaultsAndIsRewrittenWhole) {
    std::filesystem::create_directories(root_ / "save");
    // Five bytes only, far short of the 672 of a whole file.
    std::ofstream(root_ / "save/score.dat", std::ios::binary) << "SCOR\x18";
    auto log = std::make_shared<platform::app::RecordingBackend::Log>();
    platform::app::RecordingBackend::Script script;
    script.quitAfterFrames = 1;
    AppGame game;
    game.SetProgramFolder(root_.string());
    game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
    game.Run();
    // Equal to freshly made rankings, so nothing was taken over from the damaged file.
    EXPECT_EQ(Read("save/score.dat"), std::string(reinterpret_cast<const char*>(ScoreData().Write().GetData()), 672));
}

// Two sizes are in play: the device gets the stored 800x600, while the window size to return to
// comes from the scale, 480x640 times 2 = 960x1280.
TEST_F(AppGameRun, FullScreenStartUsesTheFullScreenSizeAndRemembersTheWindowSize) {
    std::filesystem::create_directories(root_ / "save");
    std::ofstream(root_ / "save/KRV.ini", std::ios::binary)
        << "[SCREEN SETTING]\nSCREEN MODE=FULL SCREEN\nFULL SCREEN SCALE=200\nFULL SCREEN WIDTH=800\nFULL SCREEN HEIGHT=600\n";
    auto log = std::make_shared<platform::app::RecordingBackend::Log>();
    platform::app::RecordingBackend::Script script;
    script.quitAfterFrames = 1;
    AppGame game;
    game.SetProgramFolder(root_.string());
    game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
    game.Run();
    // A plain AppGame logs no steps of its own, so the entries are backend init, window, device,
    // and the device has index 2.
    EXPECT_EQ((*log)[2], "create device fullscreen 800x600");
    int w = 0, h = 0;
    qor::GetWindowModeSize(&w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 1280);
    // The file was given with bare line feeds; the saved one ends its lines with CR LF.
    EXPECT_NE(Read("save/KRV.ini").find("SCREEN MODE=FULL SCREEN\r\n"), std::string::npos);
}

TEST_F(AppGameRun, ScreenModeSwitchHappensBetweenFramesAndIsSaved) {
    auto log = std::make_shared<platform::app::RecordingBackend::Log>();
    platform::app::RecordingBackend::Script script;
    script.quitAfterFrames = 3;
    struct Switch : platform::app::FrameObserver {
        void AfterRender(uint64_t frame) override {
            // Asks for the switch in the middle of a run, from inside the first frame's observer
            // call.
            if (frame == 1) qor::RequestScreenModeChange(true);
        }
    } observer;
    AppGame game;
    game.SetProgramFolder(root_.string());
    game.SetFrameObserver(&observer);
    game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
    game.Run();
    // 1024x768 is the default full screen size, as this run starts without a settings file.
    auto change = std::find(log->begin(), log->end(), "change device fullscreen 1024x768");
    ASSERT_NE(change, log->end());
    // The request was made during a frame, but the entry before the change is "present": that
    // frame was shown before the device changed.
    EXPECT_EQ(*(change - 1), "present");
    // Carrying out the switch must also clear the request, or it would still be pending after the
    // run.
    EXPECT_FALSE(qor::IsScreenModeChangePending());
    EXPECT_NE(Read("save/KRV.ini").find("SCREEN MODE=FULL SCREEN\r\n"), std::string::npos);
}

}  // namespace

namespace {

// The toggle event must lead to the same device change and the same saved mode as a requested
// switch.
TEST_F(AppGameRun, AltEnterInWindowModeIsSavedAsFullScreen) {
    auto log = std::make_shared<platform::app::RecordingBackend::Log>();
    platform::app::RecordingBackend::Script script;
    script.quitAfterFrames = 2;
    auto backend = std::make_unique<platform::app::RecordingBackend>(script, log);
    // Queued before the backend is moved into the game, since the test's own pointer is empty
    // after that.
    backend->QueueEvent(1, platform::app::Event{platform::app::EventType::kToggleFullScreen});
    AppGame game;
    game.SetProgramFolder(root_.string());
    game.SetAppBackend(std::move(backend));
    game.Run();
    EXPECT_NE(std::find(log->begin(), log->end(), "change device fullscreen 1024x768"), log->end());
    EXPECT_NE(Read("save/KRV.ini").find("SCREEN MODE=FULL SCREEN\r\n"), std::string::npos);
}

}  // namespace
