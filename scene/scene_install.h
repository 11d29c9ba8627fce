#pragma once

class AppGame;

namespace scene {

// Start-up of the front end: the scene manager under the root task (its
// Start creates the seventeen scenes) and the set-up scene pushed first.
void InstallScenes(AppGame* game);

}  // namespace scene
