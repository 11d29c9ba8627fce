#pragma once
#include <cstdint>
#include <memory>

#include "platform/sound/buffer.h"
#include "platform/sound/output.h"

namespace platform::sound {

// Creates the buffers and mixes them for one output.
class Device {
public:
    // The device starts `output` with its mixer as the source. Without an
    // output (null, or one that would not start) the device still works,
    // silently: buffers are made and filled, nothing is played and no cursor
    // moves.
    explicit Device(std::unique_ptr<Output> output);
    // Stops the output first, so no frame is mixed once the device is gone.
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // True when the output started and is pulling the mix.
    bool HasOutput() const { return started_; }

    // Null for a format the mixer does not take or a size of no whole frame.
    std::shared_ptr<Buffer> CreateBuffer(const WaveFormat& format, uint32_t bytes);
    std::shared_ptr<Buffer> DuplicateBuffer(const Buffer& original);

private:
    std::shared_ptr<Mixer> mixer_;
    // Kept even when it would not start, so whoever made it may still look
    // at it for as long as the device lives.
    std::unique_ptr<Output> output_;
    bool started_ = false;
};

}  // namespace platform::sound
