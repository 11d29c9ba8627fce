#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/input/input_backend.h"

namespace platform::input {

// How a scripted pad behaves when the device manager sets it up.
struct ScriptedPadSetup {
    bool opens = true;
    // Axis objects in enumeration order; by default X, Y, Z, Rx, Ry, absolute.
    std::vector<PadAxisObject> objects = {
        {PadAxis::kX, true}, {PadAxis::kY, true}, {PadAxis::kZ, true}, {PadAxis::kRx, true}, {PadAxis::kRy, true}};
    // Setting the range of this object fails (-1: none does).
    int failingRangeObject = -1;
};

// Keyboard and pad states frame by frame: spans of frames during which a key
// or a button is held, a hat is pushed or an axis is deflected. A frame no
// span covers has every key and button up, hats centred and axes at rest.
// Axis values are given in the device's own travel, -255..255. Reading frame
// after frame costs the spans that start or end there, not all of them: the
// reads keep a cursor (one reader at a time, as the input polls are).
class ScriptedInput {
public:
    static constexpr int32_t kAxisTravel = 255;

    // Frames first..last, both included.
    void HoldKey(int first, int last, int code);
    void HoldPadButton(int first, int last, int pad, int button);
    void SetPadHat(int first, int last, int pad, uint32_t hat);
    void SetPadAxis(int first, int last, int pad, PadAxis axis, int32_t value);
    // Keyboard reads fail with input lost during these frames (as while
    // another window has the focus).
    void LoseKeyboard(int first, int last);

    // Pads attached, in enumeration order. Spans may name pads that are not
    // attached; they are then never read.
    void AddPad(const ScriptedPadSetup& setup = {});
    int PadCount() const { return static_cast<int>(pads_.size()); }
    const ScriptedPadSetup& Pad(int index) const { return pads_[index]; }
    void SetHasKeyboard(bool present) { hasKeyboard_ = present; }
    bool HasKeyboard() const { return hasKeyboard_; }

    // One past the last frame any span covers.
    int FrameCount() const { return frameCount_; }
    bool KeyboardLostAt(int frame) const;
    // Bit 7 set for every held key.
    void KeysAt(int frame, uint8_t (&keys)[kKeyCount]) const;
    // Axes in -255..255, hat, buttons with bit 7 for pressed.
    void PadAt(int frame, int pad, PadState* out) const;

private:
    enum class Kind { kKey, kButton, kHat, kAxis, kKeyboardLost };
    struct Span {
        int first, last;
        Kind kind;
        int pad;
        int index;
        int64_t value;
    };
    void Add(const Span& s);
    // The spans covering `frame`, in the order they were added.
    const std::vector<size_t>& Covering(int frame) const;

    std::vector<Span> spans_;
    // The cursor: span indices by first frame, how many of them have
    // started by the cursor's frame, and those that cover it.
    struct Cursor {
        std::vector<size_t> byFirst;
        size_t started = 0;
        std::vector<size_t> covering;
        int frame = -1;
        bool valid = false;
    };
    mutable Cursor cursor_;
    std::vector<ScriptedPadSetup> pads_;
    bool hasKeyboard_ = true;
    int frameCount_ = 0;
};

// A backend that plays `script` back: every keyboard poll starts the next
// frame (the first poll reads frame 0), and the pads read that frame too.
std::unique_ptr<InputBackend> CreateScriptedInputBackend(std::shared_ptr<const ScriptedInput> script);
// The same, but each poll reads the frame `clock` gives at that moment: a
// driver that counts frames its own way (a negative frame holds nothing).
std::unique_ptr<InputBackend> CreateScriptedInputBackend(std::shared_ptr<const ScriptedInput> script,
                                                         std::function<int()> clock);

}  // namespace platform::input
