/*
 * Folds keyboard and pad state into one 32-bit word per player and update step, then answers press
 * and hold queries from a ring of those words. StepInput drives it: each player pushes a word made
 * by BuildInputWord, then the raw key table moves on. Presses are found by comparing the newest
 * entry with the one before, so a second push in the same step would hide a fresh press.
 */
#include "engine/input/input_manager.h"

#include <cstring>

namespace qor::input {
namespace {

InputManager* g_input = nullptr;

// Pad flags and axes behind bits 0..11.
void AddPadBits(const JoystickState& pad, uint32_t* word) {
    uint32_t w = *word;
    if (pad.up == 1) w |= 1u << 0;
    if (pad.down == 1) w |= 1u << 1;
    if (pad.left == 1) w |= 1u << 2;
    if (pad.right == 1) w |= 1u << 3;
    const float x = pad.axes[0], y = pad.axes[1], rx = pad.axes[2], ry = pad.axes[3];
    // Only full deflection counts: x = -1.0 sets bits 2 and 4 (0x14), while -0.99 sets nothing.
    if (x <= -1.0f) w |= (1u << 2) | (1u << 4);
    if (x >= 1.0f) w |= (1u << 3) | (1u << 5);
    if (y <= -1.0f) w |= (1u << 0) | (1u << 6);
    if (y >= 1.0f) w |= (1u << 1) | (1u << 7);
    if (rx <= -1.0f) w |= 1u << 8;
    if (rx >= 1.0f) w |= 1u << 9;
    if (ry <= -1.0f) w |= 1u << 10;
    if (ry >= 1.0f) w |= 1u << 11;
    *word = w;
}

}  // namespace

uint32_t BuildInputWord(const KeyConfig& config, const int* keys, const JoystickState& pad) {
    uint32_t word = 0;
    AddPadBits(pad, &word);
    for (int i = 0; i < KeyConfig::kButtons; ++i) {
        const uint8_t key = config.keys[i];
        if (key != KeyConfig::kNoKey && keys[key] == 1) word |= 1u << i;
        // A stored button past the 32 the pad has names none.
        const uint8_t button = config.padButtons[i];
        if (button < 32 && pad.buttons[button] == 1) word |= 1u << i;
    }
    return word;
}

void PlayerInput::Update(const KeyConfig* config) {
    Update(config, qor::input::GetKeyStates(), GetJoystickState(padSlot_, false));
}

void PlayerInput::Update(const KeyConfig* config, const int* keys, const JoystickState& pad) {
    // Both indices advance together, so previous_ stays one slot behind across the wrap (63 and 62
    // become 0 and 63). The first push fills slot 2 and compares with the zeroed slot 1.
    current_ = (current_ + 1) % kRingSize;
    previous_ = (previous_ + 1) % kRingSize;
    std::memcpy(axes_, pad.axes, sizeof(axes_));
    ring_[current_] = BuildInputWord(*config, keys, pad);
}

uint32_t PlayerInput::Word(int back) const {
    int i = (current_ - back) % kRingSize;
    // The remainder keeps the dividend's sign: current_ 2 with back 5 gives -3, which becomes slot
    // 61.
    if (i < 0) i += kRingSize;
    return ring_[i];
}

bool PlayerInput::IsTriggered(int bit) const {
    if (bit < 0 || bit > 31) return false;
    const uint32_t m = 1u << bit;
    return (ring_[current_] & m) != 0 && (ring_[previous_] & m) == 0;
}

bool PlayerInput::IsTriggeredOrHeld(int bit, int n) const {
    if (IsTriggered(bit)) return true;
    if (n <= 0) return true;
    if (bit < 0 || bit > 31) return false;
    const uint32_t m = 1u << bit;
    // Looking back further than the ring only visits the same words again.
    if (n > kRingSize) n = kRingSize;
    for (int k = 0; k < n; ++k)
        if ((Word(k) & m) == 0) return false;
    return true;
}

bool PlayerInput::IsHeld(int bit) const { return bit >= 0 && bit <= 31 && (ring_[current_] & (1u << bit)) != 0; }

InputManager::InputManager() {
    // Default construction gave every player pad slot 0; this pairs player p with pad p.
    for (int p = 0; p < kPlayers; ++p) players_[p] = PlayerInput(p);
}

void InputManager::Create() {
    if (g_input == nullptr) g_input = new InputManager;
}

void InputManager::Destroy() {
    delete g_input;
    g_input = nullptr;
}

InputManager* InputManager::GetInstance() { return g_input; }

const int* InputManager::GetKeyStates() { return g_input != nullptr ? g_input->keys_ : nullptr; }

void InputManager::StepInput(const KeyConfig* configs) {
    for (int p = 0; p < kPlayers; ++p) players_[p].Update(&configs[p]);
    // The old half must be saved before it is overwritten, or both halves would match and
    // IsKeyTriggered would never fire.
    std::memcpy(keys_ + 256, keys_, 256 * sizeof(int));
    std::memcpy(keys_, qor::input::GetKeyStates(), 256 * sizeof(int));
}

PlayerInput* GetPlayerInput() { return g_input != nullptr ? &g_input->Player(0) : nullptr; }

bool IsKeyHeld(const int* table, int key) { return table[key] != 0; }

// Needs the 512-entry table and a key in 0..255, since it also reads entry 256 + key.
bool IsKeyTriggered(int key, const int* table) { return table[key] != 0 && table[256 + key] == 0; }

}  // namespace qor::input
