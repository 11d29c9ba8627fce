#pragma once

// Player 0's buttons as the front-end screens read them.
namespace scene {

enum ScreenButton : int { kShotButton = 12, kStartButton = 18 };

// SHOT or START pressed this step: what decides on a screen.
bool IsDecideTriggered();

}  // namespace scene
