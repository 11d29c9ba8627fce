#include "platform/sound/mixer.h"

#include <algorithm>
#include <cstring>

namespace platform::sound {

namespace {

template <int Bits, int Channels>
inline void Fetch(const uint8_t* d, uint32_t idx, int32_t* l, int32_t* r) {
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

}  // namespace

void Mixer::Add(Buffer* b) {
    std::lock_guard<std::mutex> g(lock_);
    buffers_.push_back(b);
}

void Mixer::Remove(Buffer* b) {
    std::lock_guard<std::mutex> g(lock_);
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), b), buffers_.end());
}

void Mixer::Mix(int16_t* out, uint32_t frames) {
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

// Mixes up to n frames; returns how many were mixed before a one-shot
// voice ran out. `pos` advances unwrapped by n steps in the looping case.
template <int Bits, int Channels>
uint32_t Mixer::MixLoop(const uint8_t* d, uint32_t total, bool loop, uint64_t* pos, uint64_t step, int32_t gl,
                        int32_t gr, uint32_t n) {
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
            // A difference of up to 65,535 times a fraction of up to
            // 65,535 needs more than 32 bits.
            l += int32_t((int64_t(l1 - l) * frac) >> 16);
            r += int32_t((int64_t(r1 - r) * frac) >> 16);
        }
        a[2 * i] += int32_t((int64_t(l) * gl) >> 16);
        a[2 * i + 1] += int32_t((int64_t(r) * gr) >> 16);
        p += step;
    }
    *pos = p;
    return n;
}

void Mixer::MixVoice(Buffer& b, uint32_t n) {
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
        // A one-shot voice that ended exactly with the chunk stays at its end
        // (the next chunk stops it); wrapping it would play it again.
        b.position_ = loop ? pos % (uint64_t(total) << 32) : pos;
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

}  // namespace platform::sound
