#pragma once
#include <string_view>

namespace platform::input {

// Key codes of the 256-entry keyboard table: the PC keyboard's set-1 scan
// codes, with 0x80 added for the extended (E0-prefixed) keys. Saved key
// configurations store these numbers, so they never change.
namespace key {
constexpr int kEscape = 0x01;
constexpr int k1 = 0x02, k2 = 0x03, k3 = 0x04, k4 = 0x05, k5 = 0x06;
constexpr int k6 = 0x07, k7 = 0x08, k8 = 0x09, k9 = 0x0A, k0 = 0x0B;
constexpr int kMinus = 0x0C, kEquals = 0x0D, kBackspace = 0x0E, kTab = 0x0F;
constexpr int kQ = 0x10, kW = 0x11, kE = 0x12, kR = 0x13, kT = 0x14;
constexpr int kY = 0x15, kU = 0x16, kI = 0x17, kO = 0x18, kP = 0x19;
constexpr int kLeftBracket = 0x1A, kRightBracket = 0x1B, kReturn = 0x1C;
constexpr int kLeftCtrl = 0x1D;
constexpr int kA = 0x1E, kS = 0x1F, kD = 0x20, kF = 0x21, kG = 0x22;
constexpr int kH = 0x23, kJ = 0x24, kK = 0x25, kL = 0x26;
constexpr int kSemicolon = 0x27, kApostrophe = 0x28, kGrave = 0x29;
constexpr int kLeftShift = 0x2A, kBackslash = 0x2B;
constexpr int kZ = 0x2C, kX = 0x2D, kC = 0x2E, kV = 0x2F, kB = 0x30;
constexpr int kN = 0x31, kM = 0x32;
constexpr int kComma = 0x33, kPeriod = 0x34, kSlash = 0x35, kRightShift = 0x36;
constexpr int kNumPadMultiply = 0x37, kLeftAlt = 0x38, kSpace = 0x39;
constexpr int kCapsLock = 0x3A;
constexpr int kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F;
constexpr int kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
constexpr int kNumLock = 0x45, kScrollLock = 0x46;
constexpr int kNumPad7 = 0x47, kNumPad8 = 0x48, kNumPad9 = 0x49;
constexpr int kNumPadMinus = 0x4A;
constexpr int kNumPad4 = 0x4B, kNumPad5 = 0x4C, kNumPad6 = 0x4D;
constexpr int kNumPadPlus = 0x4E;
constexpr int kNumPad1 = 0x4F, kNumPad2 = 0x50, kNumPad3 = 0x51;
constexpr int kNumPad0 = 0x52, kNumPadPeriod = 0x53;
constexpr int kNonUsBackslash = 0x56;
constexpr int kF11 = 0x57, kF12 = 0x58;
constexpr int kF13 = 0x64, kF14 = 0x65, kF15 = 0x66;
constexpr int kKana = 0x70, kRo = 0x73, kConvert = 0x79, kNoConvert = 0x7B;
constexpr int kYen = 0x7D, kNumPadComma2 = 0x7E;
constexpr int kNumPadEquals = 0x8D;
constexpr int kPrevTrack = 0x90, kNextTrack = 0x99;
constexpr int kNumPadEnter = 0x9C, kRightCtrl = 0x9D;
constexpr int kMute = 0xA0, kCalculator = 0xA1, kPlayPause = 0xA2;
constexpr int kMediaStop = 0xA4, kVolumeDown = 0xAE, kVolumeUp = 0xB0;
constexpr int kWebHome = 0xB2, kNumPadComma = 0xB3, kNumPadDivide = 0xB5;
constexpr int kPrintScreen = 0xB7, kRightAlt = 0xB8, kPause = 0xC5;
constexpr int kHome = 0xC7, kUp = 0xC8, kPageUp = 0xC9;
constexpr int kLeft = 0xCB, kRight = 0xCD;
constexpr int kEnd = 0xCF, kDown = 0xD0, kPageDown = 0xD1;
constexpr int kInsert = 0xD2, kDelete = 0xD3;
constexpr int kLeftGui = 0xDB, kRightGui = 0xDC, kApplication = 0xDD;
constexpr int kPower = 0xDE, kSleep = 0xDF;
constexpr int kWebSearch = 0xE5, kWebFavorites = 0xE6, kWebRefresh = 0xE7;
constexpr int kWebStop = 0xE8, kWebForward = 0xE9, kWebBack = 0xEA;
constexpr int kMyComputer = 0xEB, kMail = 0xEC, kMediaSelect = 0xED;
}  // namespace key

// Upper-case names of the key codes ("Z", "UP", "LCTRL", "NUMPAD8", ...),
// as input scripts and tools write them. -1 for an unknown name; the lookup
// ignores case.
int KeyCodeFromName(std::string_view name);
// The name of a key code, or null for a code with no key.
const char* KeyName(int code);

// The key code of an SDL scancode; 0 for a scancode with no key code.
int KeyCodeFromSdlScancode(int scancode);

}  // namespace platform::input
