/*
 * Checks the settings object through its text form: text goes in by Parse or Load, fields are read
 * or changed, and text comes out by Serialize or Save. File tests work in a temporary folder and
 * compare bytes, because line endings, key order and lines the program does not know are part of
 * what is checked. Save merges into the file as it stands at that moment, so the order of Load,
 * change and Save matters wherever several objects share a path. The remaining tests feed small
 * texts to a new object and look at single fields, so a key left out of the text shows its
 * default.
 */
#include "app/app_settings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Exact bytes that an untouched settings object serializes to: sections and keys in writing order,
// each line closed with CR LF. The two-games test also uses it as the starting file, so changing a
// default or adding a stored key means changing this text too.
const char kDefaultFile[] =
    "[SYSTEM SETTING]\r\n"
    "USER NAME=\r\n"
    "[SCREEN SETTING]\r\n"
    "SCREEN MODE=WINDOW MODE\r\n"
    "WINDOW ROTATION=NORMAL\r\n"
    "FULL SCREEN ROTATION=NORMAL\r\n"
    "WINDOW X=-1\r\n"
    "WINDOW Y=-1\r\n"
    "WINDOW SCALE=100\r\n"
    "FULL SCREEN SCALE=100\r\n"
    "FULL SCREEN WIDTH=1024\r\n"
    "FULL SCREEN HEIGHT=768\r\n"
    "[SOUND SETTING]\r\n"
    "BGM VOLUME=50\r\n"
    "SE VOLUME=50\r\n"
    "[KEY SETTING]\r\n"
    "JS RAPID=255\r\n"
    "JS EXSHOT=1\r\n"
    "JS BOMB=2\r\n"
    "JS SHOT=0\r\n"
    "JS START=3\r\n"
    "KB UP=200\r\n"
    "KB DOWN=208\r\n"
    "KB LEFT=203\r\n"
    "KB RIGHT=205\r\n"
    "KB UP2=72\r\n"
    "KB DOWN2=80\r\n"
    "KB LEFT2=75\r\n"
    "KB RIGHT2=77\r\n"
    "KB SHOT=44\r\n"
    "KB EXSHOT=45\r\n"
    "KB BOMB=46\r\n"
    "KB RAPID=29\r\n"
    "KB START=28\r\n"
    "KB SELECT=1\r\n";

// Binary mode keeps CR LF pairs as they are on disk, which the byte comparisons depend on. A file
// that cannot be opened yields an empty string, so a failed save shows up as a text mismatch.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AppSettingsFile, DefaultsSaveAsTheGoldenFile) {
    AppSettings s;
    EXPECT_EQ(s.Serialize(), kDefaultFile);
}

TEST(AppSettingsFile, SaveReplacesTheFileAtomicallyAndKeepsForeignLines) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("krv_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "KRV.ini").string();
    {
        std::ofstream out(path, std::ios::binary);
        // The input differs from what the program writes in several ways at once: bare LF endings,
        // a lower-case section name, spaces around the equals sign, a comment, an unknown key and
        // an unknown section.
        out << "; my notes\n[sound setting]\nse volume = 10\nMY KEY=kept\n\n[OTHER]\nX=1\n";
    }
    AppSettings s;
    s.Load(path);
    EXPECT_EQ(s.seVolume, 10);
    s.seVolume = 20;
    ASSERT_TRUE(s.Save(path));
    std::string text = ReadAll(path);
    // Searching backwards from position 0 can match only at position 0, so this is a prefix test
    // and later text is not compared. The known key is rewritten in its standard spelling, the
    // section header keeps its case, and the absent BGM VOLUME goes in after the section's last
    // key, ahead of the blank line.
    EXPECT_EQ(
        text.rfind(
            "; my notes\r\n[sound setting]\r\nSE VOLUME=20\r\nMY KEY=kept\r\nBGM VOLUME=50\r\n\r\n[OTHER]\r\nX=1\r\n",
            0),
        0u)
        << text;
    // No temporary file may remain beside the target once Save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    AppSettings again;
    again.Load(path);
    EXPECT_EQ(again.seVolume, 20);
    // Merging the same values into already saved text must give that text back unchanged;
    // otherwise repeated saves would keep altering the file.
    EXPECT_EQ(again.Serialize(text), text);
    std::filesystem::remove_all(dir);
}

// Two games in one folder: each writes only what it changed, over what the
// other left, and one that changed nothing leaves the file alone.
TEST(AppSettingsFile, ASaveWritesOnlyWhatThisRunChangedOverTheFileAsItIsNow) {
    auto dir = std::filesystem::temp_directory_path() / ("krv_settings_two_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "KRV.ini").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loads below read it.
    std::ofstream(path, std::ios::binary) << kDefaultFile;
    AppSettings first, second, idle;
    first.Load(path);
    second.Load(path);
    idle.Load(path);
    first.bgmVolume = 80;
    second.seVolume = 10;
    second.SetUserNameBytes("ACE");
    ASSERT_TRUE(first.Save(path));
    // This object loaded the file before the first save, so its own bgmVolume is still 50. If Save
    // wrote every field, it would undo the 80 just stored.
    ASSERT_TRUE(second.Save(path));
    // Edited by hand while the last game still runs.
    std::string text = ReadAll(path);
    // 16 is the length of the replaced text. If the key were missing, find would return npos and
    // replace would throw, ending the test there.
    text.replace(text.find("WINDOW SCALE=100"), 16, "WINDOW SCALE=150");
    std::ofstream(path, std::ios::binary) << text;
    // The idle object still holds a scale of 100 while the file says 150. Having nothing to write
    // counts as success, so Save returns true.
    ASSERT_TRUE(idle.Save(path));
    EXPECT_EQ(ReadAll(path), text) << "a run that changed nothing writes nothing";

    AppSettings next;
    next.Load(path);
    EXPECT_EQ(next.bgmVolume, 80);
    EXPECT_EQ(next.seVolume, 10);
    EXPECT_EQ(next.GetUserNameBytes(), "ACE");
    EXPECT_EQ(next.windowScale, 150);
    EXPECT_EQ(AppSettings::GetFilePath(), "save/KRV.ini") << "beside the rankings, in the program's folder";
    std::filesystem::remove_all(dir);
}

TEST(AppSettingsFile, MissingFileGivesDefaultsAndSaveIntoMissingFolderFailsQuietly) {
    AppSettings s;
    // A missing file is not an error for Load, while Save reports failure because it does not
    // create the parent folder.
    EXPECT_TRUE(s.Load("/nonexistent-folder/KRV.ini"));
    EXPECT_EQ(s.Serialize(), kDefaultFile);
    EXPECT_FALSE(s.Save("/nonexistent-folder/KRV.ini"));
}

// One row of the parsing table. The pointer to member lets a single test body check whichever int
// field the row names.
struct ParseCase {
    const char* name;
    const char* text;
    int AppSettings::*field;
    int expected;
};

class AppSettingsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AppSettingsParse, ReadsTheFieldAsTheProfileReaderDoes) {
    const ParseCase& c = GetParam();
    AppSettings s;
    s.Parse(c.text);
    EXPECT_EQ(s.*(c.field), c.expected);
}

// Each row parses into a new object, so an ignored key shows the default, such as 50 for a volume.
// Unreadable numbers give 0, and 99999999999 stops at the largest int instead of wrapping. Scales
// are held to 50 to 200 and volumes to 0 to 100, while window positions stay as read. The row name
// becomes the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, AppSettingsParse,
    ::testing::Values(
        ParseCase{"ModeName", "[SCREEN SETTING]\nSCREEN MODE=FULL SCREEN\n", &AppSettings::screenMode, 1},
        ParseCase{"ModeNameIsCaseSensitive", "[SCREEN SETTING]\nSCREEN MODE=full screen\n", &AppSettings::screenMode,
                  0},
        ParseCase{"UnknownModeIsWindow", "[SCREEN SETTING]\nSCREEN MODE=BIG\n", &AppSettings::screenMode, 0},
        ParseCase{"QuotedTrimmedValue", "[SCREEN SETTING]\nSCREEN MODE = \"DEBUG MODE\"  \n", &AppSettings::screenMode,
                  2},
        ParseCase{"SectionAndKeyIgnoreCase", "[screen setting]\nwindow rotation=CLOCKWISE\n",
                  &AppSettings::windowRotation, 1},
        ParseCase{"Rotation", "[SCREEN SETTING]\r\nFULL SCREEN ROTATION=COUNTERCLOCKWISE\r\n",
                  &AppSettings::fullScreenRotation, 2},
        ParseCase{"FirstKeyWins", "[SOUND SETTING]\nBGM VOLUME=10\nBGM VOLUME=90\n", &AppSettings::bgmVolume, 10},
        ParseCase{"FirstSectionWins", "[SOUND SETTING]\nSE VOLUME=30\n[SOUND SETTING]\nSE VOLUME=70\n",
                  &AppSettings::seVolume, 30},
        ParseCase{"KeyInOtherSectionIgnored", "[KEY SETTING]\nSE VOLUME=70\n", &AppSettings::seVolume, 50},
        ParseCase{"CommentedKeyIgnored", "[SOUND SETTING]\n;SE VOLUME=70\n", &AppSettings::seVolume, 50},
        ParseCase{"NoDigitsGivesZero", "[SOUND SETTING]\nSE VOLUME=loud\n", &AppSettings::seVolume, 0},
        ParseCase{"DigitsThenText", "[SOUND SETTING]\nSE VOLUME=42dB\n", &AppSettings::seVolume, 42},
        ParseCase{"NegativeNumber", "[SCREEN SETTING]\nWINDOW X=-300\n", &AppSettings::windowX, -300},
        ParseCase{"PositionUnchecked", "[SCREEN SETTING]\nWINDOW Y=99999999999\n", &AppSettings::windowY, 2147483647},
        // Clamped on reading so a damaged file cannot break the window.
        ParseCase{"ScaleZeroClamped", "[SCREEN SETTING]\nWINDOW SCALE=0\n", &AppSettings::windowScale, 50},
        ParseCase{"ScaleHugeClamped", "[SCREEN SETTING]\nWINDOW SCALE=100000\n", &AppSettings::windowScale, 200},
        ParseCase{"ScaleInRangeKept", "[SCREEN SETTING]\nWINDOW SCALE=150\n", &AppSettings::windowScale, 150},
        ParseCase{"FullScreenScaleClamped", "[SCREEN SETTING]\nFULL SCREEN SCALE=-5\n", &AppSettings::fullScreenScale,
                  50},
        ParseCase{"WidthClamped", "[SCREEN SETTING]\nFULL SCREEN WIDTH=0\n", &AppSettings::fullScreenWidth, 320},
        ParseCase{"HeightClamped", "[SCREEN SETTING]\nFULL SCREEN HEIGHT=2147483647\n", &AppSettings::fullScreenHeight,
                  16384},
        ParseCase{"VolumeAbove100", "[SOUND SETTING]\nBGM VOLUME=300\n", &AppSettings::bgmVolume, 100},
        ParseCase{"VolumeNegative", "[SOUND SETTING]\nSE VOLUME=-1\n", &AppSettings::seVolume, 0}),
    [](const auto& test) { return std::string(test.param.name); });

struct KeyCase {
    const char* text;
    bool pad;
    int button;
    int expected;
};

TEST(AppSettingsKeys, KeyAndPadBytesAreReadAsTheFileSays) {
    // Keeping the low 8 bits turns 300 into 300 - 256 = 44. For pad rows this happens before the
    // range check: 259 becomes 3, a valid button, whereas 32 and 254 are outside 0 to 31 and
    // become 255.
    const KeyCase cases[] = {
        {"KB SHOT=300", false, qor::input::kButtonShot, 44},  // low 8 bits
        {"KB UP2=17", false, qor::input::kButtonUp2, 17},
        {"KB SELECT=0", false, qor::input::kButtonSelect, 0},
        {"JS SHOT=31", true, qor::input::kButtonShot, 31},
        {"JS SHOT=32", true, qor::input::kButtonShot, 255},  // no such button
        {"JS BOMB=254", true, qor::input::kButtonBomb, 255},
        {"JS RAPID=255", true, qor::input::kButtonRapid, 255},
        {"JS START=259", true, qor::input::kButtonStart, 3},
    };
    for (const KeyCase& c : cases) {
        AppSettings s;
        s.Parse(std::string("[KEY SETTING]\n") + c.text + "\n");
        int got = c.pad ? s.keyConfig[0].padButtons[c.button] : s.keyConfig[0].keys[c.button];
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(AppSettingsKeys, UnstoredBlocksKeepTheirDefaults) {
    AppSettings s;
    s.Parse("[KEY SETTING]\nKB SHOT=10\n");
    // Only block 0 is stored in the file. Blocks 1 to 3 must equal their own per-player defaults
    // byte for byte, even after a key line was parsed.
    for (int p = 1; p < 4; ++p) {
        qor::input::KeyConfig d = qor::input::DefaultKeyConfig(p);
        EXPECT_EQ(0, std::memcmp(&d, &s.keyConfig[p], sizeof(d)));
    }
    EXPECT_EQ(s.keyConfig[0].padButtons[qor::input::kButtonUp], 255);
}

TEST(AppSettingsUserName, BytesAboveAsciiSurviveAndLongNamesAreCut) {
    AppSettings s;
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, B to
    // F would join the escape. The name is 19 bytes long and is cut to 15, so index 14 holds the
    // letter O and index 15 the terminator.
    s.Parse(
        "[SYSTEM SETTING]\nUSER NAME=\xC4"
        "BCDEFGHIJKLMNOPQRS\n");
    EXPECT_EQ(s.userName[0], u'\u00C4');
    EXPECT_EQ(s.userName[14], u'O');
    EXPECT_EQ(s.userName[15], 0);
    EXPECT_EQ(s.GetUserNameBytes(),
              "\xC4"
              "BCDEFGHIJKLMNO");
    AppSettings again;
    again.Parse(s.Serialize());
    // Compares the whole array, so the units after the terminator must match as well.
    EXPECT_EQ(0, std::memcmp(again.userName, s.userName, sizeof(s.userName)));
}

TEST(AppSettingsFile, ClampedValuesAreWhatIsWrittenBack) {
    AppSettings s;
    s.Parse("[SCREEN SETTING]\nWINDOW SCALE=0\nFULL SCREEN WIDTH=-1\n[SOUND SETTING]\nBGM VOLUME=999\n");
    std::string text = s.Serialize();
    EXPECT_NE(text.find("WINDOW SCALE=50\r\n"), std::string::npos);
    EXPECT_NE(text.find("FULL SCREEN WIDTH=320\r\n"), std::string::npos);
    EXPECT_NE(text.find("BGM VOLUME=100\r\n"), std::string::npos);
}

TEST(AppSettingsFile, TrainingValuesAreNeverStored) {
    AppSettings s;
    s.trainingLives = 5;
    s.trainingStartStage = 3;
    AppSettings again;
    again.Parse(s.Serialize());
    // A new object starts with 0 here, so the 5 and 3 set above must not come back through the
    // text.
    EXPECT_EQ(again.trainingLives, 0);
    EXPECT_EQ(again.trainingStartStage, 0);
}

}  // namespace
