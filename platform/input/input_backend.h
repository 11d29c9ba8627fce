#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::input {

constexpr int kKeyCount = 256;
constexpr int kMaxPads = 4;
constexpr int kPadButtons = 32;
// A hat that is not pushed reports all bits set.
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;

// What a device call reports. kInputLost means the device was taken away
// (focus change, another program) and asking for it again may help.
enum class DeviceResult { kOk, kInputLost, kNotAcquired, kFailed };

// Axes a pad may report. Each axis object of a pad names one of them.
enum class PadAxis : int { kX = 0, kY, kZ, kRx, kRy, kOther };
constexpr int kPadAxisCount = 5;  // kX..kRy are read, kOther never

// One axis object of a pad as the device enumerates it.
struct PadAxisObject {
    PadAxis axis;
    bool absolute;  // relative axes report motion, not position
};

// A pad's raw state after a read: axes in the range set on them (a range
// that was never set leaves the device's own), the first hat in hundredths
// of a degree clockwise from up, buttons with bit 7 set when pressed.
struct PadState {
    int32_t axes[kPadAxisCount];
    uint32_t hat;
    uint8_t buttons[kPadButtons];
};

// The system keyboard: a 256-byte table indexed by our key codes (see
// key_codes.h), bit 7 set while the key is down.
class KeyboardDevice {
public:
    virtual ~KeyboardDevice() = default;
    virtual DeviceResult Acquire() = 0;
    virtual DeviceResult GetState(uint8_t (&keys)[kKeyCount]) = 0;
};

class PadDevice {
public:
    virtual ~PadDevice() = default;
    virtual std::vector<PadAxisObject> AxisObjects() const = 0;
    // Maps the object's full travel linearly onto lo..hi.
    virtual bool SetAxisRange(int object, int32_t lo, int32_t hi) = 0;
    virtual DeviceResult Acquire() = 0;
    virtual DeviceResult Poll() = 0;
    virtual DeviceResult GetState(PadState* out) = 0;
};

// One input system. The engine's device manager picks one at creation:
// SDL for the game, a scripted one for tests and the headless driver.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual bool Initialize() = 0;
    // Called once at the start of every frame's keyboard poll.
    virtual void BeginFrame() {}
    // Null when there is no keyboard.
    virtual std::unique_ptr<KeyboardDevice> CreateKeyboard() = 0;
    // Pads attached now, in the fixed order they are offered in.
    virtual int PadCount() = 0;
    // Null when pad `index` cannot be opened.
    virtual std::unique_ptr<PadDevice> CreatePad(int index) = 0;
};

// The real keyboard and pads through SDL2 (sdl_input_backend.cpp).
std::unique_ptr<InputBackend> CreateSdlInputBackend();

// Linear map of v from the device's travel [dmin, dmax] onto [lo, hi],
// rounded to nearest; values outside the travel are clamped to it.
int32_t ScaleAxis(int32_t v, int32_t dmin, int32_t dmax, int32_t lo, int32_t hi);

}  // namespace platform::input
