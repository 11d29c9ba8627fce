#include "platform/sound/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sound {

bool WaveFormat::IsValid() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && samplesPerSec >= 100 &&
           samplesPerSec <= 200000;
}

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

struct SampleStore {
    WaveFormat format;
    uint32_t frames = 0;
    std::vector<uint8_t> bytes;
};

// Owns the list of live buffers and the lock that guards their mixer state.
class Mixer {
public:

    void Add(Buffer* b) {
        std::lock_guard<std::mutex> g(lock_);
        buffers_.push_back(b);
    }
    void Remove(Buffer* b) {
        std::lock_guard<std::mutex> g(lock_);
        buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), b), buffers_.end());
    }

    void Mix(int16_t* out, uint32_t frames) {
        std::lock_guard<std::mutex> g(lock_);
        while (frames) {
            const uint32_t n = std::min<uint32_t>(frames, kChunk);
            std::memset(acc_, 0, sizeof(int32_t) * 2 * n);
            for (Buffer* b : buffers_)
                if (b->playing_) MixVoice(*b, n);
            for (uint32_t i = 0; i < 2 * n; ++i) out[i] = static_cast<int16_t>(std::clamp(acc_[i], -32768, 32767));
            out += 2 * n;
            frames -= n;
        }
    }

    std::mutex lock_;

private:
    static constexpr uint32_t kChunk = 512;

    template <int Bits, int Channels>
    static inline void Fetch(const uint8_t* d, uint32_t idx, int32_t* l, int32_t* r) {
        if constexpr (Bits == 8) {
            const uint8_t* p = d + size_t(idx) * Channels;
            *l = (int32_t(p[0]) - 128) * 256;
            *r = Channels == 2 ? (int32_t(p[1]) - 128) * 256 : *l;
        } else {
            const uint8_t* p = d + size_t(idx) * 2 * Channels;
            *l = int16_t(uint16_t(p[0] | (p[1] << 8)));
            *r = Channels == 2 ? int16_t(uint16_t(p[2] | (p[3] << 8))) : *l;
        }
    }

    // Mixes up to n frames; returns how many were mixed before a one-shot
    // voice ran out. `pos` advances unwrapped by n steps in the looping case.
    template <int Bits, int Channels>
    uint32_t MixLoop(const uint8_t* d, uint32_t total, bool loop, uint64_t* pos, uint64_t step, int32_t gl, int32_t gr,
                     uint32_t n) {
        const uint64_t end = uint64_t(total) << 32;
        uint64_t p = *pos;
        int32_t* a = acc_;
        for (uint32_t i = 0; i < n; ++i) {
            if (p >= end) {
                if (!loop) {
                    *pos = p;
                    return i;
                }
                p %= end;
            }
            const uint32_t idx = uint32_t(p >> 32);
            const int32_t frac = int32_t((p >> 16) & 0xFFFF);
            int32_t l, r;
            Fetch<Bits, Channels>(d, idx, &l, &r);
            if (frac) {
                uint32_t next = idx + 1;
                if (next >= total) next = loop ? 0 : idx;
                int32_t l1, r1;
                Fetch<Bits, Channels>(d, next, &l1, &r1);
                l += ((l1 - l) * frac) >> 16;
                r += ((r1 - r) * frac) >> 16;
            }
            a[2 * i] += int32_t((int64_t(l) * gl) >> 16);
            a[2 * i + 1] += int32_t((int64_t(r) * gr) >> 16);
            p += step;
        }
        *pos = p;
        return n;
    }

    void MixVoice(Buffer& b, uint32_t n) {
        const SampleStore& s = *b.store_;
        const uint32_t total = s.frames;
        if (total == 0) {
            b.playing_ = false;
            return;
        }
        // Rounded up, so whole ratios never fall a frame short through truncation.
        const uint64_t step = ((uint64_t(s.format.samplesPerSec) << 32) + kOutputRate - 1) / kOutputRate;
        const uint64_t startFrame = b.position_ >> 32;
        // Unwrapped advance, so notifications see every frame passed.
        const uint64_t advance = step * n;
        uint64_t pos = b.position_;
        const uint8_t* d = s.bytes.data();
        const bool loop = b.looping_;
        const int32_t gl = b.gainLeft_, gr = b.gainRight_;
        uint32_t mixed;
        if (s.format.bitsPerSample == 8)
            mixed = s.format.channels == 2 ? MixLoop<8, 2>(d, total, loop, &pos, step, gl, gr, n)
                                           : MixLoop<8, 1>(d, total, loop, &pos, step, gl, gr, n);
        else
            mixed = s.format.channels == 2 ? MixLoop<16, 2>(d, total, loop, &pos, step, gl, gr, n)
                                           : MixLoop<16, 1>(d, total, loop, &pos, step, gl, gr, n);
        uint64_t endFrame;
        if (mixed < n) {
            endFrame = total;
            b.playing_ = false;
            b.position_ = 0;
        } else {
            endFrame = (b.position_ + advance) >> 32;
            b.position_ = pos % (uint64_t(total) << 32);
        }
        const uint32_t block = s.format.BlockAlign();
        for (const Notification& note : b.notifications_) {
            uint64_t f = note.offset / block;
            if (f < startFrame) {
                if (!loop) continue;
                f += total;
            }
            if (f < endFrame && note.event) note.event->Set();
        }
    }

    std::vector<Buffer*> buffers_;
    int32_t acc_[2 * kChunk];
};

Buffer::Buffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<SampleStore> store)
    : mixer_(std::move(mixer)), store_(std::move(store)) {
    mixer_->Add(this);
}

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
    return SetVolume(GetVolume());
}

int32_t Buffer::GetPan() const {
    std::lock_guard<std::mutex> g(mixer_->lock_);
    return pan_;
}

bool Buffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2) {
    const uint32_t size = GetSize();
    if (locked_ || !part1 || !size1 || offset >= size || bytes == 0 || bytes > size) return false;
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
    for (const Notification& n : positions)
        if (n.offset >= GetSize() || !n.event) return false;
    std::lock_guard<std::mutex> g(mixer_->lock_);
    if (playing_) return false;
    notifications_ = positions;
    return true;
}

Device::Device() : mixer_(std::make_shared<Mixer>()) {}

Device::~Device() {
    if (sdlDevice_) {
        SDL_CloseAudioDevice(sdlDevice_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

static void SdlCallback(void* userdata, Uint8* stream, int len) {
    static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
}

std::unique_ptr<Device> Device::OpenSdl() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<Device> device(new Device());
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = int(kOutputRate);
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlCallback;
    want.userdata = device->mixer_.get();
    // No changes allowed: SDL converts our format for the hardware.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->sdlDevice_ = id;
    SDL_PauseAudioDevice(id, 0);
    return device;
}

std::unique_ptr<Device> Device::CreateManual() { return std::unique_ptr<Device>(new Device()); }

std::shared_ptr<Buffer> Device::CreateBuffer(const WaveFormat& format, uint32_t bytes) {
    if (!format.IsValid() || bytes == 0 || bytes % format.BlockAlign() != 0) return nullptr;
    auto store = std::make_shared<SampleStore>();
    store->format = format;
    store->frames = bytes / format.BlockAlign();
    store->bytes.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
    return std::shared_ptr<Buffer>(new Buffer(mixer_, std::move(store)));
}

std::shared_ptr<Buffer> Device::DuplicateBuffer(const Buffer& original) {
    if (original.mixer_ != mixer_) return nullptr;
    auto dup = std::shared_ptr<Buffer>(new Buffer(mixer_, original.store_));
    dup->SetVolume(original.GetVolume());
    dup->SetPan(original.GetPan());
    return dup;
}

bool Device::MixFrames(int16_t* out, uint32_t frames) {
    if (!IsManual() || !out) return false;
    mixer_->Mix(out, frames);
    return true;
}

}  // namespace platform::sound
