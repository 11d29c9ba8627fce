#pragma once

// The names the front end shows for what a ranking row or a replay holds.
namespace scene {

// "None", "How To Play", "Stage1" ... "Stage5" (two indices a stage),
// "All Clear" for 0 to 12; null for any other index.
const char16_t* GetProgressLabel(int index);
// "S-Shot" or "W-Shot" for player type 0 or 1; null for any other.
const char16_t* GetShotLabel(int playerType);
// "Normal" or "Ranker" for mode 0 or 1; null for any other.
const char16_t* GetModeLabel(int mode);

}  // namespace scene
