#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound/buffer.h"
#include "platform/sound/output.h"

namespace platform::sound {

// The samples of a buffer, shared by its duplicates.
struct SampleStore {
    WaveFormat format;
    uint32_t frames = 0;
    std::vector<uint8_t> bytes;
};

// Owns the list of live buffers and the lock that guards their mixer state;
// sums every playing voice into the output format. Buffers and the device
// share it, so a buffer may outlive its device.
class Mixer final : public FrameSource {
public:
    void Add(Buffer* b);
    void Remove(Buffer* b);
    void Mix(int16_t* out, uint32_t frames) override;

    std::mutex lock_;

private:
    static constexpr uint32_t kChunk = 512;

    template <int Bits, int Channels>
    uint32_t MixLoop(const uint8_t* d, uint32_t total, bool loop, uint64_t* pos, uint64_t step, int32_t gl, int32_t gr,
                     uint32_t n);
    void MixVoice(Buffer& b, uint32_t n);

    std::vector<Buffer*> buffers_;
    int32_t acc_[2 * kChunk];
};

}  // namespace platform::sound
