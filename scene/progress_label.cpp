/*
 * Maps progress, shot type and mode numbers to fixed display texts, with null for numbers that
 * have none.
 */
#include "scene/progress_label.h"

namespace scene {

const char16_t* GetProgressLabel(int index) {
    static constexpr const char16_t* kLabels[] = {
        u"None",   u"How To Play", u"Stage1", u"Stage1", u"Stage2", u"Stage2",    u"Stage3",
        u"Stage3", u"Stage4",      u"Stage4", u"Stage5", u"Stage5", u"All Clear",
    };
    // The bound follows the array, so the table's size sets the range; index 5 gives "Stage2" and
    // 13 gives null.
    if (index < 0 || index >= static_cast<int>(sizeof kLabels / sizeof kLabels[0])) return nullptr;
    return kLabels[index];
}

const char16_t* GetShotLabel(int playerType) {
    if (playerType == 0) return u"S-Shot";
    if (playerType == 1) return u"W-Shot";
    return nullptr;
}

const char16_t* GetModeLabel(int mode) {
    if (mode == 0) return u"Normal";
    if (mode == 1) return u"Ranker";
    return nullptr;
}

}  // namespace scene
