#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/input/input_backend.h"

namespace qor::input {

// One pad after its last successful poll.
struct JoystickState {
    int up, down, left, right;  // first hat
    float axes[4];              // X, Y, rotation X, rotation Y in -1..1
    int buttons[32];            // 1 = pressed
    float zNegative;            // -Z / 255 when Z < 0
    float zPositive;            // Z / 255 when Z > 0
};
static_assert(sizeof(JoystickState) == 42 * 4);

// Direction flags of a hat value (hundredths of a degree clockwise from up;
// centred is all bits set, -1 as a signed int, and sets nothing).
void HatToDirections(uint32_t hat, JoystickState* out);
// A pad record from a raw device state. Axes whose range could not be set
// (`ranged` bit a clear for axis a of X, Y, Z, Rx, Ry) read as centred.
JoystickState MakeJoystickState(const platform::input::PadState& raw, unsigned ranged);

using InputBackendFactory = std::function<std::unique_ptr<platform::input::InputBackend>()>;

// The keyboard and up to four pads, read once per frame by the frame move.
class DirectInputManager {
public:
    static constexpr int kMaxControllers = 4;
    // Re-acquisitions tried after input was lost before a poll gives up.
    static constexpr int kMaxReacquire = 8;

    // Makes the global manager over the backend of the current factory (SDL
    // unless SetBackendFactory chose another). False when one exists already
    // (nothing changes) or when set-up fails; the manager stays global then.
    static bool Create(void* window);
    static bool Create(void* window, std::unique_ptr<platform::input::InputBackend> backend);
    static void Destroy();
    static DirectInputManager* GetInstance();
    // Backend of every later Create(window); null restores SDL. The headless
    // driver installs its scripted input here before the game starts.
    static void SetBackendFactory(InputBackendFactory factory);

    // Once per frame, keyboard first: that also starts the backend's frame.
    bool PollKeyboard();
    bool PollJoysticks();

    int ControllerCount() const { return controllerCount_; }
    bool HasKeyboard() const { return keyboard_ != nullptr; }
    const int* KeyStates() const { return keyStates_; }
    const JoystickState& Joystick(int slot) const { return pads_[slot]; }

    ~DirectInputManager();

private:
    DirectInputManager() = default;
    bool Initialize();
    bool SetUpPad(int index);

    void* window_ = nullptr;
    std::unique_ptr<platform::input::InputBackend> backend_;
    std::unique_ptr<platform::input::KeyboardDevice> keyboard_;
    std::unique_ptr<platform::input::PadDevice> devices_[kMaxControllers];
    unsigned rangedAxes_[kMaxControllers] = {};
    int controllerCount_ = 0;
    int keyStates_[platform::input::kKeyCount] = {};
    JoystickState pads_[kMaxControllers] = {};
};

// The manager's 256 key states (1 = down), or all zero without a manager.
const int* GetKeyStates();
bool IsDown(const int* states, int index);
// The record of a pad slot; the all-zero record when `wantEmpty`, without a
// manager, for a slot above 3 or for a slot with no pad.
const JoystickState& GetJoystickState(int slot, bool wantEmpty);

}  // namespace qor::input
