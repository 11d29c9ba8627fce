/*
 * Keeps the one input manager and turns raw keyboard and pad readings into plain states for the
 * game. Create makes the manager, and Initialize opens the keyboard and fills the pad slots. The
 * two Poll methods then refresh the stored states, which the free functions at the end hand out,
 * with all-zero states standing in when there is no manager.
 */
#include "engine/input/direct_input_manager.h"

#include <algorithm>
#include <cstring>

#include "platform/input/held_back_keys.h"

namespace qor::input {
namespace {

namespace pi = platform::input;

DirectInputManager* g_manager = nullptr;
InputBackendFactory& Factory() {
    static InputBackendFactory factory;
    return factory;
}

const int kNoKeys[pi::kKeyCount] = {};
const JoystickState kNoPad = {};

constexpr int32_t kAxisRange = 255;

float AxisValue(int32_t v) {
    // The device value over 255.0, then held to -1..1 in case a device
    // reports past the range it was given.
    return std::clamp(static_cast<float>(v / 255.0), -1.0f, 1.0f);
}

}  // namespace

// The hat is an angle in hundredths of a degree, clockwise from up. 4500 gives up and right, 9000
// right alone, and 36000 counts as up like 0. A centred hat of 0xFFFFFFFF becomes -1, which no
// range accepts.
void HatToDirections(uint32_t hat, JoystickState* out) {
    const int32_t h = static_cast<int32_t>(hat);
    out->up = ((h >= 0 && h < 9000) || (h > 27000 && h <= 36000)) ? 1 : 0;
    out->down = (h > 9000 && h < 27000) ? 1 : 0;
    out->left = (h > 18000 && h < 36000) ? 1 : 0;
    out->right = (h > 0 && h < 18000) ? 1 : 0;
}

JoystickState MakeJoystickState(const pi::PadState& raw, unsigned ranged) {
    JoystickState s = {};
    HatToDirections(raw.hat, &s);
    auto axis = [&](pi::PadAxis a) -> int32_t {
        const int i = static_cast<int>(a);
        // Without an accepted range the scale of the raw value is unknown, so the axis reads as
        // centred.
        return (ranged >> i) & 1u ? raw.axes[i] : 0;
    };
    s.axes[0] = AxisValue(axis(pi::PadAxis::kX));
    s.axes[1] = AxisValue(axis(pi::PadAxis::kY));
    s.axes[2] = AxisValue(axis(pi::PadAxis::kRx));
    s.axes[3] = AxisValue(axis(pi::PadAxis::kRy));
    for (int b = 0; b < pi::kPadButtons; ++b) s.buttons[b] = (raw.buttons[b] & 0x80) ? 1 : 0;
    const int32_t z = axis(pi::PadAxis::kZ);
    // One signed axis is split into two values of 0 to 1: -51 gives zNegative 0.2 and zPositive 0.
    // Negating as a double avoids overflow at the lowest int32_t.
    s.zNegative = z < 0 ? std::min(static_cast<float>(-static_cast<double>(z) / 255.0), 1.0f) : 0.0f;
    s.zPositive = z > 0 ? std::min(static_cast<float>(z / 255.0), 1.0f) : 0.0f;
    return s;
}

bool DirectInputManager::Create(void* window) {
    if (g_manager != nullptr) return false;
    return Create(window, Factory() ? Factory()() : pi::CreateSdlInputBackend());
}

bool DirectInputManager::Create(void* window, std::unique_ptr<pi::InputBackend> backend) {
    if (g_manager != nullptr) return false;
    g_manager = new DirectInputManager;
    g_manager->window_ = window;
    g_manager->backend_ = std::move(backend);
    // When this fails the manager stays in place, so a new Create returns false until Destroy is
    // called.
    return g_manager->Initialize();
}

void DirectInputManager::Destroy() {
    delete g_manager;
    g_manager = nullptr;
}

DirectInputManager* DirectInputManager::GetInstance() { return g_manager; }

void DirectInputManager::SetBackendFactory(InputBackendFactory factory) { Factory() = std::move(factory); }

DirectInputManager::~DirectInputManager() {
    // Devices go before the backend that made them.
    for (auto& d : devices_) d.reset();
    keyboard_.reset();
    backend_.reset();
}

bool DirectInputManager::Initialize() {
    if (!backend_ || !backend_->Initialize()) return false;
    keyboard_ = backend_->CreateKeyboard();
    if (keyboard_) keyboard_->Acquire();
    const int offered = backend_->PadCount();
    // A pad that cannot be opened takes no slot, so the used slots stay contiguous from 0. A
    // missing keyboard makes the result false even if pads were set up.
    for (int i = 0; i < offered && controllerCount_ < kMaxControllers; ++i) SetUpPad(i);
    return keyboard_ != nullptr;
}

bool DirectInputManager::SetUpPad(int index) {
    std::unique_ptr<pi::PadDevice> pad = backend_->CreatePad(index);
    if (!pad) return false;
    // Only absolute axes take a range; one that refuses it is read as
    // centred, and the others are still ranged.
    unsigned ranged = 0;
    const std::vector<pi::PadAxisObject> objects = pad->AxisObjects();
    for (int k = 0; k < static_cast<int>(objects.size()); ++k) {
        const pi::PadAxisObject& o = objects[k];
        if (!o.absolute || o.axis == pi::PadAxis::kOther) continue;
        if (pad->SetAxisRange(k, -kAxisRange, kAxisRange)) ranged |= 1u << static_cast<int>(o.axis);
    }
    pad->Acquire();
    rangedAxes_[controllerCount_] = ranged;
    devices_[controllerCount_] = std::move(pad);
    ++controllerCount_;
    return true;
}

bool DirectInputManager::PollKeyboard() {
    // Called even without a keyboard; PollJoysticks does not make this call itself.
    if (backend_) backend_->BeginFrame();
    if (!keyboard_) return false;
    uint8_t raw[pi::kKeyCount];
    if (keyboard_->GetState(raw) == pi::DeviceResult::kOk) {
        // Works on the raw bytes, so it must run before they are reduced to 0 and 1.
        pi::ApplyHeldBackKeys(raw);
        for (int i = 0; i < pi::kKeyCount; ++i) keyStates_[i] = (raw[i] & 0x80) ? 1 : 0;
        return true;
    }
    // The old key states are kept after a failed read. Even if the keyboard is regained here the
    // result is false, and fresh states wait for the next poll.
    pi::DeviceResult r = keyboard_->Acquire();
    for (int tries = 0; r == pi::DeviceResult::kInputLost && tries < kMaxReacquire; ++tries) r = keyboard_->Acquire();
    return false;
}

bool DirectInputManager::PollJoysticks() {
    for (int slot = 0; slot < controllerCount_; ++slot) {
        pi::PadDevice& pad = *devices_[slot];
        pad.Poll();
        pi::PadState raw;
        std::memset(&raw, 0, sizeof(raw));
        if (pad.GetState(&raw) == pi::DeviceResult::kOk) {
            pads_[slot] = MakeJoystickState(raw, rangedAxes_[slot]);
            continue;
        }
        // The second Poll tells why the read failed; only lost input is worth acquiring again. The
        // slot keeps its previous state meanwhile.
        pi::DeviceResult r = pad.Poll();
        for (int tries = 0; r == pi::DeviceResult::kInputLost && tries < kMaxReacquire; ++tries) r = pad.Acquire();
    }
    return true;
}

// Never null, so callers can index the result before Create or after Destroy.
const int* GetKeyStates() { return g_manager != nullptr ? g_manager->KeyStates() : kNoKeys; }

bool IsDown(const int* states, int index) { return states[index] == 1; }

const JoystickState& GetJoystickState(int slot, bool wantEmpty) {
    if (wantEmpty || g_manager == nullptr || slot < 0 || slot >= DirectInputManager::kMaxControllers) return kNoPad;
    return g_manager->Joystick(slot);
}

}  // namespace qor::input
