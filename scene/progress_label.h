#pragma once

namespace scene {

// The label of a progress index (two per stage), as the replay lists and
// the rankings show it; null outside 0..12, negative values included (a
// replay file may hold anything there).
const char16_t* GetProgressLabel(int index);

// "S-Shot" / "W-Shot" and "Normal" / "Ranker"; null for any other value.
const char16_t* GetShotLabel(int playerType);
const char16_t* GetModeLabel(int mode);

}  // namespace scene
