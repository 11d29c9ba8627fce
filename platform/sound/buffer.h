#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/system/sync.h"

namespace platform::sound {

// The format a buffer keeps its samples in: 8-bit unsigned or 16-bit signed
// little-endian PCM, mono or stereo, at any rate the mixer can step through.
struct WaveFormat {
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint16_t bitsPerSample = 0;
    uint32_t BlockAlign() const { return uint32_t(channels) * (bitsPerSample / 8u); }
    bool IsValid() const;
};

// Status bits of a buffer.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusLooping = 0x4;
// Play flag: wrap around at the end instead of stopping.
constexpr uint32_t kPlayLooping = 0x1;

constexpr int32_t kVolumeMin = -10000;  // silence, hundredths of a dB
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;

// Linear factors of a volume and pan in hundredths of a dB: the channel on
// the far side of the pan is attenuated by the pan's amount.
float VolumeToGain(int32_t hundredthsDb);
void PanToGains(int32_t pan, float* left, float* right);

struct Notification {
    uint32_t offset;  // byte offset; signalled once the cursor has played it
    platform::system::Event* event;
};

class Mixer;
struct SampleStore;

// A voice over a block of samples. Duplicates share the samples and have
// their own cursor, status, volume and pan. Every call is safe from any
// thread; the mixer sees a change at its next pass.
class Buffer {
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    const WaveFormat& GetFormat() const;
    uint32_t GetSize() const;

    bool Play(uint32_t flags);
    // Stops in place: the cursor stays where it is.
    bool Stop();
    bool SetCurrentPosition(uint32_t byteOffset);
    // Play cursor in bytes (whole frames).
    bool GetCurrentPosition(uint32_t* playCursor) const;
    uint32_t GetStatus() const;
    bool SetVolume(int32_t hundredthsDb);
    int32_t GetVolume() const;
    bool SetPan(int32_t pan);
    int32_t GetPan() const;

    // Hands out a staging region of `bytes` from `offset` (wrapping into a
    // second part at the end); Unlock publishes what was written there. The
    // mixer never sees a half-written region.
    bool Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2);
    bool Unlock(void* part1, uint32_t size1, void* part2, uint32_t size2);

    // Events set from the mixer when the cursor passes each offset. Only
    // while stopped; replaces earlier positions.
    bool SetNotificationPositions(const std::vector<Notification>& positions);

private:
    friend class Device;
    friend class Mixer;
    Buffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<SampleStore> store);

    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<SampleStore> store_;
    // Mixer state, guarded by the mixer's lock.
    bool playing_ = false;
    bool looping_ = false;
    uint64_t position_ = 0;  // frames, 32.32 fixed point
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    int32_t gainLeft_ = 65536;  // Q16
    int32_t gainRight_ = 65536;
    std::vector<Notification> notifications_;
    // Staging area of Lock; touched only by the locking thread.
    std::vector<uint8_t> staging_;
    uint32_t lockOffset_ = 0;
    bool locked_ = false;
};

}  // namespace platform::sound
