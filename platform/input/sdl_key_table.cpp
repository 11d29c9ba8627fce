/*
 * Translates SDL scancodes, which name physical key positions rather than characters, into the
 * engine's own key codes through a pure function with no state. Letters, digits and F1 to F10 are
 * handled first by range and the rest by a switch. The SDL keyboard device calls it once per
 * scancode when constructed and keeps the results, so a change here reaches every later keyboard
 * read.
 */
#include <SDL2/SDL_scancode.h>

#include "platform/input/key_codes.h"

namespace platform::input {

// Returns 0 for a scancode without a key code, and the caller skips such keys. The caller also
// narrows the result to uint8_t and uses it as an index into its key array, so a code has to fit a
// byte: 256 would turn into 0 and the key would go dead. Several scancodes may share one code,
// since the caller only ever sets entries and either key then reads as held.
int KeyCodeFromSdlScancode(int scancode) {
    // Letters and digits first: SDL numbers them in alphabet order, the key
    // codes follow the keyboard's rows.
    // clang-format off
    static constexpr int kLetters[26] = {
        key::kA, key::kB, key::kC, key::kD, key::kE, key::kF, key::kG,
        key::kH, key::kI, key::kJ, key::kK, key::kL, key::kM, key::kN,
        key::kO, key::kP, key::kQ, key::kR, key::kS, key::kT, key::kU,
        key::kV, key::kW, key::kX, key::kY, key::kZ};
    // clang-format on
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return kLetters[scancode - SDL_SCANCODE_A];
    // SDL: 1..9 then 0, like the keyboard row.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) return key::k1 + (scancode - SDL_SCANCODE_1);
    // Relies on the codes from kF1 to kF10 being consecutive: F3 is two past F1 and gives kF1 + 2.
    // F11 and later are listed singly in the switch, so nothing is assumed about where their codes
    // lie.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) return key::kF1 + (scancode - SDL_SCANCODE_F1);

    // Letters, digits and F1 to F10 have already returned, so a case added for one of them here
    // would never be reached.
    switch (scancode) {
        case SDL_SCANCODE_RETURN: return key::kReturn;
        case SDL_SCANCODE_ESCAPE: return key::kEscape;
        case SDL_SCANCODE_BACKSPACE: return key::kBackspace;
        case SDL_SCANCODE_TAB: return key::kTab;
        case SDL_SCANCODE_SPACE: return key::kSpace;
        case SDL_SCANCODE_MINUS: return key::kMinus;
        case SDL_SCANCODE_EQUALS: return key::kEquals;
        case SDL_SCANCODE_LEFTBRACKET: return key::kLeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return key::kRightBracket;
        case SDL_SCANCODE_BACKSLASH: return key::kBackslash;
        // The ISO key left of Return sits where the US backslash is.
        case SDL_SCANCODE_NONUSHASH: return key::kBackslash;
        case SDL_SCANCODE_SEMICOLON: return key::kSemicolon;
        case SDL_SCANCODE_APOSTROPHE: return key::kApostrophe;
        case SDL_SCANCODE_GRAVE: return key::kGrave;
        case SDL_SCANCODE_COMMA: return key::kComma;
        case SDL_SCANCODE_PERIOD: return key::kPeriod;
        case SDL_SCANCODE_SLASH: return key::kSlash;
        case SDL_SCANCODE_CAPSLOCK: return key::kCapsLock;
        case SDL_SCANCODE_F11: return key::kF11;
        case SDL_SCANCODE_F12: return key::kF12;
        case SDL_SCANCODE_F13: return key::kF13;
        case SDL_SCANCODE_F14: return key::kF14;
        case SDL_SCANCODE_F15: return key::kF15;
        case SDL_SCANCODE_PRINTSCREEN: return key::kPrintScreen;
        case SDL_SCANCODE_SCROLLLOCK: return key::kScrollLock;
        case SDL_SCANCODE_PAUSE: return key::kPause;
        case SDL_SCANCODE_INSERT: return key::kInsert;
        case SDL_SCANCODE_HOME: return key::kHome;
        case SDL_SCANCODE_PAGEUP: return key::kPageUp;
        case SDL_SCANCODE_DELETE: return key::kDelete;
        case SDL_SCANCODE_END: return key::kEnd;
        case SDL_SCANCODE_PAGEDOWN: return key::kPageDown;
        case SDL_SCANCODE_RIGHT: return key::kRight;
        case SDL_SCANCODE_LEFT: return key::kLeft;
        case SDL_SCANCODE_DOWN: return key::kDown;
        case SDL_SCANCODE_UP: return key::kUp;
        // SDL's name covers both uses of this position: Num Lock on PC keyboards, Clear on Mac
        // ones.
        case SDL_SCANCODE_NUMLOCKCLEAR: return key::kNumLock;
        case SDL_SCANCODE_KP_DIVIDE: return key::kNumPadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return key::kNumPadMultiply;
        case SDL_SCANCODE_KP_MINUS: return key::kNumPadMinus;
        case SDL_SCANCODE_KP_PLUS: return key::kNumPadPlus;
        case SDL_SCANCODE_KP_ENTER: return key::kNumPadEnter;
        // Num Lock is not consulted: the key at keypad 7 gives kNumPad7 whether it would type a
        // digit or act as Home.
        case SDL_SCANCODE_KP_1: return key::kNumPad1;
        case SDL_SCANCODE_KP_2: return key::kNumPad2;
        case SDL_SCANCODE_KP_3: return key::kNumPad3;
        case SDL_SCANCODE_KP_4: return key::kNumPad4;
        case SDL_SCANCODE_KP_5: return key::kNumPad5;
        case SDL_SCANCODE_KP_6: return key::kNumPad6;
        case SDL_SCANCODE_KP_7: return key::kNumPad7;
        case SDL_SCANCODE_KP_8: return key::kNumPad8;
        case SDL_SCANCODE_KP_9: return key::kNumPad9;
        case SDL_SCANCODE_KP_0: return key::kNumPad0;
        case SDL_SCANCODE_KP_PERIOD: return key::kNumPadPeriod;
        case SDL_SCANCODE_KP_EQUALS: return key::kNumPadEquals;
        case SDL_SCANCODE_KP_COMMA: return key::kNumPadComma;
        // Unlike the other ISO key, NONUSHASH, this one keeps a code of its own and is not merged
        // with kBackslash.
        case SDL_SCANCODE_NONUSBACKSLASH: return key::kNonUsBackslash;
        case SDL_SCANCODE_APPLICATION: return key::kApplication;
        case SDL_SCANCODE_POWER: return key::kPower;
        case SDL_SCANCODE_SLEEP: return key::kSleep;
        // The international scancodes carry only numbers; on Japanese keyboards 1 to 5 are Ro,
        // Kana, Yen, Convert and NoConvert, so the order of these pairs matters.
        case SDL_SCANCODE_INTERNATIONAL1: return key::kRo;
        case SDL_SCANCODE_INTERNATIONAL2: return key::kKana;
        case SDL_SCANCODE_INTERNATIONAL3: return key::kYen;
        case SDL_SCANCODE_INTERNATIONAL4: return key::kConvert;
        case SDL_SCANCODE_INTERNATIONAL5: return key::kNoConvert;
        // Left and right modifiers give separate constants, so code that wants either Shift has to
        // test both.
        case SDL_SCANCODE_LCTRL: return key::kLeftCtrl;
        case SDL_SCANCODE_LSHIFT: return key::kLeftShift;
        case SDL_SCANCODE_LALT: return key::kLeftAlt;
        case SDL_SCANCODE_LGUI: return key::kLeftGui;
        case SDL_SCANCODE_RCTRL: return key::kRightCtrl;
        case SDL_SCANCODE_RSHIFT: return key::kRightShift;
        case SDL_SCANCODE_RALT: return key::kRightAlt;
        case SDL_SCANCODE_RGUI: return key::kRightGui;
        case SDL_SCANCODE_AUDIONEXT: return key::kNextTrack;
        case SDL_SCANCODE_AUDIOPREV: return key::kPrevTrack;
        case SDL_SCANCODE_AUDIOSTOP: return key::kMediaStop;
        case SDL_SCANCODE_AUDIOPLAY: return key::kPlayPause;
        case SDL_SCANCODE_AUDIOMUTE: return key::kMute;
        // SDL has two mute scancodes, and both lead to kMute; holding either one sets the same
        // entry.
        case SDL_SCANCODE_MUTE: return key::kMute;
        case SDL_SCANCODE_VOLUMEUP: return key::kVolumeUp;
        case SDL_SCANCODE_VOLUMEDOWN: return key::kVolumeDown;
        case SDL_SCANCODE_MEDIASELECT: return key::kMediaSelect;
        case SDL_SCANCODE_MAIL: return key::kMail;
        case SDL_SCANCODE_CALCULATOR: return key::kCalculator;
        case SDL_SCANCODE_COMPUTER: return key::kMyComputer;
        case SDL_SCANCODE_AC_SEARCH: return key::kWebSearch;
        case SDL_SCANCODE_AC_HOME: return key::kWebHome;
        case SDL_SCANCODE_AC_BACK: return key::kWebBack;
        case SDL_SCANCODE_AC_FORWARD: return key::kWebForward;
        case SDL_SCANCODE_AC_STOP: return key::kWebStop;
        case SDL_SCANCODE_AC_REFRESH: return key::kWebRefresh;
        case SDL_SCANCODE_AC_BOOKMARKS: return key::kWebFavorites;
        // Also catches SDL_SCANCODE_UNKNOWN, the unassigned numbers the caller's loop passes in,
        // and real keys without a case, such as F16.
        default: return 0;
    }
}

}  // namespace platform::input
