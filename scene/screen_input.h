#pragma once

namespace qor {
class GameTask;
}

// Player 0's buttons as the front-end screens read them.
namespace scene {

enum ScreenButton : int { kShotButton = 12, kStartButton = 18 };

// SHOT or START pressed this step: what decides on a screen.
bool IsDecideTriggered();
// One update of a screen that waits for a decide press or the end of its
// countdown, which runs on while `counting`: true once it is time to leave.
// A press plays the decide sound through `owner`'s game.
bool IsDecidedOrTimedOut(qor::GameTask* owner, int* countdown, bool counting);

}  // namespace scene
