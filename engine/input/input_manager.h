#pragma once
#include <cstdint>

#include "engine/input/direct_input_manager.h"
#include "engine/input/key_config.h"

// Wiring into the frame:
//   frame move, before the game clock:
//       if (auto* d = DirectInputManager::GetInstance()) { d->PollKeyboard(); d->PollJoysticks(); }
//   the application's Update, at the start of every update step (also while paused):
//       InputManager::GetInstance()->StepInput(<the settings' four key blocks>);
//   start-up: DirectInputManager::Create(window) after the window exists,
//       InputManager::Create() when the application initialises; shutdown: the Destroys.
namespace qor::input {

// One step's input word from a key table (256 entries, 1 = down), a pad
// record and a key configuration: bit i is logical button i.
uint32_t BuildInputWord(const KeyConfig& config, const int* keys, const JoystickState& pad);

// One player's input words of the last 64 update steps.
class PlayerInput {
public:
    static constexpr int kRingSize = 64;

    explicit PlayerInput(int padSlot = 0) : padSlot_(padSlot) {}

    // Pushes the word of this step, read from the device manager's keys and
    // this player's pad (zeros without a manager).
    void Update(const KeyConfig* config);
    // Pushes the word built from the given device state.
    void Update(const KeyConfig* config, const int* keys, const JoystickState& pad);

    bool IsTriggered(int bit) const;
    // Triggered now, or held in each of the last n words (n = 0: always).
    bool IsTriggeredOrHeld(int bit, int n) const;
    bool IsHeld(int bit) const;

    uint32_t CurrentWord() const { return ring_[current_]; }
    // The word of `back` steps ago (0 = this step).
    uint32_t Word(int back) const;
    int PadSlot() const { return padSlot_; }
    const float* Axes() const { return axes_; }

private:
    int padSlot_;
    float axes_[4] = {};
    int current_ = 1;
    int previous_ = 0;
    uint32_t ring_[kRingSize] = {};
};

// The players' input and the raw keyboard of this step and the previous one.
class InputManager {
public:
    static constexpr int kPlayers = 4;
    static constexpr int kKeyTableSize = 512;

    static void Create();
    static void Destroy();
    static InputManager* GetInstance();
    // The 512-entry table of the global manager: 0..255 this step, 256..511
    // the previous step. Null without a manager.
    static const int* GetKeyStates();

    // The input of one update step: every player's word from its block of
    // `configs` (four blocks), then the key table moves on by one step. The
    // frame loop calls it once per update step, after the frame's poll.
    void StepInput(const KeyConfig* configs);

    PlayerInput& Player(int index) { return players_[index]; }
    const int* KeyTable() const { return keys_; }

private:
    InputManager();
    PlayerInput players_[kPlayers];
    int keys_[kKeyTableSize] = {};
};

// Player 0's input, or null without a manager.
PlayerInput* GetPlayerInput();

bool IsKeyHeld(const int* table, int key);
bool IsKeyTriggered(int key, const int* table);

}  // namespace qor::input
