// The keyboard and pads through SDL2.
//
// What the application shell must do for this backend:
// - initialise SDL's video subsystem and create the game window before the
//   input manager is created (the keyboard state belongs to the video side);
// - pump SDL events (SDL_PollEvent or SDL_PumpEvents) on the main thread
//   every frame before the frame move; that refreshes SDL's keyboard table
//   and its joysticks. No event needs to be forwarded to the input code.
// The backend itself starts and stops SDL's game-controller (and so the
// joystick) subsystem, and lets pads be read while the window has no focus.
#include <SDL2/SDL.h>

#include <cstring>

#include "platform/input/input_backend.h"
#include "platform/input/key_codes.h"

namespace platform::input {
namespace {

constexpr int32_t kSdlAxisMin = -32768;
constexpr int32_t kSdlAxisMax = 32767;
// Until a range is set an axis reports the raw device travel 0..65535.
constexpr int32_t kUnrangedLo = 0;
constexpr int32_t kUnrangedHi = 65535;

// Focus policy, the only place it is decided: the keyboard is read only while
// a window of ours has the keyboard focus. Without the focus the read fails
// and the manager keeps the last key states, so a key held when the focus
// went reads as held until the window has the focus again. SDL's own table,
// which it clears on focus loss, is not read then.
class SdlKeyboard final : public KeyboardDevice {
public:
    SdlKeyboard() {
        for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) map_[sc] = static_cast<uint8_t>(KeyCodeFromSdlScancode(sc));
    }

    DeviceResult Acquire() override {
        return SDL_GetKeyboardFocus() != nullptr ? DeviceResult::kOk : DeviceResult::kNotAcquired;
    }

    DeviceResult GetState(uint8_t (&keys)[kKeyCount]) override {
        if (SDL_GetKeyboardFocus() == nullptr) return DeviceResult::kNotAcquired;
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        std::memset(keys, 0, sizeof(keys));
        if (state == nullptr) return DeviceResult::kFailed;
        if (count > SDL_NUM_SCANCODES) count = SDL_NUM_SCANCODES;
        for (int sc = 0; sc < count; ++sc)
            if (state[sc] != 0 && map_[sc] != 0) keys[map_[sc]] = 0x80;
        return DeviceResult::kOk;
    }

private:
    uint8_t map_[SDL_NUM_SCANCODES];
};

uint32_t HatFromDirections(bool up, bool down, bool left, bool right) {
    const int dx = int(right) - int(left);
    const int dy = int(down) - int(up);
    // Index (dy + 1) * 3 + (dx + 1); hundredths of a degree clockwise from up.
    // clang-format off
    static constexpr uint32_t kAngles[9] = {
        31500, 0, 4500,
        27000, kHatCentred, 9000,
        22500, 18000, 13500};
    // clang-format on
    return kAngles[(dy + 1) * 3 + (dx + 1)];
}

// A pad SDL knows a controller mapping for is read through the mapping and
// numbered like the classic pad interface: A 0, B 1, X 2, Y 3, shoulders 4
// and 5, back 6, start 7, stick presses 8 and 9; the d-pad is the hat and
// the triggers share Z (left positive, right negative). Any other pad is
// read raw: axes 0..4 are X, Y, Z, Rx, Ry, hat 0 and buttons 0..31.
class SdlPad final : public PadDevice {
public:
    SdlPad(SDL_GameController* controller, SDL_Joystick* joystick) : controller_(controller), joystick_(joystick) {
        if (controller_ != nullptr) {
            for (int a = 0; a < kPadAxisCount; ++a) objects_.push_back({static_cast<PadAxis>(a), true});
        } else {
            const int n = SDL_JoystickNumAxes(joystick_);
            for (int a = 0; a < n; ++a)
                objects_.push_back({a < kPadAxisCount ? static_cast<PadAxis>(a) : PadAxis::kOther, true});
        }
        for (auto& r : ranges_) r = {kUnrangedLo, kUnrangedHi};
    }

    ~SdlPad() override {
        if (controller_ != nullptr)
            SDL_GameControllerClose(controller_);
        else
            SDL_JoystickClose(joystick_);
    }

    std::vector<PadAxisObject> AxisObjects() const override { return objects_; }

    bool SetAxisRange(int object, int32_t lo, int32_t hi) override {
        if (object < 0 || object >= static_cast<int>(objects_.size()) || hi <= lo) return false;
        const PadAxis axis = objects_[object].axis;
        if (axis != PadAxis::kOther) ranges_[static_cast<int>(axis)] = {lo, hi};
        return true;
    }

    DeviceResult Acquire() override {
        return SDL_JoystickGetAttached(joystick_) ? DeviceResult::kOk : DeviceResult::kFailed;
    }

    DeviceResult Poll() override {
        if (!SDL_JoystickGetAttached(joystick_)) return DeviceResult::kInputLost;
        SDL_JoystickUpdate();
        return DeviceResult::kOk;
    }

    DeviceResult GetState(PadState* out) override {
        if (!SDL_JoystickGetAttached(joystick_)) return DeviceResult::kInputLost;
        std::memset(out, 0, sizeof(*out));
        int32_t raw[kPadAxisCount] = {};
        if (controller_ != nullptr)
            ReadController(raw, out);
        else
            ReadJoystick(raw, out);
        for (int a = 0; a < kPadAxisCount; ++a)
            out->axes[a] = ScaleAxis(raw[a], kSdlAxisMin, kSdlAxisMax, ranges_[a].lo, ranges_[a].hi);
        return DeviceResult::kOk;
    }

private:
    void ReadController(int32_t (&raw)[kPadAxisCount], PadState* out) {
        SDL_GameController* c = controller_;
        raw[0] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        raw[1] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        // Both triggers rest at 0 and travel to 32767.
        raw[2] = int32_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) -
                 int32_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        raw[3] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        raw[4] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY);
        // clang-format off
        static constexpr SDL_GameControllerButton kOrder[] = {
            SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
            SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
            SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
            SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK,
            SDL_CONTROLLER_BUTTON_RIGHTSTICK};
        // clang-format on
        for (int b = 0; b < int(sizeof(kOrder) / sizeof(kOrder[0])); ++b)
            if (SDL_GameControllerGetButton(c, kOrder[b])) out->buttons[b] = 0x80;
        out->hat = HatFromDirections(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP),
                                     SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                                     SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                                     SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    }

    void ReadJoystick(int32_t (&raw)[kPadAxisCount], PadState* out) {
        SDL_Joystick* j = joystick_;
        const int axes = SDL_JoystickNumAxes(j);
        // Axes the pad lacks rest centred.
        for (int a = 0; a < kPadAxisCount; ++a) raw[a] = a < axes ? SDL_JoystickGetAxis(j, a) : 0;
        const int buttons = SDL_JoystickNumButtons(j);
        for (int b = 0; b < kPadButtons && b < buttons; ++b)
            if (SDL_JoystickGetButton(j, b)) out->buttons[b] = 0x80;
        out->hat = kHatCentred;
        if (SDL_JoystickNumHats(j) > 0) {
            const Uint8 h = SDL_JoystickGetHat(j, 0);
            out->hat = HatFromDirections(h & SDL_HAT_UP, h & SDL_HAT_DOWN, h & SDL_HAT_LEFT, h & SDL_HAT_RIGHT);
        }
    }

    struct Range {
        int32_t lo, hi;
    };
    SDL_GameController* controller_;
    SDL_Joystick* joystick_;
    std::vector<PadAxisObject> objects_;
    Range ranges_[kPadAxisCount];
};

class SdlInputBackend final : public InputBackend {
public:
    ~SdlInputBackend() override {
        if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    bool Initialize() override {
        // Pads are read also while another window has the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        return true;
    }

    std::unique_ptr<KeyboardDevice> CreateKeyboard() override { return std::make_unique<SdlKeyboard>(); }

    int PadCount() override { return padsReady_ ? SDL_NumJoysticks() : 0; }

    std::unique_ptr<PadDevice> CreatePad(int index) override {
        if (!padsReady_) return nullptr;
        if (SDL_IsGameController(index)) {
            if (SDL_GameController* c = SDL_GameControllerOpen(index))
                return std::make_unique<SdlPad>(c, SDL_GameControllerGetJoystick(c));
        }
        if (SDL_Joystick* j = SDL_JoystickOpen(index)) return std::make_unique<SdlPad>(nullptr, j);
        return nullptr;
    }

private:
    bool padsReady_ = false;
};

}  // namespace

std::unique_ptr<InputBackend> CreateSdlInputBackend() { return std::make_unique<SdlInputBackend>(); }

}  // namespace platform::input
