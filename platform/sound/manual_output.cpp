/*
 * Plays a frame source only as fast as the caller pulls, with one lock guarding the source
 * pointer, both counters and the mix itself.
 */
#include "platform/sound/manual_output.h"

#include <algorithm>

namespace platform::sound {

bool ManualOutput::Start(FrameSource* source) {
    std::lock_guard<std::mutex> g(lock_);
    // A second Start is refused until Stop, so a running source is never replaced.
    if (script_.refuseStart || source_ || !source) return false;
    source_ = source;
    return true;
}

// Takes the lock a pull holds, so a pull in progress on another thread
// finishes before the source is let go.
void ManualOutput::Stop() {
    std::lock_guard<std::mutex> g(lock_);
    source_ = nullptr;
}

std::vector<int16_t> ManualOutput::Pull(uint32_t frames) {
    std::vector<int16_t> out(size_t(frames) * kOutputChannels);
    Pull(out.data(), frames);
    return out;
}

void ManualOutput::Pull(int16_t* out, uint32_t frames) {
    if (!out) return;
    // Held through the mix, so the source must not call back into this output.
    std::lock_guard<std::mutex> g(lock_);
    // Time passes even without a source: 100 frames pulled before Start and 50 after leave 150
    // elapsed and 50 mixed.
    elapsed_ += frames;
    if (!source_) {
        std::fill(out, out + size_t(frames) * kOutputChannels, int16_t(0));
        return;
    }
    source_->Mix(out, frames);
    mixed_ += frames;
}

bool ManualOutput::IsStarted() const {
    std::lock_guard<std::mutex> g(lock_);
    return source_ != nullptr;
}

uint64_t ManualOutput::GetFramesElapsed() const {
    std::lock_guard<std::mutex> g(lock_);
    return elapsed_;
}

uint64_t ManualOutput::GetFramesMixed() const {
    std::lock_guard<std::mutex> g(lock_);
    return mixed_;
}

}  // namespace platform::sound
