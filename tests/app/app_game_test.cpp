/*
 * Runs the game against a scripted backend that records window, device and frame calls, then
 * compares that log and the files left under save/ with what is expected. The first tests need no
 * run: they check window size, scale and screen mode as plain functions of the settings. The
 * AppGameRun fixture gives a run a folder of its own, and LoggingGame mixes the game's steps into
 * the backend's log so that the order between the two can be checked. The table of damaged saves
 * pairs a function that lays out a broken file with one that checks what a start and a shutdown
 * made of it.
 */
#include "app/app_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>

#include "platform/app/recording_backend.h"
#include "platform/system/read_file.h"
#include "tests/fixtures/fifo_fixture.h"

namespace {

// One set of settings and the window size it must give. Scales are percentages of a 480x640
// screen, and `what` names the row when it fails.
struct SizeCase {
    const char* what;
    int mode, windowScale, fullScreenScale, rotation;
    int width, height;
};

TEST(AppGameWindowSize, FollowsModeScaleAndRotation) {
    // At 150 percent 480x640 becomes 720x960, and a quarter turn either way swaps the sides to
    // 960x720. Where the two scales differ, the row shows which one was used: full screen at 200
    // gives 960x1280 although the window scale is 100. Debug mode is 1280x720 whatever the scales
    // and the rotation say.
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
        s.windowRotation = c.rotation;
        int w = 0, h = 0;
        WindowSizeFor(s, &w, &h);
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
    }
}

TEST(AppGameWindowSize, ScaleIsThatOfTheCurrentMode) {
    AppSettings s;
    // The two scales differ, so a function that read the wrong one would be caught. The mode is
    // not set yet, and the first check relies on the default being window mode.
    s.windowScale = 150;
    s.fullScreenScale = 75;
    EXPECT_FLOAT_EQ(ScreenScaleFor(s), 1.5f);
    s.screenMode = AppSettings::kFullScreen;
    EXPECT_FLOAT_EQ(ScreenScaleFor(s), 0.75f);
    s.screenMode = AppSettings::kDebugMode;
    EXPECT_FLOAT_EQ(ScreenScaleFor(s), 1.0f);
    // Still in debug mode: the scale is 1, so the scaled width is the plain 480 and not the 1280
    // of the debug window.
    EXPECT_EQ(ScaledScreenWidthFor(s), 480);
}

// The mode asked for, whether there are settings at all, the state the device is really in, and
// the mode that must come out.
struct FollowCase {
    int mode;
    bool haveSettings;
    bool windowed;
    int expected;
};

// A windowed device turns modes 0 and 1 into 0 but leaves debug mode 2 alone, and a full-screen
// device gives 1 for all three. Without settings the two rows expect 1, even where the device is
// windowed.
TEST(AppGameScreenMode, FollowsTheDevicesWindowedState) {
    // clang-format off
    const FollowCase cases[] = {
        {0, true, true, 0},  {1, true, true, 0},  {2, true, true, 2},
        {0, true, false, 1}, {1, true, false, 1}, {2, true, false, 1},
        {0, false, true, 1}, {2, false, false, 1},
    };
    // clang-format on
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
        // The process id and the test name make the folder unique, so test processes running side
        // by side do not share one.
        root_ =
            std::filesystem::temp_directory_path() / ("krv_appgame_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process that had the same id may have left a folder behind, and old saves in it would
        // change what the run reads.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        // Leaves the folder before deleting it, since a run may have made it the working
        // directory.
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(root_);
    }
    // Gives the raw bytes, so line ends can be compared as they were written. A file that is not
    // there reads as an empty string.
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
    // The overrides log first and call the base class second, so a step's entry stands ahead of
    // what the backend logs during that step.
    explicit LoggingGame(std::shared_ptr<platform::app::RecordingBackend::Log> log) : log_(std::move(log)) {}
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
        // The framework is asked before the base class shuts down, so the entry tells whether the
        // window had already gone by the time this step began.
        log_->push_back(std::string("shutdown, window ") + (GetFramework() ? "still there" : "gone"));
        AppGame::Shutdown();
    }

private:
    // Shared with the backend and the test, so the test can still read the log after the run.
    std::shared_ptr<platform::app::RecordingBackend::Log> log_;
};

TEST_F(AppGameRun, StartsUpAndShutsDownInOrderAndWritesTheSaves) {
    auto log = std::make_shared<platform::app::RecordingBackend::Log>();
    platform::app::RecordingBackend::Script script;
    // Two frames, which is why the update-to-present group stands twice in the expected log.
    script.quitAfterFrames = 2;
    {
        std::filesystem::create_directories(root_ / "save");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the run reads it. 150 percent turned clockwise is the 960x720 in the expected log.
        std::ofstream(root_ / "save/KRV.ini", std::ios::binary)
            << "[SCREEN SETTING]\r\nWINDOW SCALE=150\r\nWINDOW ROTATION=CLOCKWISE\r\n";
    }
    LoggingGame game(log);
    game.SetProgramFolder(root_.string());
    game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
    EXPECT_EQ(game.Run(), 0);
    // clang-format off
    const std::vector<std::string> expected = {
        "initialize", "backend init", "create window Korvane 960x720", "create device windowed 960x720",
        "load content",
        "update", "draw", "clear", "clear target", "present",
        "update", "draw", "clear", "clear target", "present",
        "unload content", "destroy device", "destroy window", "backend quit",
        "shutdown, window gone",
    };
    // clang-format on
    EXPECT_EQ(*log, expected);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "save/replay151"));
    // Rankings nobody has touched are written as 672 bytes: 32 bytes ahead of the rows and ten
    // rows of 64.
    EXPECT_EQ(Read("save/score.dat"), std::string(reinterpret_cast<const char*>(ScoreData().Write().GetData()), 672));
    std::string ini = Read("save/KRV.ini");
    EXPECT_NE(ini.find("WINDOW SCALE=150\r\n"), std::string::npos);
    // This key was not in the file written above, so the save has to fill in the settings that the
    // file lacked as well as keep those it had.
    EXPECT_NE(ini.find("KB SELECT=1\r\n"), std::string::npos);
    // Game time moves by a fixed step per frame, not by the time the test took: two steps of
    // 166666 make 333332.
    EXPECT_EQ(game.GetGameTime()->totalGameTime.ticks, 2 * 166666);
}

TEST_F(AppGameRun, AnObserverHasALastLookOnceTheLoopEndsBeforeAnythingIsUnloaded) {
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
        // Left unset for the quit request, so that there the loop is ended by the observer's call
        // to Exit.
        if (closed) script.quitAfterFrames = 2;
        // Declared before the game, as is the other observer, so both outlive the game that holds
        // a pointer to them.
        Watcher watcher;
        watcher.log = log;
        struct Quitter : Watcher {
            void AfterRender(uint64_t frame) override {
                // Logs before asking to quit, so both ways of ending leave the same entry for the
                // checks below.
                Watcher::AfterRender(frame);
                if (frame == 2) qor::Game::Exit();
            }
        } quitter;
        quitter.log = log;
        LoggingGame game(log);
        game.SetProgramFolder(root_.string());
        game.SetFrameObserver(closed ? &watcher : &quitter);
        game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
        game.Run();
        const auto last = std::find(log->begin(), log->end(), "after last frame");
        // Stops the test here if the entry is missing, because the lines below read its neighbours
        // in the log.
        ASSERT_NE(last, log->end());
        EXPECT_EQ(std::count(log->begin(), log->end(), "after last frame"), 1);
        // The last frame has to be presented before the observer gets its final look, even when
        // Exit was called during that frame.
        EXPECT_EQ(*(last - 1), "present") << "after the last frame";
        // The search ends at `last`, so getting `last` back means the entry is missing or came too
        // late.
        EXPECT_NE(std::find(log->begin(), last, "after render 2"), last);
        EXPECT_EQ(*(last + 1), "unload content");
    }
}

// A window system, window or drawing device that cannot start shows one
// error box, still writes the settings and rankings, and ends the run with a
// failure status.
TEST_F(AppGameRun, StartUpFailuresShowOneBoxWriteTheSavesAndFail) {
    // The end lists show that what never started is not torn down: there is no backend quit after
    // a failed start of the backend, and a window is destroyed only in the row where one was
    // created. Loading and unloading the content appear in all three.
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
        // Removes the saves of the row before, so the files checked at the end must come from this
        // run.
        std::filesystem::remove_all(root_ / "save");
        auto log = std::make_shared<platform::app::RecordingBackend::Log>();
        platform::app::RecordingBackend::Script script;
        script.failInit = c.failInit;
        script.failWindow = c.failWindow;
        script.failDevice = c.failDevice;
        // Would allow ten frames, yet the expected lists hold no update or draw: a failed start
        // must not enter the loop.
        script.quitAfterFrames = 10;
        LoggingGame game(log);
        game.SetProgramFolder(root_.string());
        game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
        EXPECT_EQ(game.Run(), 1);
        const size_t n = c.start.size();
        // The lists and the one error box must account for the whole log. With no window that is 3
        // + 1 + 4 = 8 entries. A second box would make the size wrong, and stopping here keeps the
        // indexing below within the log.
        ASSERT_EQ(log->size(), n + 1 + c.end.size()) << testing::PrintToString(*log);
        EXPECT_EQ(std::vector<std::string>(log->begin(), log->begin() + long(n)), c.start);
        // rfind from position 0 can match only at the start, so this checks the prefix and leaves
        // the wording of the message open.
        EXPECT_EQ((*log)[n].rfind("error box Korvane: ", 0), 0u) << (*log)[n];
        EXPECT_EQ(std::vector<std::string>(log->begin() + long(n) + 1, log->end()), c.end);
        EXPECT_EQ(Read("save/score.dat").size(), 672u);
        EXPECT_EQ(Read("save/KRV.ini"), AppSettings().Serialize());
    }
}

// The saves as players and their machines leave them, through one start and
// one shutdown of the game: nothing the file held is lost, a file the game
// could not read whole is kept beside the new one, and nothing blocks.
namespace damaged {

namespace fs = std::filesystem;

// A missing file gives an empty string, so comparing with a file that has content also checks that
// it exists.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::string Image(const ScoreData& s) {
    // Kept in a variable so that the bytes stay alive while they are copied into the string.
    const qor::BinData d = s.Write();
    return std::string(reinterpret_cast<const char*>(d.GetData()), d.GetSize());
}
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
// Ten rows that can be told apart; row 2 (table 0's third) damaged.
ScoreData TenRows() {
    ScoreData s;
    s.Clear();
    // The first five go to table 0 and the rest to table 1, with scores falling from 9000 to 5000
    // in each. For i = 7 that is table 1 with 7000 as its third row. Inserting from best to worst
    // keeps the rows in the order of i.
    for (int i = 0; i < 10; ++i) s.Insert(i / 5, 0, i, 9000 - 1000 * (i % 5), i < 5 ? u"NORMAL" : u"RANKER");
    return s;
}
std::string OneBadRow() {
    std::string file = Image(TenRows());
    // The third row starts at 32 + 64 * 2 = 160, so this sets byte 176. The rows of TenRows use
    // tables 0 and 1 alone, which makes the 2 a table that no good row here has.
    file[32 + 64 * 2 + 8 + 8] = 2;  // table 2
    return file;
}
// What should be left of OneBadRow: the nine others, an empty row last in table 0.
std::string NineRowsKept() {
    std::string file = OneBadRow();
    // Cuts out bytes 160 to 223, which moves the rows behind them up by one.
    file.erase(32 + 64 * 2, 64);
    // Table 0 now has four rows, from 32 to 287, so the empty row goes in at 288 as its fifth,
    // just ahead of table 1. It takes its first 8 bytes from an untouched image and fills the
    // other 56 with zeros, which brings the file back to 672 bytes.
    file.insert(32 + 64 * 4, Image(ScoreData()).substr(32, 8) + std::string(56, '\0'));
    return file;
}
const char kSettingsWithName[] = "[SYSTEM SETTING]\r\nUSER NAME=PILOT\r\n[SOUND SETTING]\r\nBGM VOLUME=70\r\n";
// Little-endian with its byte-order mark: the letter P becomes the bytes 50 00. This works for
// ASCII text alone, which is all the settings here contain.
std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    // The braces build a string of two characters, the second of them a zero byte; a plain literal
    // would end at that zero.
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// One damaged save: how to lay it out before the run and what must be true afterwards. The members
// are plain function pointers, so the lambdas in the table cannot capture anything.
struct Case {
    const char* what;
    const char* file;  // under save/
    void (*arrange)(const fs::path& file);
    void (*check)(const fs::path& save, const std::vector<std::string>& log);
};

// The rows share two rules: what can be read is carried into the new file, and where the old file
// could not be read whole, the checks look for its exact bytes under a .damaged name beside it.
const Case kCases[] = {
    {"score.dat with one bad row keeps the other nine", "score.dat",
     [](const fs::path& f) { std::ofstream(f, std::ios::binary) << OneBadRow(); },
     [](const fs::path& save, const std::vector<std::string>&) {
         EXPECT_EQ(Bytes(save / "score.dat"), NineRowsKept());
         // The copy is compared with the whole damaged file, bad row included, so nothing is lost
         // even though the new file drops that row.
         EXPECT_EQ(Bytes(save / "score.dat.damaged"), OneBadRow());
     }},
    {"score.dat with a newline after its rows keeps all ten", "score.dat",
     [](const fs::path& f) { std::ofstream(f, std::ios::binary) << Image(TenRows()) << "\n"; },
     [](const fs::path& save, const std::vector<std::string>&) {
         EXPECT_EQ(Bytes(save / "score.dat"), Image(TenRows()));
         // One byte too many is enough for a copy to be kept, although all ten rows were read.
         EXPECT_EQ(Bytes(save / "score.dat.damaged"), Image(TenRows()) + "\n");
     }},
    {"score.dat that is no rankings file", "score.dat",
     [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "SCOR\x18"; },
     [](const fs::path& save, const std::vector<std::string>&) {
         EXPECT_EQ(Bytes(save / "score.dat"), Image(ScoreData()));
         EXPECT_EQ(Bytes(save / "score.dat.damaged"), "SCOR\x18");
     }},
    {"an earlier copy is never written over", "score.dat",
     [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << "broken";
         // The first free name is taken already, so the copy of this run has to go to .damaged2.
         std::ofstream(f.string() + ".damaged", std::ios::binary) << "earlier";
     },
     [](const fs::path& save, const std::vector<std::string>&) {
         EXPECT_EQ(Bytes(save / "score.dat.damaged"), "earlier");
         EXPECT_EQ(Bytes(save / "score.dat.damaged2"), "broken");
     }},
    {"score.dat a link to nothing", "score.dat", [](const fs::path& f) { fs::create_symlink("elsewhere.dat", f); },
     [](const fs::path& save, const std::vector<std::string>&) {
         EXPECT_FALSE(fs::is_symlink(save / "score.dat"));
         EXPECT_EQ(Bytes(save / "score.dat"), Image(ScoreData()));
         // The link itself is moved aside, still naming its missing target, and a regular file
         // takes its place.
         EXPECT_EQ(fs::read_symlink(save / "score.dat.damaged"), "elsewhere.dat");
     }},
    {"score.dat a link to a damaged file is written through", "score.dat",
     [](const fs::path& f) {
         fs::create_directories(f.parent_path() / "synced");
         std::ofstream(f.parent_path() / "synced/scores", std::ios::binary) << OneBadRow();
         // The target is relative and so is resolved from the folder of the link, save/.
         fs::create_symlink("synced/scores", f);
     },
     [](const fs::path& save, const std::vector<std::string>&) {
         EXPECT_TRUE(fs::is_symlink(save / "score.dat"));
         EXPECT_EQ(Bytes(save / "synced/scores"), NineRowsKept());
         // The link stays, so both the new rankings and the kept copy land beside the file it
         // points to, not beside the link.
         EXPECT_EQ(Bytes(save / "synced/scores.damaged"), OneBadRow());
     }},
    {"score.dat a FIFO", "score.dat", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
     [](const fs::path& save, const std::vector<std::string>&) {
         // symlink_status looks at the entry itself, so neither the FIFO nor a link to some other
         // file would pass.
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(save / "score.dat")));
         EXPECT_EQ(Bytes(save / "score.dat"), Image(ScoreData()));
     }},
    {"KRV.ini with a byte-order mark keeps its user name", "KRV.ini",
     [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "\xEF\xBB\xBF" << kSettingsWithName; },
     [](const fs::path& save, const std::vector<std::string>&) {
         const std::string text = Bytes(save / "KRV.ini");
         // The mark must still be the very first bytes, with the section straight after it. A
         // reader that took the mark for part of the section name would add the section a second
         // time, which the counts below would show.
         EXPECT_EQ(text.rfind("\xEF\xBB\xBF[SYSTEM SETTING]\r\nUSER NAME=PILOT\r\n", 0), 0u) << text;
         EXPECT_EQ(Count(text, "[SYSTEM SETTING]"), 1u) << text;
         EXPECT_EQ(Count(text, "USER NAME="), 1u) << text;
         EXPECT_FALSE(fs::exists(save / "KRV.ini.damaged"));
     }},
    {"KRV.ini with CR line ends", "KRV.ini",
     [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << "[SCREEN SETTING]\rWINDOW SCALE=150\rWINDOW ROTATION=CLOCKWISE\r";
     },
     [](const fs::path& save, const std::vector<std::string>& log) {
         // Proves that the settings were understood at start-up and not merely copied: 150 percent
         // clockwise is a 960x720 window.
         EXPECT_NE(std::find(log.begin(), log.end(), "create window Korvane 960x720"), log.end());
         const std::string text = Bytes(save / "KRV.ini");
         EXPECT_EQ(Count(text, "[SCREEN SETTING]"), 1u) << text;
         // The line is written back with CR LF, and once only.
         EXPECT_EQ(Count(text, "WINDOW SCALE=150\r\n"), 1u) << text;
     }},
    {"KRV.ini in UTF-16 is kept and written anew", "KRV.ini",
     [](const fs::path& f) { std::ofstream(f, std::ios::binary) << Utf16(kSettingsWithName); },
     [](const fs::path& save, const std::vector<std::string>&) {
         // None of the text is taken over here, so the user name survives in the kept copy while
         // the new file holds the defaults.
         EXPECT_EQ(Bytes(save / "KRV.ini.damaged"), Utf16(kSettingsWithName));
         EXPECT_EQ(Bytes(save / "KRV.ini"), AppSettings().Serialize());
     }},
    {"KRV.ini past 1 MiB keeps what its first lines say", "KRV.ini",
     [](const fs::path& f) {
         // 2 << 20 is 2097152 semicolons on one line, well past 1 MiB, with the settings that
         // matter ahead of them.
         std::ofstream(f, std::ios::binary) << kSettingsWithName << std::string(2 << 20, ';') << "\r\n";
     },
     [](const fs::path& save, const std::vector<std::string>&) {
         // Read back through the game's own loader, since the values count here and not the exact
         // bytes of the file.
         AppSettings next;
         next.Load((save / "KRV.ini").string());
         EXPECT_EQ(next.GetUserNameBytes(), "PILOT");
         EXPECT_EQ(next.bgmVolume, 70);
     }},
    {"KRV.ini a FIFO", "KRV.ini", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
     [](const fs::path& save, const std::vector<std::string>&) {
         EXPECT_EQ(Bytes(save / "KRV.ini"), AppSettings().Serialize());
     }},
};

}  // namespace damaged

TEST_F(AppGameRun, DamagedSavesLoseNothingAcrossAStartAndAShutdownAndNeverBlock) {
    for (const damaged::Case& c : damaged::kCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root_ / "save");
        // The folder has to exist before the run, because the arrange functions write straight
        // into it.
        std::filesystem::create_directories(root_ / "save/replay151");
        const std::filesystem::path file = root_ / "save" / c.file;
        c.arrange(file);
        auto log = std::make_shared<platform::app::RecordingBackend::Log>();
        platform::app::RecordingBackend::Script script;
        script.quitAfterFrames = 1;
        // Runs on a thread of its own, so the test can notice a game that hangs while opening a
        // FIFO instead of hanging with it. The game is built and destroyed inside, so it is gone
        // by the time the result is ready.
        auto run = std::async(std::launch::async, [&] {
            AppGame game;
            game.SetProgramFolder(root_.string());
            game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
            return game.Run();
        });
        EXPECT_TRUE(fixtures::EndsWithoutAWriter(run, file.string())) << "the game blocked";
        EXPECT_EQ(run.get(), 0);
        // The working directory belongs to the whole process, so a change made on the other thread
        // is undone here.
        std::filesystem::current_path(saved_);
        c.check(root_ / "save", *log);
    }
}

TEST_F(AppGameRun, FullScreenStartUsesTheFullScreenSizeAndRemembersTheWindowSize) {
    std::filesystem::create_directories(root_ / "save");
    // Written with bare LF line ends, while the check at the end looks for CR LF, so the line it
    // finds comes from the save.
    std::ofstream(root_ / "save/KRV.ini", std::ios::binary)
        << "[SCREEN SETTING]\nSCREEN MODE=FULL SCREEN\nFULL SCREEN SCALE=200\nFULL SCREEN WIDTH=800\nFULL SCREEN "
           "HEIGHT=600\n";
    auto log = std::make_shared<platform::app::RecordingBackend::Log>();
    platform::app::RecordingBackend::Script script;
    script.quitAfterFrames = 1;
    AppGame game;
    game.SetProgramFolder(root_.string());
    game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
    game.Run();
    // A plain AppGame adds no steps of its own to the log, so the device is the third entry, after
    // the backend's start and the window.
    EXPECT_EQ((*log)[2], "create device fullscreen 800x600");
    int w = 0, h = 0;
    qor::GetWindowModeSize(&w, &h);
    // The size to come back to is 480x640 at the full screen scale of 200 percent, not the 800x600
    // of the device.
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 1280);
    EXPECT_NE(Read("save/KRV.ini").find("SCREEN MODE=FULL SCREEN\r\n"), std::string::npos);
}

TEST_F(AppGameRun, ScreenModeSwitchHappensBetweenFramesAndIsSaved) {
    auto log = std::make_shared<platform::app::RecordingBackend::Log>();
    platform::app::RecordingBackend::Script script;
    // More than the one frame in which the switch is asked for, so the loop is still running when
    // it takes effect.
    script.quitAfterFrames = 3;
    struct Switch : platform::app::FrameObserver {
        void AfterRender(uint64_t frame) override {
            // Asked for while the frame is still being worked on, which is the case that must not
            // change the device at once.
            if (frame == 1) qor::RequestScreenModeChange(true);
        }
    } observer;
    AppGame game;
    game.SetProgramFolder(root_.string());
    game.SetFrameObserver(&observer);
    game.SetAppBackend(std::make_unique<platform::app::RecordingBackend>(script, log));
    game.Run();
    // There is no settings file in this run, so 1024x768 is the full-screen size the game falls
    // back on.
    auto change = std::find(log->begin(), log->end(), "change device fullscreen 1024x768");
    ASSERT_NE(change, log->end());
    // The change waits until the frame has been presented, so no frame is drawn partly on the old
    // device state and partly on the new.
    EXPECT_EQ(*(change - 1), "present");
    EXPECT_FALSE(qor::IsScreenModeChangePending());
    EXPECT_NE(Read("save/KRV.ini").find("SCREEN MODE=FULL SCREEN\r\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(AppGameRun, AltEnterInWindowModeIsSavedAsFullScreen) {
    auto log = std::make_shared<platform::app::RecordingBackend::Log>();
    platform::app::RecordingBackend::Script script;
    script.quitAfterFrames = 2;
    auto backend = std::make_unique<platform::app::RecordingBackend>(script, log);
    // Queued while the test still owns the backend; the move into the game below leaves this
    // pointer null.
    backend->QueueEvent(1, platform::app::Event{platform::app::EventType::kToggleFullScreen});
    AppGame game;
    game.SetProgramFolder(root_.string());
    game.SetAppBackend(std::move(backend));
    game.Run();
    EXPECT_NE(std::find(log->begin(), log->end(), "change device fullscreen 1024x768"), log->end());
    // The toggle came from the window system and not from the settings, yet the saved mode has to
    // follow it.
    EXPECT_NE(Read("save/KRV.ini").find("SCREEN MODE=FULL SCREEN\r\n"), std::string::npos);
}

}  // namespace
