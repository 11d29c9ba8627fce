/*
 * Turns small indices into display names by bounds-checked table lookup; the strings are literals,
 * so callers do not free them.
 */
#include "scene/labels.h"

namespace scene {

namespace {
const char16_t* const kProgress[13] = {
    u"None",   u"How To Play", u"Stage1", u"Stage1", u"Stage2", u"Stage2",    u"Stage3",
    u"Stage3", u"Stage4",      u"Stage4", u"Stage5", u"Stage5", u"All Clear",
};
const char16_t* const kShots[2] = {u"S-Shot", u"W-Shot"};
const char16_t* const kModes[2] = {u"Normal", u"Ranker"};
}  // namespace

// Stage n takes indices 2n and 2n + 1, so 4 and 5 both give Stage2.
const char16_t* GetProgressLabel(int index) { return index >= 0 && index < 13 ? kProgress[index] : nullptr; }

const char16_t* GetShotLabel(int playerType) {
    return playerType >= 0 && playerType < 2 ? kShots[playerType] : nullptr;
}

const char16_t* GetModeLabel(int mode) { return mode >= 0 && mode < 2 ? kModes[mode] : nullptr; }

}  // namespace scene
