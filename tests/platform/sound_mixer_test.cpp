#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/sound/manual_output.h"
#include "platform/sound/sound_device.h"

using namespace platform::sound;

namespace {

// A device on the manual clock: each Mix lets that many frames pass.
struct Rig {
    Rig() {
        auto output = std::make_unique<ManualOutput>();
        clock = output.get();
        device = std::make_unique<Device>(std::move(output));
    }
    std::vector<int16_t> Mix(uint32_t frames) { return clock->Pull(frames); }
    ManualOutput* clock;
    std::unique_ptr<Device> device;
};

void Fill(Buffer& b, const std::vector<uint8_t>& bytes) {
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_TRUE(b.Lock(0, uint32_t(bytes.size()), &p1, &n1, &p2, &n2));
    std::memcpy(p1, bytes.data(), n1);
    ASSERT_TRUE(b.Unlock(p1, n1, p2, n2));
}

uint32_t CursorFrames(const Buffer& b) {
    uint32_t c = 0;
    b.GetCurrentPosition(&c);
    return c / b.GetFormat().BlockAlign();
}

}  // namespace

// Constant signals survive resampling exactly, and the cursor moves by the
// buffer's own rate, whatever its format.
TEST(SoundMixer, EveryFormatIsConvertedAndResampled) {
    struct Case {
        WaveFormat format;
        std::vector<uint8_t> frame;
        int16_t left, right;
    } cases[] = {
        {{1, 22050, 8}, {0xC0}, 64 * 256, 64 * 256},
        {{2, 44100, 8}, {0x00, 0xFF}, -32768, 127 * 256},
        {{1, 11025, 16}, {0x34, 0x12}, 0x1234, 0x1234},
        {{2, 48000, 16}, {0x00, 0x80, 0xFF, 0x7F}, -32768, 32767},
    };
    for (const Case& c : cases) {
        Rig rig;
        const uint32_t frames = c.format.samplesPerSec;  // one second
        auto b = rig.device->CreateBuffer(c.format, frames * c.format.BlockAlign());
        ASSERT_TRUE(b);
        std::vector<uint8_t> bytes;
        for (uint32_t i = 0; i < frames; ++i) bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
        Fill(*b, bytes);
        ASSERT_TRUE(b->Play(0));
        const auto out = rig.Mix(4410);  // 0.1 s
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i], c.left) << c.format.samplesPerSec << " frame " << i / 2;
            ASSERT_EQ(out[i + 1], c.right);
        }
        EXPECT_EQ(CursorFrames(*b), c.format.samplesPerSec / 10) << c.format.samplesPerSec;
    }
}

TEST(SoundMixer, RejectsFormatsItCannotMix) {
    Rig rig;
    EXPECT_FALSE(rig.device->CreateBuffer({3, 44100, 16}, 600));
    EXPECT_FALSE(rig.device->CreateBuffer({2, 44100, 24}, 600));
    EXPECT_FALSE(rig.device->CreateBuffer({2, 0, 16}, 400));
    EXPECT_FALSE(rig.device->CreateBuffer({2, 44100, 16}, 0));
    EXPECT_FALSE(rig.device->CreateBuffer({2, 44100, 16}, 6));  // not whole frames
}

TEST(SoundMixer, VolumeAndPanFollowTheDecibelLaw) {
    // clang-format off
    struct Case {
        int32_t volume, pan;
        float left, right;
    } cases[] = {
        {0, 0, 1.0f, 1.0f},       {-600, 0, 0.501f, 0.501f}, {-2000, 0, 0.1f, 0.1f},
        {-10000, 0, 0.0f, 0.0f},  {0, 10000, 0.0f, 1.0f},    {0, -10000, 1.0f, 0.0f},
        {0, 600, 0.501f, 1.0f},   {-600, -600, 0.501f, 0.251f},
    };
    // clang-format on
    for (const Case& c : cases) {
        Rig rig;
        auto b = rig.device->CreateBuffer({1, 44100, 16}, 44100 * 2);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 44100; ++i) bytes.insert(bytes.end(), {0x00, 0x40});  // 16384
        Fill(*b, bytes);
        ASSERT_TRUE(b->SetVolume(c.volume));
        ASSERT_TRUE(b->SetPan(c.pan));
        b->Play(0);
        const auto out = rig.Mix(16);
        EXPECT_NEAR(out[0], 16384 * c.left, 40) << c.volume << "/" << c.pan;
        EXPECT_NEAR(out[1], 16384 * c.right, 40) << c.volume << "/" << c.pan;
    }
    Rig rig;
    auto b = rig.device->CreateBuffer({1, 44100, 16}, 2);
    EXPECT_FALSE(b->SetVolume(1));
    EXPECT_FALSE(b->SetVolume(-10001));
    EXPECT_FALSE(b->SetPan(10001));
}

TEST(SoundMixer, VoicesAreSummedAndClipped) {
    Rig rig;
    std::vector<std::shared_ptr<Buffer>> voices;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 100; ++i) bytes.insert(bytes.end(), {0x00, 0x60});  // 24576
    for (int i = 0; i < 3; ++i) {
        voices.push_back(rig.device->CreateBuffer({1, 44100, 16}, 200));
        Fill(*voices.back(), bytes);
    }
    voices[0]->Play(0);
    EXPECT_EQ(rig.Mix(1)[0], 24576);
    voices[1]->Play(0);
    voices[2]->Play(0);
    EXPECT_EQ(rig.Mix(1)[0], 32767);
}

// A duplicate sounds the same samples with its own cursor and state; a fill
// through either is heard by both.
TEST(SoundMixer, DuplicatesShareSamplesButNotCursors) {
    Rig rig;
    auto a = rig.device->CreateBuffer({1, 44100, 16}, 2000);
    auto d = rig.device->DuplicateBuffer(*a);
    ASSERT_TRUE(d);
    std::vector<uint8_t> bytes(2000);
    for (int i = 0; i < 1000; ++i) bytes[2 * i] = uint8_t(i), bytes[2 * i + 1] = uint8_t(i >> 8);
    Fill(*d, bytes);
    a->Play(0);
    auto out = rig.Mix(100);
    EXPECT_EQ(out[2 * 99], 99);
    EXPECT_EQ(CursorFrames(*a), 100u);
    EXPECT_EQ(CursorFrames(*d), 0u);
    EXPECT_EQ(d->GetStatus(), 0u);
    d->Play(0);
    a->Stop();
    out = rig.Mix(10);
    EXPECT_EQ(out[2 * 9], 9);
    EXPECT_EQ(CursorFrames(*a), 100u);  // stop keeps the cursor
}

TEST(SoundMixer, OneShotStopsAtItsEndAndLoopsWrap) {
    Rig rig;
    auto once = rig.device->CreateBuffer({1, 44100, 16}, 200);
    auto loop = rig.device->CreateBuffer({1, 44100, 16}, 200);
    std::vector<uint8_t> bytes(200);
    for (int i = 0; i < 100; ++i) bytes[2 * i] = uint8_t(i + 1);
    Fill(*once, bytes);
    Fill(*loop, bytes);
    once->Play(0);
    loop->Play(kPlayLooping);
    EXPECT_EQ(loop->GetStatus(), kStatusPlaying | kStatusLooping);
    const auto out = rig.Mix(250);
    EXPECT_EQ(out[2 * 99], 2 * 100);  // both at their last frame
    EXPECT_EQ(out[2 * 100], 1);       // only the loop, back at its start
    EXPECT_EQ(out[2 * 249], 50);
    EXPECT_EQ(once->GetStatus(), 0u);
    EXPECT_EQ(CursorFrames(*loop), 50u);
    ASSERT_TRUE(loop->SetCurrentPosition(20));
    EXPECT_EQ(CursorFrames(*loop), 10u);
    EXPECT_FALSE(loop->SetCurrentPosition(200));
}

// Pulled in pieces that end exactly where the sound does, a one-shot voice
// stops instead of starting over.
TEST(SoundMixer, OneShotEndingWithAPullStopsThere) {
    Rig rig;
    auto once = rig.device->CreateBuffer({1, 44100, 16}, 200);
    std::vector<uint8_t> bytes(200, 0);
    for (int i = 0; i < 100; ++i) bytes[2 * i] = uint8_t(i + 1);
    Fill(*once, bytes);
    once->Play(0);
    for (int pull = 0; pull < 4; ++pull) rig.Mix(25);
    EXPECT_EQ(once->GetStatus(), kStatusPlaying) << "its last frame has played, not yet passed";
    const auto after = rig.Mix(25);
    EXPECT_EQ(after[0], 0) << "silence, not its first frame again";
    EXPECT_EQ(once->GetStatus(), 0u);
    EXPECT_EQ(CursorFrames(*once), 0u);
}

// Each notification is set once the cursor has played its byte, also
// across the wrap of a looping buffer, and never before.
TEST(SoundMixer, NotificationsAreSignalledWhenTheirBytePlays) {
    Rig rig;
    auto b = rig.device->CreateBuffer({2, 44100, 16}, 4000);  // 1000 frames
    platform::system::Event first(false), last(false);
    ASSERT_TRUE(b->SetNotificationPositions({{399, &first}, {3999, &last}}));
    b->Play(kPlayLooping);
    EXPECT_FALSE(b->SetNotificationPositions({}));  // only while stopped
    rig.Mix(99);
    EXPECT_FALSE(first.WaitFor(0));
    rig.Mix(1);
    EXPECT_TRUE(first.WaitFor(0));
    rig.Mix(899);
    EXPECT_FALSE(last.WaitFor(0));
    rig.Mix(2);
    EXPECT_TRUE(last.WaitFor(0));
    rig.Mix(1500);  // wraps past frame 99 again
    EXPECT_TRUE(first.WaitFor(0));
    EXPECT_FALSE(b->SetNotificationPositions({{4000, &first}}));
}

TEST(SoundMixer, LockWrapsAndPublishesOnlyOnUnlock) {
    Rig rig;
    auto b = rig.device->CreateBuffer({1, 44100, 8}, 100);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_TRUE(b->Lock(90, 20, &p1, &n1, &p2, &n2));
    EXPECT_EQ(n1, 10u);
    EXPECT_EQ(n2, 10u);
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 0x80);  // silence of 8-bit data
    std::memset(p1, 0xFF, n1);
    std::memset(p2, 0x00, n2);
    b->SetCurrentPosition(95);
    b->Play(0);
    EXPECT_EQ(rig.Mix(1)[0], 0);  // not yet published
    ASSERT_TRUE(b->Unlock(p1, n1, p2, n2));
    b->SetCurrentPosition(95);
    EXPECT_EQ(rig.Mix(1)[0], 127 * 256);
    b->SetCurrentPosition(0);
    EXPECT_EQ(rig.Mix(1)[0], -32768);
    EXPECT_FALSE(b->Lock(100, 1, &p1, &n1, &p2, &n2));
    EXPECT_FALSE(b->Lock(0, 101, &p1, &n1, &p2, &n2));
    EXPECT_FALSE(b->Unlock(p1, n1, p2, n2));  // nothing locked
}

// Resampled output against exact linear interpolation between neighbouring
// frames, over signals that jump across the whole range from frame to frame
// (plucked and struck recordings have such edges). A one-shot holds its last
// frame until its end; a loop interpolates from its last frame into its first.
TEST(SoundMixer, ResamplingMatchesLinearInterpolationAcrossFullRangeSteps) {
    struct Case {
        uint32_t rate;
        uint16_t bits, channels;
        bool loop;
    } cases[] = {
        {8000, 16, 1, false},  {11025, 16, 1, false}, {11025, 16, 2, true}, {11025, 8, 1, false},
        {11025, 8, 2, true},   {22050, 16, 2, false}, {32000, 8, 1, true},  {44100, 16, 2, true},
        {48000, 16, 1, false}, {88200, 16, 2, true},  {96000, 8, 2, false}, {96000, 16, 1, true},
    };
    constexpr uint32_t kFrames = 257;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.bits << " bits, " << c.channels << " ch"
                                        << (c.loop ? ", loop" : ""));
        // Frames alternate between the extremes, with a few steps between
        // them so that every fraction meets a different difference.
        std::vector<int32_t> left(kFrames), right(kFrames);
        std::vector<uint8_t> bytes;
        uint32_t seed = c.rate;
        for (uint32_t i = 0; i < kFrames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const bool high = (i % 2) == 0;
            const uint32_t wobble = (seed >> 24) % 4 == 0 ? (seed >> 8) & 0x3FFF : 0;
            for (uint16_t ch = 0; ch < c.channels; ++ch) {
                const bool up = ch == 0 ? high : !high;
                if (c.bits == 16) {
                    const int32_t v = up ? 32767 - int32_t(wobble) : -32768 + int32_t(wobble);
                    bytes.push_back(uint8_t(v & 0xFF));
                    bytes.push_back(uint8_t((v >> 8) & 0xFF));
                    (ch == 0 ? left : right)[i] = v;
                } else {
                    const uint8_t v = up ? uint8_t(255 - (wobble >> 8)) : uint8_t(wobble >> 8);
                    bytes.push_back(v);
                    (ch == 0 ? left : right)[i] = (int32_t(v) - 128) * 256;
                }
            }
            if (c.channels == 1) right[i] = left[i];
        }
        Rig rig;
        auto b = rig.device->CreateBuffer({c.channels, c.rate, c.bits}, uint32_t(bytes.size()));
        ASSERT_TRUE(b);
        Fill(*b, bytes);
        ASSERT_TRUE(b->Play(c.loop ? kPlayLooping : 0));
        const uint32_t outFrames = uint32_t(uint64_t(kFrames) * 3 * kOutputRate / c.rate);
        const auto out = rig.Mix(outFrames);
        for (uint32_t i = 0; i < outFrames; ++i) {
            // Exact source position of output frame i: i x rate / 44,100.
            const uint64_t num = uint64_t(i) * c.rate;
            uint64_t k = num / kOutputRate;
            const double frac = double(num % kOutputRate) / kOutputRate;
            if (!c.loop && (num + kOutputRate / 100 >= uint64_t(kFrames) * kOutputRate)) {
                // Past the end (and the frame right at it, where rounding may
                // fall either way) a one-shot is silent.
                if (num >= uint64_t(kFrames) * kOutputRate + kOutputRate / 100) {
                    ASSERT_EQ(out[2 * i], 0) << "frame " << i;
                    ASSERT_EQ(out[2 * i + 1], 0) << "frame " << i;
                }
                continue;
            }
            if (frac > 0.9999 || (frac > 0 && frac < 0.0001)) continue;  // the step's rounding may cross a frame
            k %= kFrames;
            const uint32_t next = k + 1 < kFrames ? uint32_t(k + 1) : (c.loop ? 0 : uint32_t(k));
            const double wantL = left[k] + (left[next] - left[k]) * frac;
            const double wantR = right[k] + (right[next] - right[k]) * frac;
            ASSERT_NEAR(out[2 * i], wantL, 3.0) << "frame " << i << " between source frames " << k << " and " << next;
            ASSERT_NEAR(out[2 * i + 1], wantR, 3.0) << "frame " << i;
        }
    }
}
