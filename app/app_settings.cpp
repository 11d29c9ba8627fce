/*
 * Keeps the player's settings in an ini file. Load reads the file through Parse, which fills the
 * fields, and then records their text in loaded_; Save compares against that record and writes
 * just what changed or is missing, so values another program put in the file survive. Values is
 * the one list of what is stored, and its order ties loaded_ to the later comparison.
 */
#include "app/app_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/system/profile.h"
#include "platform/system/save_file.h"

namespace {

// The position of a name is its mode number, so the order has to match the screen mode constants;
// the rotation names below follow the same rule.
const char* const kScreenModeNames[] = {"WINDOW MODE", "FULL SCREEN", "DEBUG MODE"};
const char* const kRotationNames[] = {"NORMAL", "CLOCKWISE", "COUNTERCLOCKWISE"};

constexpr const char* kSystem = "SYSTEM SETTING";
constexpr const char* kScreen = "SCREEN SETTING";
constexpr const char* kSound = "SOUND SETTING";
constexpr const char* kKey = "KEY SETTING";

// The stored key bytes of block 0, in the order of the file.
struct KeyEntry {
    const char* name;
    // True picks the padButtons table, false the keys table; button is the index into either.
    bool pad;
    int button;
};
// clang-format off
constexpr KeyEntry kKeyEntries[] = {
    {"JS RAPID", true, qor::input::kButtonRapid},   {"JS EXSHOT", true, qor::input::kButtonExShot},
    {"JS BOMB", true, qor::input::kButtonBomb},     {"JS SHOT", true, qor::input::kButtonShot},
    {"JS START", true, qor::input::kButtonStart},   {"KB UP", false, qor::input::kButtonUp},
    {"KB DOWN", false, qor::input::kButtonDown},    {"KB LEFT", false, qor::input::kButtonLeft},
    {"KB RIGHT", false, qor::input::kButtonRight},  {"KB UP2", false, qor::input::kButtonUp2},
    {"KB DOWN2", false, qor::input::kButtonDown2},  {"KB LEFT2", false, qor::input::kButtonLeft2},
    {"KB RIGHT2", false, qor::input::kButtonRight2}, {"KB SHOT", false, qor::input::kButtonShot},
    {"KB EXSHOT", false, qor::input::kButtonExShot}, {"KB BOMB", false, qor::input::kButtonBomb},
    {"KB RAPID", false, qor::input::kButtonRapid},  {"KB START", false, qor::input::kButtonStart},
    {"KB SELECT", false, qor::input::kButtonSelect},
};
// clang-format on

// The file keeps at most this many bytes of a text value.
constexpr size_t kTextBuffer = 1024;

std::string Cut(std::string s) {
    if (s.size() > kTextBuffer - 1) s.resize(kTextBuffer - 1);
    return s;
}

}  // namespace

// These values are also the fallbacks when a first Load finds a key missing. Of the four key
// configurations made here only the first is stored in the file.
AppSettings::AppSettings()
    : screenMode(kWindowMode),
      windowX(-1),
      windowY(-1),
      windowScale(100),
      windowRotation(kNormal),
      fullScreenScale(100),
      fullScreenRotation(kNormal),
      fullScreenWidth(1024),
      fullScreenHeight(768),
      bgmVolume(50),
      seVolume(50),
      trainingMode(0),
      trainingStartStage(0),
      trainingPlayerType(0),
      trainingBombMode(0),
      trainingLives(0),
      trainingBombStock(0),
      trainingCounter(0) {
    std::memset(userName, 0, sizeof(userName));
    for (int p = 0; p < 4; ++p) keyConfig[p] = qor::input::DefaultKeyConfig(p);
}

std::string AppSettings::GetFilePath() { return "save/KRV.ini"; }

int AppSettings::ScreenModeFromName(const std::string& name) {
    for (int i = 0; i < 3; ++i)
        if (name == kScreenModeNames[i]) return i;
    return 0;
}

int AppSettings::RotationFromName(const std::string& name) {
    for (int i = 0; i < 3; ++i)
        if (name == kRotationNames[i]) return i;
    return 0;
}

const char* AppSettings::ScreenModeName(int mode) { return kScreenModeNames[(mode >= 0 && mode < 3) ? mode : 0]; }
const char* AppSettings::RotationName(int rotation) {
    return kRotationNames[(rotation >= 0 && rotation < 3) ? rotation : 0];
}

// Stops at 15 characters or the first zero and keeps the low byte of each, which undoes
// SetUserNameBytes: byte 0xE9 becomes character 0x00E9 and comes back as 0xE9.
std::string AppSettings::GetUserNameBytes() const {
    std::string out;
    for (int i = 0; i < 15 && userName[i] != 0; ++i) out += static_cast<char>(userName[i] & 0xFF);
    return out;
}

void AppSettings::SetUserNameBytes(const std::string& bytes) {
    std::memset(userName, 0, sizeof(userName));
    for (size_t i = 0; i < bytes.size() && i < 15 && bytes[i] != '\0'; ++i)
        // Unsigned: a byte above 0x7F stays that character, not 0xFFxx.
        userName[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
}

bool AppSettings::Load() { return Load(GetFilePath()); }

bool AppSettings::Load(const std::string& path) {
    using platform::system::ProfileLoad;
    platform::system::Profile profile;
    const ProfileLoad state = profile.Load(path);
    Parse(profile.Serialize());
    loaded_.clear();
    // Records the text after names and ranges were corrected, not the file's own wording. A scale
    // clamped to kMaxScale therefore counts as unchanged in Save, and the file keeps its original
    // number until the setting changes.
    for (const Value& v : Values()) loaded_.push_back(v.text);
    const char* why = nullptr;
    switch (state) {
        case ProfileLoad::kCut: why = "is larger than a settings file can be; only its first 1 MiB is read"; break;
        case ProfileLoad::kRefused:
            why = "is UTF-16 text, which is not read; the settings start from their defaults";
            break;
        case ProfileLoad::kUnreadable: why = "cannot be read; the settings start from their defaults"; break;
        default: break;
    }
    if (why) std::fprintf(stderr, "settings: %s %s\n", path.c_str(), why);
    return true;
}

void AppSettings::Parse(const std::string& text) {
    platform::system::Profile profile;
    profile.Parse(text);
    qor::input::KeyConfig& keys = keyConfig[0];

    // Every lookup passes the current value as its fallback, so a missing key falls back to what
    // the object already holds.
    std::string name = Cut(profile.GetString(kSystem, "USER NAME", GetUserNameBytes()));
    std::string mode = Cut(profile.GetString(kScreen, "SCREEN MODE", ScreenModeName(screenMode)));
    std::string wrot = Cut(profile.GetString(kScreen, "WINDOW ROTATION", RotationName(windowRotation)));
    std::string frot = Cut(profile.GetString(kScreen, "FULL SCREEN ROTATION", RotationName(fullScreenRotation)));
    int wx = profile.GetInt(kScreen, "WINDOW X", windowX);
    int wy = profile.GetInt(kScreen, "WINDOW Y", windowY);
    int wscale = profile.GetInt(kScreen, "WINDOW SCALE", windowScale);
    int fscale = profile.GetInt(kScreen, "FULL SCREEN SCALE", fullScreenScale);
    int fw = profile.GetInt(kScreen, "FULL SCREEN WIDTH", fullScreenWidth);
    int fh = profile.GetInt(kScreen, "FULL SCREEN HEIGHT", fullScreenHeight);
    int bgm = profile.GetInt(kSound, "BGM VOLUME", bgmVolume);
    int se = profile.GetInt(kSound, "SE VOLUME", seVolume);
    int bytes[std::size(kKeyEntries)];
    for (size_t i = 0; i < std::size(kKeyEntries); ++i) {
        const KeyEntry& e = kKeyEntries[i];
        int current = e.pad ? keys.padButtons[e.button] : keys.keys[e.button];
        bytes[i] = profile.GetInt(kKey, e.name, current);
    }

    SetUserNameBytes(name);
    screenMode = ScreenModeFromName(mode);
    windowRotation = RotationFromName(wrot);
    fullScreenRotation = RotationFromName(frot);
    windowX = wx;
    windowY = wy;
    // Numbers from a hand-edited file are forced into range here, before window sizes and volumes
    // are taken from them.
    windowScale = std::clamp(wscale, kMinScale, kMaxScale);
    fullScreenScale = std::clamp(fscale, kMinScale, kMaxScale);
    fullScreenWidth = std::clamp(fw, kMinFullScreenWidth, kMaxFullScreenWidth);
    fullScreenHeight = std::clamp(fh, kMinFullScreenHeight, kMaxFullScreenHeight);
    bgmVolume = std::clamp(bgm, 0, kMaxVolume);
    seVolume = std::clamp(se, 0, kMaxVolume);
    for (size_t i = 0; i < std::size(kKeyEntries); ++i) {
        const KeyEntry& e = kKeyEntries[i];
        // Just the low byte of a stored number counts: 260 becomes 4 and -1 becomes 255, which for
        // a pad means no button.
        auto low = static_cast<uint8_t>(bytes[i] & 0xFF);
        if (e.pad) {
            // There are 32 buttons; any other number names none.
            keys.padButtons[e.button] = low < 32 ? low : qor::input::KeyConfig::kNoButton;
        } else {
            keys.keys[e.button] = low;
        }
    }
}

// Yields the 12 fixed entries and then the 19 keys in the same order on each call, since Save
// pairs them with loaded_ by index. A setting missing from this list, such as the training fields,
// is not stored.
std::vector<AppSettings::Value> AppSettings::Values() const {
    const qor::input::KeyConfig& keys = keyConfig[0];
    std::vector<Value> out = {
        {kSystem, "USER NAME", GetUserNameBytes()},
        {kScreen, "SCREEN MODE", ScreenModeName(screenMode)},
        {kScreen, "WINDOW ROTATION", RotationName(windowRotation)},
        {kScreen, "FULL SCREEN ROTATION", RotationName(fullScreenRotation)},
        {kScreen, "WINDOW X", std::to_string(windowX)},
        {kScreen, "WINDOW Y", std::to_string(windowY)},
        {kScreen, "WINDOW SCALE", std::to_string(windowScale)},
        {kScreen, "FULL SCREEN SCALE", std::to_string(fullScreenScale)},
        {kScreen, "FULL SCREEN WIDTH", std::to_string(fullScreenWidth)},
        {kScreen, "FULL SCREEN HEIGHT", std::to_string(fullScreenHeight)},
        {kSound, "BGM VOLUME", std::to_string(bgmVolume)},
        {kSound, "SE VOLUME", std::to_string(seVolume)},
    };
    for (const KeyEntry& e : kKeyEntries)
        out.push_back({kKey, e.name, std::to_string(e.pad ? keys.padButtons[e.button] : keys.keys[e.button])});
    return out;
}

// Starts from the existing text so that sections and keys not listed in Values stay in the result;
// unlike Save, it overwrites each listed value.
std::string AppSettings::Serialize(const std::string& existing) const {
    platform::system::Profile profile;
    profile.Parse(existing);
    for (const Value& v : Values()) profile.SetString(v.section, v.key, v.text);
    return profile.Serialize();
}

void AppSettings::Save() {
    if (!Save(GetFilePath())) std::fprintf(stderr, "settings: %s could not be written\n", GetFilePath().c_str());
}

bool AppSettings::Save(const std::string& path) const {
    using platform::system::ProfileLoad;
    // Another game in this folder may be saving too: one at a time, each
    // over what the other left.
    platform::system::SaveLock lock(path);
    platform::system::Profile file;
    // Read again under the lock, so the merge starts from what is on disk now and not from what
    // Load saw earlier.
    const ProfileLoad state = file.Load(path);
    const std::vector<Value> values = Values();
    bool changed = false;
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        // A value is ours when it differs from the one Load recorded, or when the record does not
        // fit, as with settings that were never loaded. If we changed BGM VOLUME from 50 to 70 and
        // another game wrote SE VOLUME 30, the file ends up with 70 and 30.
        const bool ours = loaded_.size() != values.size() || loaded_[i] != v.text;
        // An unchanged value is still written when the file lacks its key, which fills a new file
        // completely.
        if (!ours && file.HasKey(v.section, v.key)) continue;
        file.SetString(v.section, v.key, v.text);
        changed = true;
    }
    if (!changed) return true;
    // In these states the file was read in part or not at all, and saving would lose the rest. A
    // copy is kept first, and without one the save is given up rather than overwrite the file.
    if (state == ProfileLoad::kCut || state == ProfileLoad::kRefused || state == ProfileLoad::kUnreadable) {
        const std::string kept = platform::system::KeepDamagedCopy(platform::system::SaveTarget(path));
        if (kept.empty()) return false;
        std::fprintf(stderr, "settings: the old %s is kept as %s\n", path.c_str(), kept.c_str());
    }
    return file.Save(path);
}
