#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound/output.h"

namespace platform::sound {

// An output on a manual clock, for tests and tools: no time passes until the
// caller pulls frames, and what a pull returns is what a listener would have
// heard in that time. Safe to pull from any thread.
class ManualOutput final : public Output {
public:
    struct Script {
        // Start fails, as on a machine without any audio.
        bool refuseStart = false;
    };

    ManualOutput() = default;
    explicit ManualOutput(Script script) : script_(script) {}

    bool Start(FrameSource* source) override;
    void Stop() override;

    // Lets `frames` frames pass and returns what played in them, interleaved
    // left then right: the source's mix while started, silence otherwise.
    std::vector<int16_t> Pull(uint32_t frames);
    void Pull(int16_t* out, uint32_t frames);

    bool IsStarted() const;
    // All the frames that have passed, and those the source filled.
    uint64_t GetFramesElapsed() const;
    uint64_t GetFramesMixed() const;

private:
    mutable std::mutex lock_;
    Script script_;
    FrameSource* source_ = nullptr;
    uint64_t elapsed_ = 0;
    uint64_t mixed_ = 0;
};

}  // namespace platform::sound
