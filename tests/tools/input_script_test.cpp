/*
 * Checks the text scripts that stand in for keyboard and pads, first by asking the parsed script
 * what is held on a frame, then by playing it through the input managers into the game's input
 * words and bytes. For playback the order matters: install the script, create DirectInputManager,
 * clear the backend factory, create InputManager, and for each frame poll the devices before
 * StepInput. The managers are global, so the tests that create them also destroy them. Refused
 * scripts are checked by their exact message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "engine/input/direct_input_manager.h"
#include "engine/input/input_manager.h"
#include "engine/input/key_config.h"
#include "game/stage_input.h"
#include "platform/input/scripted_input.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/fifo_fixture.h"
#include "tools/input_script.h"

namespace pi = platform::input;

namespace {

// KeysAt fills a whole keyboard of kKeyCount entries. The code is used as an index without a
// check, so it must be below that.
bool KeyAt(const pi::ScriptedInput& s, int frame, int code) {
    uint8_t keys[pi::kKeyCount];
    s.KeysAt(frame, keys);
    return keys[code] != 0;
}

pi::PadState PadAt(const pi::ScriptedInput& s, int frame, int pad) {
    pi::PadState p;
    s.PadAt(frame, pad, &p);
    return p;
}

}  // namespace

TEST(InputScript, FramesKeysAndPadItems) {
    const char* text =
        "# start the game\n"
        "10-12   return   # inclusive range, names in any case\n"
        "\n"
        "   20   Z X LCTRL\n"
        "30+3 NUMPAD8 KEY:157\r\n"
        "40 PAD0:3 PAD1:31 PAD0:HAT=downright PAD1:HAT=27000\n"
        "50 PAD0:X=-255 PAD0:ry=255 pad0:z=-100\n";
    pi::ScriptedInput s;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript(text, &s, &error)) << error;
    EXPECT_EQ(s.PadCount(), 2);
    // The count is one past the last scripted frame: the last line is for frame 50, so 51.
    EXPECT_EQ(s.FrameCount(), 51);

    // Frames 9 and 13 lie just outside the range 10-12 and show that both of its ends are held.
    for (int f : {9, 10, 12, 13}) EXPECT_EQ(KeyAt(s, f, 28), f >= 10 && f <= 12) << f;
    for (int code : {44, 45, 29}) {
        EXPECT_TRUE(KeyAt(s, 20, code));
        EXPECT_FALSE(KeyAt(s, 21, code));
    }
    // 30+3 is a start and a length, so it covers 30, 31 and 32 but not 33. This line of the script
    // ends in \r\n, which must not stick to the last key.
    for (int f : {29, 30, 32, 33}) {
        EXPECT_EQ(KeyAt(s, f, 72), f >= 30 && f <= 32) << f;
        EXPECT_EQ(KeyAt(s, f, 157), f >= 30 && f <= 32) << f;
    }
    pi::PadState p0 = PadAt(s, 40, 0), p1 = PadAt(s, 40, 1);
    EXPECT_EQ(p0.buttons[3], 0x80);
    EXPECT_EQ(p1.buttons[31], 0x80);
    // Hat values are hundredths of a degree clockwise from up: down and right together are 135
    // degrees, or 13500.
    EXPECT_EQ(p0.hat, 13500u);
    EXPECT_EQ(p1.hat, 27000u);
    EXPECT_EQ(PadAt(s, 41, 0).hat, pi::kHatCentred);
    p0 = PadAt(s, 50, 0);
    EXPECT_EQ(p0.axes[int(pi::PadAxis::kX)], -255);
    EXPECT_EQ(p0.axes[int(pi::PadAxis::kRy)], 255);
    EXPECT_EQ(p0.axes[int(pi::PadAxis::kZ)], -100);
    EXPECT_EQ(p0.axes[int(pi::PadAxis::kY)], 0);
}

TEST(InputScript, PadsLineSetsHowManyPadsAreAttached) {
    pi::ScriptedInput none, three;
    std::string error;
    // With no pads line the count follows from the pads that are named: none here, two in the test
    // before. The pads line below asks for three although just PAD0 is used.
    ASSERT_TRUE(tools::ParseInputScript("0 Z\n", &none, &error));
    EXPECT_EQ(none.PadCount(), 0);
    ASSERT_TRUE(tools::ParseInputScript("pads 3\n0 PAD0:1\n", &three, &error));
    EXPECT_EQ(three.PadCount(), 3);
}

TEST(InputScript, BadLinesAreRejectedWithTheirLineNumber) {
    // Frame 2147483647 is refused although it fits an int, since a count one past it would not.
    // Texts with a zero byte are built with an explicit length of 6, because a plain literal would
    // end at the zero. Some literals are split so that a following digit is not read as part of
    // the escape before it.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"0 Z\nfoo Z\n", "line 2: bad frame range 'foo'"},
        {"5-3 Z\n", "line 1: bad frame range '5-3'"},
        {"-1 Z\n", "line 1: bad frame range '-1'"},
        {"3+0 Z\n", "line 1: bad frame range '3+0'"},
        {"2147483647 Z\n", "line 1: bad frame range '2147483647'"},
        {"2147483640+100 Z\n", "line 1: bad frame range '2147483640+100'"},
        {"99999999999999999999 Z\n", "line 1: bad frame range '99999999999999999999'"},
        {"0\n", "line 1: nothing held on frames '0'"},
        {"\n\n0 FOO\n", "line 3: unknown key 'FOO'"},
        {"0 KEY:0\n", "line 1: bad key code 'KEY:0'"},
        {"0 KEY:256\n", "line 1: bad key code 'KEY:256'"},
        {"0 PAD0:32\n", "line 1: bad pad button 'PAD0:32'"},
        {"0 PAD16:1\n", "line 1: bad pad item 'PAD16:1'"},
        {"0 PAD0\n", "line 1: bad pad item 'PAD0'"},
        {"0 PAD0:HAT=36000\n", "line 1: bad hat value 'PAD0:HAT=36000'"},
        {"0 PAD0:HAT=NORTH\n", "line 1: bad hat value 'PAD0:HAT=NORTH'"},
        {"0 PAD0:X=256\n", "line 1: bad axis value 'PAD0:X=256'"},
        {"0 PAD0:W=1\n", "line 1: bad pad item 'PAD0:W=1'"},
        {"pads 17\n", "line 1: 'pads' wants one count 0..16"},
        {"pads\n", "line 1: 'pads' wants one count 0..16"},
        {"clock\n", "line 1: 'clock' wants 'polls' or 'stage'"},
        {"clock frames\n", "line 1: 'clock' wants 'polls' or 'stage'"},
        {"0 Z\nclock stage polls\n", "line 2: 'clock' wants 'polls' or 'stage'"},
        // Bytes a message cannot show as they are come out escaped, whole.
        {std::string("1\0"
                     "0 Z\n",
                     6),
         "line 1: bad frame range '1\\x000'"},
        {std::string("0 Z\0X\n", 6), "line 1: unknown key 'Z\\x00X'"},
        {"0 \x01\xFF\n", "line 1: unknown key '\\x01\\xFF'"},
        // A byte-order mark is the file's first bytes only.
        {"0 Z\n\xEF\xBB\xBF"
         "1 Z\n",
         "line 2: bad frame range '\xEF\xBB\xBF"
         "1'"},
    };
    for (const auto& c : cases) {
        pi::ScriptedInput s;
        std::string error;
        EXPECT_FALSE(tools::ParseInputScript(c.text, &s, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(InputScript, InstalledScriptDrivesTheGamesInputWords) {
    fixtures::TempDir dir;
    const std::string path = dir.File("input_script.txt");
    {
        // The inner block closes the stream, so the text is on disk before the script is loaded.
        std::ofstream out(path);
        out << "# shoot on frames 2 and 3, start with the pad on 4\n"
               "2-3 Z\n"
               "4 PAD0:3 PAD0:Y=-255\n";
    }
    std::string error;
    auto script = tools::LoadInputScript(path, &error);
    ASSERT_NE(script, nullptr) << error;
    // The file goes before the first poll, so the frames must come from the loaded script and not
    // from the disk.
    std::remove(path.c_str());
    tools::InstallInputScript(script);

    ASSERT_TRUE(qor::input::DirectInputManager::Create(nullptr));
    // The manager already has its backend. Clearing the factory keeps the script from reaching
    // managers created later.
    qor::input::DirectInputManager::SetBackendFactory(nullptr);
    qor::input::InputManager::Create();
    qor::input::KeyConfig configs[4];
    for (int p = 0; p < 4; ++p) configs[p] = qor::input::DefaultKeyConfig(p);

    // These are bits of the game's input word under the default key configuration. Up sets two
    // bits, 0 and 6, so both are expected.
    const uint32_t shot = 1u << 12, start = 1u << 18, up = (1u << 0) | (1u << 6);
    // One word for each poll. No clock was passed, so the polls themselves count the frames from
    // 0: Z is held on the third and fourth, the pad on the fifth.
    const uint32_t want[] = {0, 0, shot, shot, start | up, 0};
    for (int frame = 0; frame < 6; ++frame) {
        auto* devices = qor::input::DirectInputManager::GetInstance();
        devices->PollKeyboard();
        devices->PollJoysticks();
        qor::input::InputManager::GetInstance()->StepInput(configs);
        EXPECT_EQ(qor::input::GetPlayerInput()->CurrentWord(), want[frame]) << frame;
    }
    qor::input::InputManager::Destroy();
    qor::input::DirectInputManager::Destroy();
}

namespace {

// Polls the installed backend once per entry of `clock` (what the frame
// clock answers at that poll) and returns the game bytes read.
std::vector<uint8_t> GameBytesOfPolls(std::shared_ptr<const pi::ScriptedInput> script, const std::vector<int>& clock) {
    size_t poll = 0;
    // The lambda holds poll and clock by reference, so the loop below moves the frame clock just
    // by counting. Both end with this function, which is why the managers have to be destroyed
    // before it returns.
    tools::InstallInputScript(std::move(script), [&] { return clock[poll]; });
    EXPECT_TRUE(qor::input::DirectInputManager::Create(nullptr));
    qor::input::DirectInputManager::SetBackendFactory(nullptr);
    qor::input::InputManager::Create();
    qor::input::KeyConfig configs[4];
    for (int p = 0; p < 4; ++p) configs[p] = qor::input::DefaultKeyConfig(p);
    std::vector<uint8_t> bytes;
    for (poll = 0; poll < clock.size(); ++poll) {
        auto* devices = qor::input::DirectInputManager::GetInstance();
        devices->PollKeyboard();
        devices->PollJoysticks();
        qor::input::InputManager::GetInstance()->StepInput(configs);
        // The 32-bit word is narrowed to the byte the stage works with, so results can be compared
        // with StageInput's flags.
        bytes.push_back(game::StageInput::FromInputWord(qor::input::GetPlayerInput()->CurrentWord()));
    }
    qor::input::InputManager::Destroy();
    qor::input::DirectInputManager::Destroy();
    return bytes;
}

}  // namespace

TEST(InputScript, AStageClockedScriptReadsTheFrameItsClockGives) {
    auto script = std::make_shared<pi::ScriptedInput>();
    // Starts at the other value, so the check below fails if the parser leaves the clock
    // untouched. The later "clock polls" script reuses the variable for the same reason.
    tools::ScriptClock clock = tools::ScriptClock::kPolls;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript("clock stage\n0 Z\n1 X\n5 C\n", script.get(), &error, &clock)) << error;
    EXPECT_EQ(clock, tools::ScriptClock::kStageFrames);
    // No stage (-1) holds nothing; a frame the stage sits out reads its frame again.
    const std::vector<uint8_t> got = GameBytesOfPolls(script, {-1, 0, 0, 1, 5, -1, 9});
    const std::vector<uint8_t> want = {
        0, game::StageInput::kShot, game::StageInput::kShot, game::StageInput::kEx, game::StageInput::kBomb, 0, 0};
    EXPECT_EQ(got, want);

    pi::ScriptedInput plain;
    ASSERT_TRUE(tools::ParseInputScript("clock polls\n0 Z\n", &plain, &error, &clock));
    EXPECT_EQ(clock, tools::ScriptClock::kPolls);
}

TEST(InputScript, AScriptFromGameBytesPlaysThoseBytesBack) {
    // Every bit alone, runs that start and end on the same frame, all bits,
    // and a pseudo-random stretch where directions and buttons overlap.
    std::vector<uint8_t> bytes = {0, 0x80, 0x80, 0, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0xff, 0xff, 0};
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
    // multiplication below wraps by definition.
    uint32_t x = 12345;
    for (int i = 0; i < 400; ++i) {
        x = x * 1103515245u + 12345u;
        // Up with down (or left with right) reads as neither: keep pairs apart.
        uint8_t b = static_cast<uint8_t>(x >> 16);
        // Drops one of two opposite directions: a low half of 0x0f becomes 0x05 after both lines.
        // Otherwise the played byte would lack both and differ from the one asked for.
        if ((b & 0x03) == 0x03) b &= ~0x02;
        if ((b & 0x0c) == 0x0c) b &= ~0x08;
        bytes.push_back(b);
    }
    // These two entries were 0xff, with both opposite pairs set. 0xf5 keeps the four high bits and
    // one direction of each pair, so it can survive the round trip.
    bytes[11] = bytes[12] = 0xf5;
    const std::string text = tools::StageScriptFromGameBytes(bytes);
    auto script = std::make_shared<pi::ScriptedInput>();
    tools::ScriptClock clock = tools::ScriptClock::kPolls;
    std::string error;
    ASSERT_TRUE(tools::ParseInputScript(text, script.get(), &error, &clock)) << error;
    EXPECT_EQ(clock, tools::ScriptClock::kStageFrames);
    std::vector<int> frames(bytes.size());
    // Poll i reads stage frame i, so the bytes that come back line up one to one with those the
    // text was made from.
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int>(i);
    EXPECT_EQ(GameBytesOfPolls(script, frames), bytes);
}

// Editors may write a UTF-8 byte-order mark first: the script reads as
// without it, and its line numbers stay.
TEST(InputScript, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    pi::ScriptedInput with, without;
    std::string error;
    ASSERT_TRUE(
        tools::ParseInputScript("\xEF\xBB\xBF"
                                "10 Z\n12 X\n",
                                &with, &error))
        << error;
    ASSERT_TRUE(tools::ParseInputScript("10 Z\n12 X\n", &without, &error));
    // Goes past the last scripted frame, 12, so the empty frames before, between and after the
    // held ones are compared too. A mark taken as part of the first range would have failed the
    // parse already.
    for (int frame = 0; frame < 14; ++frame) {
        uint8_t a[pi::kKeyCount], b[pi::kKeyCount];
        with.KeysAt(frame, a);
        without.KeysAt(frame, b);
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << frame;
    }
    EXPECT_FALSE(
        tools::ParseInputScript("\xEF\xBB\xBF"
                                "0 Z\nfoo Z\n",
                                &with, &error));
    EXPECT_EQ(error, "line 2: bad frame range 'foo'");
}

TEST(InputScript, WhatIsNoFileIsReportedAsMissingAndNeverWaitedOn) {
    fixtures::TempDir tmp;
    // Opening a named pipe for reading normally waits until something opens it for writing, and
    // nothing here does.
    ASSERT_EQ(mkfifo(tmp.File("fifo").c_str(), 0600), 0);
    const std::string cases[] = {"/nonexistent/script.txt", tmp.Path(), tmp.File("fifo")};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        // The load runs on its own thread so that the wait for it can be limited to five seconds.
        // The path is captured by value, so the thread does not depend on the loop's variable.
        auto loaded = std::async(std::launch::async, [path] {
            std::string error;
            return std::make_pair(tools::LoadInputScript(path, &error), error);
        });
        EXPECT_TRUE(fixtures::EndsWithoutAWriter(loaded, path, std::chrono::seconds(5))) << "the load blocked";
        const auto [script, error] = loaded.get();
        EXPECT_EQ(script, nullptr) << "a folder is no empty script";
        // A folder and a pipe exist, yet they get the same message as a missing file, so callers
        // have one case to handle.
        EXPECT_EQ(error, "cannot open '" + path + "'");
    }
}
