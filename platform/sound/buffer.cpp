/*
 * Holds the control side of a voice: calls change its cursor, flags, gains and samples, and the
 * mixer picks them up on its next pass. Both sides meet under the mixer's lock, which is not
 * recursive, so a method must not call another locking one while holding it. Samples change
 * through Lock, which copies a region out, and then Unlock, which copies it back. Volume and pan
 * become fixed-point gains when they are set, not per sample.
 */
#include "platform/sound/buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sound/mixer.h"

namespace platform::sound {

bool WaveFormat::IsValid() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && samplesPerSec >= 100 &&
           samplesPerSec <= 200000;
}

// Amplitude is 10^(v/2000): -2000, or -20 dB, gives 0.1. The minimum would give 0.00001 and is
// made true silence.
float VolumeToGain(int32_t hundredthsDb) {
    if (hundredthsDb <= kVolumeMin) return 0.0f;
    if (hundredthsDb >= kVolumeMax) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

void PanToGains(int32_t pan, float* left, float* right) {
    pan = std::clamp(pan, kPanLeft, kPanRight);
    *left = pan > 0 ? VolumeToGain(-pan) : 1.0f;
    *right = pan < 0 ? VolumeToGain(pan) : 1.0f;
}

Buffer::Buffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<SampleStore> store)
    : mixer_(std::move(mixer)), store_(std::move(store)) {
    mixer_->Add(this);
}

// Waits for a mix in progress, then drops the raw pointer the mixer keeps, before any member goes
// away.
Buffer::~Buffer() { mixer_->Remove(this); }

const WaveFormat& Buffer::GetFormat() const { return store_->format; }
uint32_t Buffer::GetSize() const { return uint32_t(store_->bytes.size()); }

bool Buffer::Play(uint32_t flags) {
    std::lock_guard<std::mutex> g(mixer_->lock_);
    playing_ = true;
    looping_ = (flags & kPlayLooping) != 0;
    return true;
}

bool Buffer::Stop() {
    std::lock_guard<std::mutex> g(mixer_->lock_);
    playing_ = false;
    return true;
}

bool Buffer::SetCurrentPosition(uint32_t byteOffset) {
    if (byteOffset >= GetSize()) return false;
    std::lock_guard<std::mutex> g(mixer_->lock_);
    // Rounds down to a whole frame: with 4-byte frames, offset 10 becomes frame 2 and reads back
    // as 8. Widening before the shift keeps the frame number.
    position_ = uint64_t(byteOffset / store_->format.BlockAlign()) << 32;
    return true;
}

bool Buffer::GetCurrentPosition(uint32_t* playCursor) const {
    if (!playCursor) return false;
    std::lock_guard<std::mutex> g(mixer_->lock_);
    *playCursor = uint32_t(position_ >> 32) * store_->format.BlockAlign();
    return true;
}

uint32_t Buffer::GetStatus() const {
    std::lock_guard<std::mutex> g(mixer_->lock_);
    if (!playing_) return 0;
    return kStatusPlaying | (looping_ ? kStatusLooping : 0);
}

bool Buffer::SetVolume(int32_t hundredthsDb) {
    if (hundredthsDb < kVolumeMin || hundredthsDb > kVolumeMax) return false;
    std::lock_guard<std::mutex> g(mixer_->lock_);
    volume_ = hundredthsDb;
    float l, r;
    PanToGains(pan_, &l, &r);
    const float v = VolumeToGain(volume_);
    // 65536 is unity: volume -2000 with pan 2000 gives 0.1 * 0.1, or 655, on the left and 6554 on
    // the right.
    gainLeft_ = int32_t(std::lround(v * l * 65536.0f));
    gainRight_ = int32_t(std::lround(v * r * 65536.0f));
    return true;
}

int32_t Buffer::GetVolume() const {
    std::lock_guard<std::mutex> g(mixer_->lock_);
    return volume_;
}

bool Buffer::SetPan(int32_t pan) {
    if (pan < kPanLeft || pan > kPanRight) return false;
    {
        std::lock_guard<std::mutex> g(mixer_->lock_);
        pan_ = pan;
    }
    // Recomputes the gains from the stored volume. The block above has released the lock by now;
    // calling this inside it would deadlock.
    return SetVolume(GetVolume());
}

int32_t Buffer::GetPan() const {
    std::lock_guard<std::mutex> g(mixer_->lock_);
    return pan_;
}

bool Buffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2) {
    const uint32_t size = GetSize();
    if (locked_ || !part1 || !size1 || offset >= size || bytes == 0 || bytes > size) return false;
    // Staging is filled with the current samples, so bytes the caller leaves alone are published
    // unchanged. In a 1000-byte buffer, 300 bytes from offset 900 split into 100 and 200.
    staging_.resize(bytes);
    const uint32_t first = std::min(bytes, size - offset);
    {
        std::lock_guard<std::mutex> g(mixer_->lock_);
        std::memcpy(staging_.data(), store_->bytes.data() + offset, first);
        if (bytes > first) std::memcpy(staging_.data() + first, store_->bytes.data(), bytes - first);
    }
    if (bytes > first && (!part2 || !size2)) return false;
    *part1 = staging_.data();
    *size1 = first;
    if (part2) *part2 = bytes > first ? staging_.data() + first : nullptr;
    if (size2) *size2 = bytes - first;
    lockOffset_ = offset;
    locked_ = true;
    return true;
}

bool Buffer::Unlock(void* part1, uint32_t size1, void* /*part2*/, uint32_t size2) {
    // The sizes must add up to the whole locked region; otherwise nothing is written and the
    // region stays locked.
    if (!locked_ || part1 != staging_.data() || uint64_t(size1) + size2 != staging_.size()) return false;
    locked_ = false;
    const uint32_t size = GetSize();
    const uint32_t first = std::min<uint32_t>(size1 + size2, size - lockOffset_);
    std::lock_guard<std::mutex> g(mixer_->lock_);
    std::memcpy(store_->bytes.data() + lockOffset_, staging_.data(), first);
    if (staging_.size() > first) std::memcpy(store_->bytes.data(), staging_.data() + first, staging_.size() - first);
    return true;
}

bool Buffer::SetNotificationPositions(const std::vector<Notification>& positions) {
    // Checked before anything is stored, so one bad entry leaves the old list in place. An empty
    // list clears it.
    for (const Notification& n : positions)
        if (n.offset >= GetSize() || !n.event) return false;
    std::lock_guard<std::mutex> g(mixer_->lock_);
    if (playing_) return false;
    notifications_ = positions;
    return true;
}

}  // namespace platform::sound
