#pragma once
#include <cstdint>
#include <string>

namespace platform::sound {

// What every output plays: 44,100 Hz, 16-bit signed, stereo, interleaved
// left then right.
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kOutputChannels = 2;
constexpr uint32_t kOutputFrameBytes = kOutputChannels * 2;

// Fills `frames` frames of output when an output asks for them. Called from
// the output's own thread, or from whoever drives a manual clock.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual void Mix(int16_t* out, uint32_t frames) = 0;
};

// Where the mix goes. The SDL backend is the real one; the manual-clock
// backend lets tests decide when, and how much, time passes.
class Output {
public:
    virtual ~Output() = default;
    // Begins pulling frames from `source` at the output's pace. False when
    // the output cannot play; the source is then never called.
    virtual bool Start(FrameSource* source) = 0;
    // Once this returns, the source is not called again. Harmless when not
    // started.
    virtual void Stop() = 0;
    // Why the last Start failed, as the system said it; empty when it did not.
    virtual std::string GetError() const { return {}; }
};

}  // namespace platform::sound
