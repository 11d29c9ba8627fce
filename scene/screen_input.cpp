/*
 * Turns the two decide buttons and a countdown owned by the caller into one answer for a waiting
 * screen, keeping no state of its own.
 */
#include "scene/screen_input.h"

#include "app/sound_manager.h"
#include "engine/input/input_manager.h"

namespace scene {

bool IsDecideTriggered() {
    const qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    return input && (input->IsTriggered(kShotButton) || input->IsTriggered(kStartButton));
}

bool IsDecidedOrTimedOut(qor::GameTask* owner, int* countdown, bool counting) {
    constexpr int kDecideSound = 1;
    // Counted before the press is looked at: a press in the update that takes 1 to 0 returns true
    // with the countdown already at 0.
    if (counting && *countdown > 0) --*countdown;
    if (IsDecideTriggered()) {
        PlaySEForTask(kDecideSound, owner);
        return true;
    }
    return *countdown < 1;
}

}  // namespace scene
