/*
 * Plays a script of input back in place of real devices. Covering finds the spans in force at a
 * frame, and KeysAt, PadAt and KeyboardLostAt turn them into device state. The backend owns the
 * frame number, which BeginFrame moves on; the keyboard and pads it creates hold references to
 * that number and to the script, so they must not outlive the backend.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <cstring>

namespace platform::input {

void ScriptedInput::Add(const Span& s) {
    // A span that starts before frame 0 or ends before it starts is dropped silently.
    if (s.first < 0 || s.last < s.first) return;
    spans_.push_back(s);
    // The sorted index list lacks the new span, so the next read has to rebuild it.
    cursor_.valid = false;
    // The count is one past the last frame; for a span held to INT32_MAX the + 1 would overflow.
    frameCount_ = std::max(frameCount_, s.last == INT32_MAX ? INT32_MAX : s.last + 1);
}

void ScriptedInput::HoldKey(int first, int last, int code) {
    if (code > 0 && code < kKeyCount) Add({first, last, Kind::kKey, 0, code, 0});
}

void ScriptedInput::HoldPadButton(int first, int last, int pad, int button) {
    if (pad >= 0 && button >= 0 && button < kPadButtons) Add({first, last, Kind::kButton, pad, button, 0});
}

void ScriptedInput::SetPadHat(int first, int last, int pad, uint32_t hat) {
    if (pad >= 0) Add({first, last, Kind::kHat, pad, 0, hat});
}

void ScriptedInput::SetPadAxis(int first, int last, int pad, PadAxis axis, int32_t value) {
    // kOther must be kept out: its number, 5, lies past the end of PadState::axes. Values are
    // clamped instead of refused, so 300 is stored as 255.
    if (pad >= 0 && axis != PadAxis::kOther)
        Add({first, last, Kind::kAxis, pad, static_cast<int>(axis), std::clamp(value, -kAxisTravel, kAxisTravel)});
}

void ScriptedInput::LoseKeyboard(int first, int last) { Add({first, last, Kind::kKeyboardLost, 0, 0, 0}); }

void ScriptedInput::AddPad(const ScriptedPadSetup& setup) { pads_.push_back(setup); }

// Moves the cursor to the frame and returns its own list, not a copy: finish with the result
// before asking for another frame or adding a span.
const std::vector<size_t>& ScriptedInput::Covering(int frame) const {
    Cursor& c = cursor_;
    if (!c.valid || frame < c.frame) {
        // New spans, or a step back: start again from the first frame.
        if (!c.valid) {
            c.byFirst.resize(spans_.size());
            for (size_t i = 0; i < spans_.size(); ++i) c.byFirst[i] = i;
            std::stable_sort(c.byFirst.begin(), c.byFirst.end(),
                             [this](size_t a, size_t b) { return spans_[a].first < spans_[b].first; });
        }
        // After a step back the sorted list still holds, so only the starts are replayed.
        c.started = 0;
        c.covering.clear();
        c.valid = true;
    }
    c.frame = frame;
    c.covering.erase(
        std::remove_if(c.covering.begin(), c.covering.end(), [&](size_t i) { return spans_[i].last < frame; }),
        c.covering.end());
    for (; c.started < c.byFirst.size() && spans_[c.byFirst[c.started]].first <= frame; ++c.started) {
        const size_t i = c.byFirst[c.started];
        // Inserting by index keeps the order of addition, which PadAt needs, even when spans start
        // in another order: span 0 from frame 10 goes in front of span 1 from frame 5. A span that
        // a jump skipped entirely counts as started but is not inserted.
        if (spans_[i].last >= frame) c.covering.insert(std::upper_bound(c.covering.begin(), c.covering.end(), i), i);
    }
    return c.covering;
}

bool ScriptedInput::KeyboardLostAt(int frame) const {
    for (size_t i : Covering(frame))
        if (spans_[i].kind == Kind::kKeyboardLost) return true;
    return false;
}

void ScriptedInput::KeysAt(int frame, uint8_t (&keys)[kKeyCount]) const {
    std::memset(keys, 0, sizeof(keys));
    for (size_t i : Covering(frame))
        if (spans_[i].kind == Kind::kKey) keys[spans_[i].index] = 0x80;
}

void ScriptedInput::PadAt(int frame, int pad, PadState* out) const {
    std::memset(out, 0, sizeof(*out));
    // Zero is rest for axes and buttons, but for a hat it means up, so the hat needs its own idle
    // value.
    out->hat = kHatCentred;
    // Later spans win where hats or axes overlap.
    for (size_t i : Covering(frame)) {
        const Span& s = spans_[i];
        if (s.pad != pad) continue;
        switch (s.kind) {
            case Kind::kButton: out->buttons[s.index] = 0x80; break;
            case Kind::kHat: out->hat = static_cast<uint32_t>(s.value); break;
            case Kind::kAxis: out->axes[s.index] = static_cast<int32_t>(s.value); break;
            default: break;
        }
    }
}

namespace {

class ScriptedKeyboard final : public KeyboardDevice {
public:
    ScriptedKeyboard(const ScriptedInput& script, const int& frame) : script_(script), frame_(frame) {}

    DeviceResult Acquire() override {
        return script_.KeyboardLostAt(frame_) ? DeviceResult::kInputLost : DeviceResult::kOk;
    }
    DeviceResult GetState(uint8_t (&keys)[kKeyCount]) override {
        // Returns before writing, so the caller's table keeps its old contents while the keyboard
        // is lost.
        if (script_.KeyboardLostAt(frame_)) return DeviceResult::kInputLost;
        script_.KeysAt(frame_, keys);
        return DeviceResult::kOk;
    }

private:
    const ScriptedInput& script_;
    const int& frame_;
};

class ScriptedPad final : public PadDevice {
public:
    ScriptedPad(const ScriptedInput& script, const int& frame, int index)
        : script_(script), frame_(frame), index_(index) {
        // Never ranged: the raw device travel, as an unconfigured axis reads.
        for (auto& r : ranges_) r = {0, 65535};
    }

    std::vector<PadAxisObject> AxisObjects() const override { return Setup().objects; }

    bool SetAxisRange(int object, int32_t lo, int32_t hi) override {
        const auto& objects = Setup().objects;
        if (object < 0 || object >= static_cast<int>(objects.size()) || object == Setup().failingRangeObject)
            return false;
        // Ranges are kept per axis, not per object: if two objects name the same axis, the last
        // call wins. kOther has no slot but still reports success.
        if (objects[object].axis != PadAxis::kOther) ranges_[static_cast<int>(objects[object].axis)] = {lo, hi};
        return true;
    }

    DeviceResult Acquire() override { return DeviceResult::kOk; }
    DeviceResult Poll() override { return DeviceResult::kOk; }

    DeviceResult GetState(PadState* out) override {
        script_.PadAt(frame_, index_, out);
        // Maps script travel onto the set range. With the default 0..65535, an axis at rest reads
        // 32768, which is 32767.5 rounded up.
        for (int a = 0; a < kPadAxisCount; ++a)
            out->axes[a] = ScaleAxis(out->axes[a], -ScriptedInput::kAxisTravel, ScriptedInput::kAxisTravel,
                                     ranges_[a].lo, ranges_[a].hi);
        return DeviceResult::kOk;
    }

private:
    // Pad does not check its index; CreatePad has done so before building this device.
    const ScriptedPadSetup& Setup() const { return script_.Pad(index_); }
    struct Range {
        int32_t lo, hi;
    };
    const ScriptedInput& script_;
    const int& frame_;
    int index_;
    Range ranges_[kPadAxisCount];
};

class ScriptedBackend final : public InputBackend {
public:
    ScriptedBackend(std::shared_ptr<const ScriptedInput> script, std::function<int()> clock)
        : script_(std::move(script)), clock_(std::move(clock)) {}

    bool Initialize() override { return script_ != nullptr; }
    void BeginFrame() override {
        // Negative clock values become -1, which no span covers. Without a clock the first call
        // moves -1 to frame 0, and the count stops at INT32_MAX instead of overflowing.
        if (clock_)
            frame_ = std::max(clock_(), -1);
        else if (frame_ < INT32_MAX)
            ++frame_;
    }
    std::unique_ptr<KeyboardDevice> CreateKeyboard() override {
        if (!script_ || !script_->HasKeyboard()) return nullptr;
        return std::make_unique<ScriptedKeyboard>(*script_, frame_);
    }
    int PadCount() override { return script_ ? script_->PadCount() : 0; }
    std::unique_ptr<PadDevice> CreatePad(int index) override {
        if (!script_ || index < 0 || index >= script_->PadCount() || !script_->Pad(index).opens) return nullptr;
        return std::make_unique<ScriptedPad>(*script_, frame_, index);
    }

private:
    std::shared_ptr<const ScriptedInput> script_;
    std::function<int()> clock_;  // empty: every poll is the next frame
    int frame_ = -1;              // no frame read yet
};

}  // namespace

std::unique_ptr<InputBackend> CreateScriptedInputBackend(std::shared_ptr<const ScriptedInput> script) {
    // The null clock becomes an empty function, which makes BeginFrame count the frames itself.
    return std::make_unique<ScriptedBackend>(std::move(script), nullptr);
}

std::unique_ptr<InputBackend> CreateScriptedInputBackend(std::shared_ptr<const ScriptedInput> script,
                                                         std::function<int()> clock) {
    return std::make_unique<ScriptedBackend>(std::move(script), std::move(clock));
}

}  // namespace platform::input
