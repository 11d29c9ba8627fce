/*
 * True when SHOT or START was triggered, and false as long as there is no player input.
 */
#include "scene/screen_input.h"

#include "engine/input/input_manager.h"

namespace scene {

bool IsDecideTriggered() {
    const qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    return input && (input->IsTriggered(kShotButton) || input->IsTriggered(kStartButton));
}

}  // namespace scene
