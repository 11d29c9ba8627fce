/*
 * Pins down the table that turns SDL scancodes into the game's own key codes, and the names that
 * belong to those codes. A list of spot checks fixes single values, a sweep over all scancodes
 * looks for codes used twice or lacking a name, and a last test turns names back into codes.
 */
#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/input/key_codes.h"

namespace pi = platform::input;

namespace {

struct ScancodeCase {
    SDL_Scancode scancode;
    // Some keys lie 128 above their counterpart: left control is 29 and right control 157, Return
    // is 28 and keypad Enter 156. The shift keys do not follow this, with 42 and 54.
    int code;
};

// Codes the game and saved key configurations depend on, debug keys included.
// clang-format off
const ScancodeCase kSpotChecks[] = {
    {SDL_SCANCODE_RCTRL, 157},    {SDL_SCANCODE_KP_PLUS, 78},  {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_P, 25},         {SDL_SCANCODE_LSHIFT, 42},   {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_2, 3},         {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},          {SDL_SCANCODE_5, 6},         {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_9, 10},         {SDL_SCANCODE_0, 11},        {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_LEFT, 203},    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_KP_4, 75},      {SDL_SCANCODE_KP_6, 77},     {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_2, 80},      {SDL_SCANCODE_Z, 44},        {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},         {SDL_SCANCODE_LCTRL, 29},    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_SPACE, 57},    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_M, 50},        {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F10, 68},       {SDL_SCANCODE_F11, 87},      {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_KP_0, 82},     {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_END, 207},      {SDL_SCANCODE_PAGEUP, 201},  {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},   {SDL_SCANCODE_DELETE, 211},  {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_RALT, 184},     {SDL_SCANCODE_TAB, 15},      {SDL_SCANCODE_BACKSPACE, 14},
};
// clang-format on

}  // namespace

TEST(KeyCodes, SdlScancodesMapToTheGamesKeyCodes) {
    for (const auto& c : kSpotChecks)
        EXPECT_EQ(pi::KeyCodeFromSdlScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
}

TEST(KeyCodes, NoTwoKeysShareACodeAndEveryMappedKeyHasAName) {
    // The ISO hash key and the second mute key are the only deliberate twins.
    std::map<int, int> seen;
    // Sweeps all SDL scancodes, including unmapped ones, which must give 0. The closing check
    // wants at least 26 + 10 + 12 + 17 + 4 + 6 = 75 distinct codes, so a table that lost many keys
    // cannot pass merely by having no duplicates.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const int code = pi::KeyCodeFromSdlScancode(sc);
        EXPECT_GE(code, 0);
        EXPECT_LT(code, 256);
        // The range check above comes first so that it also covers the scancodes skipped here.
        // Leaving out one key of each twin pair still keeps the other in the duplicate check.
        if (code == 0 || sc == SDL_SCANCODE_NONUSHASH || sc == SDL_SCANCODE_MUTE) continue;
        // emplace leaves an existing entry alone, so on a clash the iterator still holds the first
        // scancode and the message can name both.
        auto [it, fresh] = seen.emplace(code, sc);
        EXPECT_TRUE(fresh) << "code " << code << " from scancodes " << it->second << " and " << sc;
        EXPECT_NE(pi::KeyName(code), nullptr) << "code " << code;
    }
    // Letters, digits, F1..F12, keypad, arrows and the navigation block at least.
    EXPECT_GE(seen.size(), 26u + 10 + 12 + 17 + 4 + 6);
}

TEST(KeyCodes, NamesRoundTripAndIgnoreCase) {
    // Starts at 1 because 0 means no key. Codes without a name are passed over; each name must
    // lead back to its own code, so two codes cannot share one.
    for (int code = 1; code < 256; ++code) {
        const char* name = pi::KeyName(code);
        if (name != nullptr) {
            EXPECT_EQ(pi::KeyCodeFromName(name), code) << name;
        }
    }
    EXPECT_EQ(pi::KeyCodeFromName("numpad8"), 72);
    EXPECT_EQ(pi::KeyCodeFromName("Return"), 28);
    // Two names are accepted for code 28, although KeyName can give back only one of them.
    EXPECT_EQ(pi::KeyCodeFromName("ENTER"), 28);
    EXPECT_EQ(pi::KeyCodeFromName("RCTRL"), 157);
    // The beginning of a valid name is not enough. Unknown names give -1, unlike unmapped
    // scancodes, which give 0.
    EXPECT_EQ(pi::KeyCodeFromName("NUMPAD"), -1);
    EXPECT_EQ(pi::KeyCodeFromName("ZZ"), -1);
    EXPECT_EQ(pi::KeyCodeFromName(""), -1);
}
