#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/math/deterministic.h"
#include "engine/models/sa_colour.h"
#include "engine/models/sa_motion_data.h"

// Sampling keyed channels. Inline: evaluation samples every animated channel
// of every node each frame.
namespace qor::sa {

// A sampled channel value: the 32 bits as the channel's kind reads them
// (float bits for float channels) and the text of string channels.
struct SAChannelValue {
    uint32_t bits = 0;
    const char* text = "";
};

namespace detail {

inline constexpr float kTwo31 = 2147483648.0f;

// t - L x (trunc(t) / L) with integer division. Times too large for an int
// take the exact remainder instead, so no time makes the wrap misbehave.
inline float LoopStep(float t, uint32_t length) {
    if (length == 0) return 0.0f;
    if (!(std::fabs(t) < kTwo31)) return std::isnan(t) ? t : std::fmod(t, static_cast<float>(length));
    const int64_t ti = Trunc(t);
    const int64_t l = length;
    // Playback keeps times in range, where the quotient is 0: skip the division.
    if (ti >= 0 && ti < l) return t;
    return t - static_cast<float>(l * (ti / l));
}

inline float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

inline uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

inline uint32_t LerpByKind(ChannelKind kind, uint32_t a, uint32_t b, float r) {
    switch (kind) {
        case ChannelKind::Float: {
            const float v0 = AsFloat(a), v1 = AsFloat(b);
            return FloatBits(v0 + r * (v1 - v0));
        }
        case ChannelKind::Int: {
            const float v0 = static_cast<float>(static_cast<int16_t>(a & 0xFFFF));
            const float v1 = static_cast<float>(static_cast<int16_t>(b & 0xFFFF));
            return static_cast<uint32_t>(Trunc(v0 + r * (v1 - v0)));
        }
        case ChannelKind::Angle: {
            const int32_t v0 = static_cast<int32_t>(a & 0xFFFF);
            const int32_t d = math::AngleDelta16(v0, static_cast<int32_t>(b & 0xFFFF));
            // From v0 + 65536 when turning backwards, so the truncated number
            // is never negative.
            const float base = static_cast<float>(d < 0 ? v0 + 65536 : v0);
            return static_cast<uint32_t>(Trunc(base + r * static_cast<float>(d))) & 0xFFFFu;
        }
        case ChannelKind::Colour: {
            // Per channel: trunc(255 x (c0 + r x (c1 - c0))).
            const __m128 c0 = ByteFractions4(a), c1 = ByteFractions4(b);
            const __m128 c = _mm_add_ps(c0, _mm_mul_ps(_mm_set1_ps(r), _mm_sub_ps(c1, c0)));
            return PackTruncatedBytes(_mm_mul_ps(_mm_set1_ps(255.0f), c));
        }
        case ChannelKind::Bool:
        case ChannelKind::String: break;
    }
    return a;  // bool and string channels hold their key
}

inline float CatmullRom(float p0, float p1, float p2, float p3, float s) {
    const float s2 = s * s;
    const float s3 = s * s2;
    return 0.5f * (p1 * (3.0f * s3 - 5.0f * s2 + 2.0f) + p0 * (2.0f * s2 - s3 - s) + p2 * (s + 4.0f * s2 - 3.0f * s3) +
                   p3 * (s3 - s2));
}

}  // namespace detail

inline float WrapLoopTime(float time, uint32_t length) {
    using namespace detail;
    if (length == 0) return 0.0f;
    const float l = static_cast<float>(length);
    // Each step lands below L; the bound only guards against a float that
    // cannot get there.
    for (int guard = 0; time >= l && guard < 4; ++guard) time = LoopStep(time, length);
    if (time >= l) time = 0.0f;
    return time;
}

// Where a motion stands this frame: the same for every track it keys, so it
// is worked out once per motion rather than once per channel.
struct SAMotionClock {
    float t = 0.0f;     // the time, wrapped when the motion loops
    int32_t frame = 0;  // the frame keys are searched by
    uint32_t length = 0;
    bool loop = false;
};

inline SAMotionClock MakeMotionClock(float time, uint32_t length, bool loop) {
    SAMotionClock clock;
    clock.t = loop ? detail::LoopStep(time, length) : time;
    clock.frame = Trunc(clock.t);
    clock.length = length;
    clock.loop = loop;
    return clock;
}

// What sampling a channel needs while the frame stays between two of its
// keys. Worked out when the frame crosses a key and reused on the frames in
// between, where only the position within the span changes.
struct SAChannelSegment {
    enum How : uint8_t { kHold, kLerp, kCatmullRom };
    int64_t from = 1;  // frames [from, to) it stands for; none until built
    int64_t to = 0;
    uint32_t length = 0;  // the motion it was built for
    bool loop = false;
    How how = kHold;
    int32_t picked = -1;      // the key whose text a string channel shows
    float f0 = 0.0f;          // frame of the key the span starts at
    float span = 0.0f;        // frames to the next key
    uint32_t values[4] = {};  // held: [0]; linear: [0] to [1]; Catmull-Rom: p0 to p3

    bool Holds(const SAMotionClock& clock) const {
        return clock.frame >= from && clock.frame < to && clock.length == length && clock.loop == loop;
    }
};

inline SAChannelSegment MakeSegment(const SAChannelKeys& channel, ChannelKind kind, const SAMotionClock& clock) {
    SAChannelSegment seg;
    seg.length = clock.length;
    seg.loop = clock.loop;
    seg.from = INT64_MIN;
    seg.to = INT64_MAX;
    const auto& keys = channel.GetKeys();
    const int32_t n = static_cast<int32_t>(keys.size());
    if (n == 0) return seg;
    // One key is picked at every time, and every mode holds it.
    if (n == 1) {
        seg.picked = 0;
        seg.values[0] = keys[0].value;
        return seg;
    }

    const int32_t upper = channel.UpperBound(clock.frame, &seg.from, &seg.to);
    const int32_t i = upper <= 0 ? n - 1 : upper - 1;
    const SabKey& key = keys[i];
    seg.picked = i;
    seg.values[0] = key.value;

    // Bool and string channels have nothing between two keys: every mode steps.
    if (kind == ChannelKind::Bool || kind == ChannelKind::String) return seg;
    const float l = static_cast<float>(clock.length);

    if (key.interpolation == kInterpLinear || (key.interpolation == kInterpCatmullRom && kind != ChannelKind::Float)) {
        int32_t next = i + 1;
        if (next >= n) {
            if (!clock.loop) return seg;
            next = 0;
        }
        if (next == i) return seg;
        const float f0 = key.frame;
        float f1 = keys[next].frame;
        if (f1 < f0) f1 += l;
        // Two keys on one frame have no span to cross: hold the first.
        if (f1 == f0) return seg;
        seg.how = SAChannelSegment::kLerp;
        seg.f0 = f0;
        seg.span = f1 - f0;
        seg.values[1] = keys[next].value;
        return seg;
    }

    if (key.interpolation == kInterpCatmullRom) {
        int32_t b = i - 1, c = i + 1, e = i + 2;
        if (clock.loop) {
            if (b < 0) b = n - 1;
            if (c >= n) c -= n;
            if (e >= n) e -= n;
            if (e >= n) e -= n;
        } else {
            if (b < 0) b = 0;
            if (c > n - 1) c = n - 1;
            if (e > n - 1) e = n - 1;
        }
        const float f0 = key.frame;
        float f1 = keys[c].frame;
        if (f1 < f0) f1 += l;
        if (f1 == f0) return seg;  // the last key, or a single one: hold it
        seg.how = SAChannelSegment::kCatmullRom;
        seg.f0 = f0;
        seg.span = f1 - f0;
        seg.values[0] = keys[b].value;
        seg.values[1] = key.value;
        seg.values[2] = keys[c].value;
        seg.values[3] = keys[e].value;
    }
    return seg;
}

// The value bits of a channel of kind `kind` at time `t` within `seg`.
inline uint32_t SampleSegment(const SAChannelSegment& seg, ChannelKind kind, float t) {
    using namespace detail;
    switch (seg.how) {
        case SAChannelSegment::kLerp: return LerpByKind(kind, seg.values[0], seg.values[1], (t - seg.f0) / seg.span);
        case SAChannelSegment::kCatmullRom:
            return FloatBits(CatmullRom(AsFloat(seg.values[0]), AsFloat(seg.values[1]), AsFloat(seg.values[2]),
                                        AsFloat(seg.values[3]), (t - seg.f0) / seg.span));
        case SAChannelSegment::kHold: break;
    }
    return seg.values[0];
}

inline SAChannelValue SampleChannel(const SAChannelKeys& channel, int index, float time, uint32_t length, bool loop) {
    SAChannelValue out;
    if (index < 0 || index >= kChannelCount) return out;
    const ChannelKind kind = kChannelKinds[index];
    const SAMotionClock clock = MakeMotionClock(time, length, loop);
    const SAChannelSegment seg = MakeSegment(channel, kind, clock);
    out.bits = SampleSegment(seg, kind, clock.t);
    if (seg.picked >= 0) out.text = channel.GetString(static_cast<size_t>(seg.picked));
    return out;
}

}  // namespace qor::sa
