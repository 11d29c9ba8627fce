/*
 * Translates key names to codes and back by scanning one constant table from the top. Both
 * directions stop at the first match, so the order of entries matters: the earliest entry of a
 * code decides what KeyName returns, while later ones only add spellings that KeyCodeFromName
 * accepts. No state is kept between calls.
 */
#include "platform/input/key_codes.h"

#include <cctype>
#include <iterator>

namespace platform::input {
namespace {

// One spelling of one key. The name has to be written in upper case, because SameIgnoringCase
// raises only the text it is given and compares the table's side as it stands.
struct NamedKey {
    const char* name;
    int code;
};

// First name of a code is its canonical one; later entries are aliases.
// clang-format off
constexpr NamedKey kNames[] = {
    {"ESCAPE", key::kEscape}, {"1", key::k1}, {"2", key::k2}, {"3", key::k3},
    {"4", key::k4}, {"5", key::k5}, {"6", key::k6}, {"7", key::k7},
    {"8", key::k8}, {"9", key::k9}, {"0", key::k0},
    {"MINUS", key::kMinus}, {"EQUALS", key::kEquals},
    {"BACKSPACE", key::kBackspace}, {"TAB", key::kTab},
    {"Q", key::kQ}, {"W", key::kW}, {"E", key::kE}, {"R", key::kR},
    {"T", key::kT}, {"Y", key::kY}, {"U", key::kU}, {"I", key::kI},
    {"O", key::kO}, {"P", key::kP},
    {"LBRACKET", key::kLeftBracket}, {"RBRACKET", key::kRightBracket},
    {"RETURN", key::kReturn}, {"LCTRL", key::kLeftCtrl},
    {"A", key::kA}, {"S", key::kS}, {"D", key::kD}, {"F", key::kF},
    {"G", key::kG}, {"H", key::kH}, {"J", key::kJ}, {"K", key::kK},
    {"L", key::kL}, {"SEMICOLON", key::kSemicolon},
    {"APOSTROPHE", key::kApostrophe}, {"GRAVE", key::kGrave},
    {"LSHIFT", key::kLeftShift}, {"BACKSLASH", key::kBackslash},
    {"Z", key::kZ}, {"X", key::kX}, {"C", key::kC}, {"V", key::kV},
    {"B", key::kB}, {"N", key::kN}, {"M", key::kM},
    {"COMMA", key::kComma}, {"PERIOD", key::kPeriod}, {"SLASH", key::kSlash},
    {"RSHIFT", key::kRightShift}, {"NUMPADMULTIPLY", key::kNumPadMultiply},
    {"LALT", key::kLeftAlt}, {"SPACE", key::kSpace},
    {"CAPSLOCK", key::kCapsLock},
    {"F1", key::kF1}, {"F2", key::kF2}, {"F3", key::kF3}, {"F4", key::kF4},
    {"F5", key::kF5}, {"F6", key::kF6}, {"F7", key::kF7}, {"F8", key::kF8},
    {"F9", key::kF9}, {"F10", key::kF10}, {"F11", key::kF11},
    {"F12", key::kF12}, {"F13", key::kF13}, {"F14", key::kF14},
    {"F15", key::kF15},
    {"NUMLOCK", key::kNumLock}, {"SCROLLLOCK", key::kScrollLock},
    {"NUMPAD7", key::kNumPad7}, {"NUMPAD8", key::kNumPad8},
    {"NUMPAD9", key::kNumPad9}, {"NUMPADMINUS", key::kNumPadMinus},
    {"NUMPAD4", key::kNumPad4}, {"NUMPAD5", key::kNumPad5},
    {"NUMPAD6", key::kNumPad6}, {"NUMPADPLUS", key::kNumPadPlus},
    {"NUMPAD1", key::kNumPad1}, {"NUMPAD2", key::kNumPad2},
    {"NUMPAD3", key::kNumPad3}, {"NUMPAD0", key::kNumPad0},
    {"NUMPADPERIOD", key::kNumPadPeriod},
    {"NONUSBACKSLASH", key::kNonUsBackslash},
    {"KANA", key::kKana}, {"RO", key::kRo}, {"CONVERT", key::kConvert},
    {"NOCONVERT", key::kNoConvert}, {"YEN", key::kYen},
    {"NUMPADCOMMA2", key::kNumPadComma2},
    {"NUMPADEQUALS", key::kNumPadEquals},
    {"PREVTRACK", key::kPrevTrack}, {"NEXTTRACK", key::kNextTrack},
    {"NUMPADENTER", key::kNumPadEnter}, {"RCTRL", key::kRightCtrl},
    {"MUTE", key::kMute}, {"CALCULATOR", key::kCalculator},
    {"PLAYPAUSE", key::kPlayPause}, {"MEDIASTOP", key::kMediaStop},
    {"VOLUMEDOWN", key::kVolumeDown}, {"VOLUMEUP", key::kVolumeUp},
    {"WEBHOME", key::kWebHome}, {"NUMPADCOMMA", key::kNumPadComma},
    {"NUMPADDIVIDE", key::kNumPadDivide},
    {"PRINTSCREEN", key::kPrintScreen}, {"RALT", key::kRightAlt},
    {"PAUSE", key::kPause}, {"HOME", key::kHome}, {"UP", key::kUp},
    {"PAGEUP", key::kPageUp}, {"LEFT", key::kLeft}, {"RIGHT", key::kRight},
    {"END", key::kEnd}, {"DOWN", key::kDown}, {"PAGEDOWN", key::kPageDown},
    {"INSERT", key::kInsert}, {"DELETE", key::kDelete},
    {"LGUI", key::kLeftGui}, {"RGUI", key::kRightGui},
    {"APPLICATION", key::kApplication}, {"POWER", key::kPower},
    {"SLEEP", key::kSleep}, {"WEBSEARCH", key::kWebSearch},
    {"WEBFAVORITES", key::kWebFavorites}, {"WEBREFRESH", key::kWebRefresh},
    {"WEBSTOP", key::kWebStop}, {"WEBFORWARD", key::kWebForward},
    {"WEBBACK", key::kWebBack}, {"MYCOMPUTER", key::kMyComputer},
    {"MAIL", key::kMail}, {"MEDIASELECT", key::kMediaSelect},
    // Aliases.
    {"ENTER", key::kReturn}, {"ESC", key::kEscape},
    {"LCONTROL", key::kLeftCtrl}, {"RCONTROL", key::kRightCtrl},
    {"NUMPADADD", key::kNumPadPlus}, {"NUMPADSUBTRACT", key::kNumPadMinus},
    {"NUMPADSTAR", key::kNumPadMultiply}, {"PRIOR", key::kPageUp},
    {"NEXT", key::kPageDown},
};
// clang-format on

bool SameIgnoringCase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        // The table name ended first, so stop before reading past its terminator: "ESCAPED"
        // against ESCAPE ends here at i = 6.
        if (b[i] == '\0') return false;
        // The cast is needed because toupper is undefined for negative values other than EOF, and
        // a plain char above 127 may be negative.
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    // The given text is used up, so it matches only if the table name ends here too; otherwise
    // "NUMPAD" would pass for NUMPAD7. An empty name fails here against each entry.
    return b[i] == '\0';
}

}  // namespace

// Aliases are found like other names: "enter" fails on RETURN, goes on to ENTER and gives kReturn.
// The codes in the table are all positive, so -1 cannot be mistaken for a key.
int KeyCodeFromName(std::string_view name) {
    for (const NamedKey& k : kNames)
        if (SameIgnoringCase(name, k.name)) return k.code;
    return -1;
}

// For kReturn the scan ends at RETURN and never gets to ENTER, so a name turned into a code and
// back may change its spelling. The result points to a string literal: it stays valid for the
// whole run and must not be freed.
const char* KeyName(int code) {
    for (const NamedKey& k : kNames)
        if (k.code == code) return k.name;
    return nullptr;
}

}  // namespace platform::input
