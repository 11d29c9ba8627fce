#include "platform/sound/manual_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sound/sound_device.h"

namespace {

using platform::sound::Buffer;
using platform::sound::Device;
using platform::sound::FrameSource;
using platform::sound::ManualOutput;
using platform::sound::Output;

// Numbers its frames from 1 (left n, right -n), so a pull shows which of
// the source's frames it got, and whether it got any.
class CountingSource : public FrameSource {
public:
    void Mix(int16_t* out, uint32_t frames) override {
        ++calls;
        for (uint32_t i = 0; i < frames; ++i) {
            ++next;
            out[2 * i] = int16_t(next);
            out[2 * i + 1] = int16_t(-next);
        }
    }
    int next = 0;
    int calls = 0;
};

enum Op { kStart, kStop, kPull };

struct Step {
    Op op;
    uint32_t frames = 0;  // kPull
    // kStart: whether it succeeds. kPull: the source's number of the first
    // frame pulled, 0 for silence.
    int expect = 0;
};

struct ClockCase {
    const char* what;
    ManualOutput::Script script;
    std::vector<Step> steps;
    uint64_t elapsed, mixed;
};

TEST(ManualOutput, TimePassesOnlyAsFramesArePulled) {
    const ClockCase cases[] = {
        {"not started: silence, the source untouched", {}, {{kPull, 10, 0}}, 10, 0},
        {"started: the frames asked, in order", {}, {{kStart, 0, 1}, {kPull, 3, 1}, {kPull, 5, 4}}, 8, 8},
        {"stopped: silence again", {}, {{kStart, 0, 1}, {kPull, 4, 1}, {kStop}, {kPull, 4, 0}}, 8, 4},
        {"restarted: the source goes on where it was",
         {},
         {{kStart, 0, 1}, {kPull, 2, 1}, {kStop}, {kPull, 2, 0}, {kStart, 0, 1}, {kPull, 2, 3}},
         6,
         4},
        {"a second start is refused", {}, {{kStart, 0, 1}, {kStart, 0, 0}, {kPull, 1, 1}}, 1, 1},
        {"stop without start is harmless", {}, {{kStop}, {kPull, 1, 0}}, 1, 0},
        {"pulling nothing lets no time pass", {}, {{kStart, 0, 1}, {kPull, 0, 0}, {kPull, 1, 1}}, 1, 1},
        {"no audio at all: start fails, silence", {true}, {{kStart, 0, 0}, {kPull, 6, 0}}, 6, 0},
    };
    for (const ClockCase& c : cases) {
        ManualOutput clock(c.script);
        CountingSource source;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            const std::string where = std::string(c.what) + ", step " + std::to_string(i);
            switch (s.op) {
                case kStart: EXPECT_EQ(clock.Start(&source), s.expect != 0) << where; break;
                case kStop: clock.Stop(); break;
                case kPull: {
                    const int before = source.calls;
                    const std::vector<int16_t> out = clock.Pull(s.frames);
                    ASSERT_EQ(out.size(), size_t(s.frames) * 2) << where;
                    for (uint32_t f = 0; f < s.frames; ++f) {
                        const int n = s.expect ? s.expect + int(f) : 0;
                        ASSERT_EQ(out[2 * f], n) << where << ", frame " << f;
                        ASSERT_EQ(out[2 * f + 1], -n) << where << ", frame " << f;
                    }
                    if (!s.expect) {
                        EXPECT_EQ(source.calls, before) << where;
                    }
                    break;
                }
            }
        }
        EXPECT_EQ(clock.GetFramesElapsed(), c.elapsed) << c.what;
        EXPECT_EQ(clock.GetFramesMixed(), c.mixed) << c.what;
    }
    ManualOutput clock;
    EXPECT_FALSE(clock.Start(nullptr));
    EXPECT_FALSE(clock.IsStarted());
}

// A buffer of a rising ramp, mono at the output rate so every output frame
// is one of its frames.
std::shared_ptr<Buffer> Ramp(Device& device, uint32_t frames) {
    auto b = device.CreateBuffer({1, 44100, 16}, frames * 2);
    void *p1, *p2;
    uint32_t n1, n2;
    if (!b || !b->Lock(0, frames * 2, &p1, &n1, &p2, &n2)) return nullptr;
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t v = int16_t(i + 1);
        std::memcpy(static_cast<uint8_t*>(p1) + 2 * i, &v, 2);
    }
    b->Unlock(p1, n1, p2, n2);
    return b;
}

// The manual clock hears the device's mix frame for frame: a pull of any
// size, across the mixer's chunks and the buffer's wrap, is the ramp from
// where the cursor stood, and moves the cursor by just that much.
TEST(ManualOutput, PullsExactlyTheFramesTheDeviceWouldHavePlayed) {
    const uint32_t kLength = 1000;
    const uint32_t sizes[] = {1, 511, 512, 513, 999, 1000, 1001, 2500};
    for (uint32_t frames : sizes) {
        auto output = std::make_unique<ManualOutput>();
        ManualOutput* clock = output.get();
        Device device(std::move(output));
        ASSERT_TRUE(device.HasOutput());
        EXPECT_TRUE(clock->IsStarted());
        auto b = Ramp(device, kLength);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->SetCurrentPosition(2 * 10));
        ASSERT_TRUE(b->Play(platform::sound::kPlayLooping));
        const std::vector<int16_t> out = clock->Pull(frames);
        ASSERT_EQ(out.size(), size_t(frames) * 2);
        for (uint32_t f = 0; f < frames; ++f) {
            const int16_t want = int16_t((10 + f) % kLength + 1);
            ASSERT_EQ(out[2 * f], want) << frames << " frames, frame " << f;
            ASSERT_EQ(out[2 * f + 1], want) << frames << " frames, frame " << f;
        }
        uint32_t cursor = 0;
        ASSERT_TRUE(b->GetCurrentPosition(&cursor));
        EXPECT_EQ(cursor / 2, (10 + frames) % kLength) << frames;
        EXPECT_EQ(clock->GetFramesMixed(), frames);
    }
}

// Writes what the device does to its output into a log that outlives both.
class LogOutput : public Output {
public:
    LogOutput(std::vector<std::string>* log, bool refuse) : log_(log), refuse_(refuse) {}
    bool Start(FrameSource* source) override {
        log_->push_back(refuse_ || !source ? "start refused" : "start");
        return !refuse_ && source;
    }
    void Stop() override { log_->push_back("stop"); }

private:
    std::vector<std::string>* log_;
    bool refuse_;
};

TEST(SoundDevice, StartsItsOutputAndStopsItBeforeItGoes) {
    // clang-format off
    struct Case {
        bool refuse;
        std::vector<std::string> log;
    } cases[] = {
        {false, {"start", "stop"}},
        {true, {"start refused"}},  // nothing to stop
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<std::string> log;
        std::shared_ptr<Buffer> survivor;
        {
            Device device(std::make_unique<LogOutput>(&log, c.refuse));
            EXPECT_EQ(device.HasOutput(), !c.refuse);
            survivor = device.CreateBuffer({2, 44100, 16}, 400);
        }
        EXPECT_EQ(log, c.log) << c.refuse;
        // A buffer may outlive its device; it only has no one to play it.
        ASSERT_TRUE(survivor);
        EXPECT_TRUE(survivor->Play(0));
        survivor.reset();
    }
}

// Without an output, or with one that would not start, the device takes
// and keeps sound as always; nothing plays and no cursor moves.
TEST(SoundDevice, WithoutAnOutputEverythingWorksSilently) {
    ManualOutput::Script noAudio;
    noAudio.refuseStart = true;
    auto refusing = std::make_unique<ManualOutput>(noAudio);
    ManualOutput* clock = refusing.get();
    Device devices[] = {Device(nullptr), Device(std::move(refusing))};
    std::vector<std::shared_ptr<Buffer>> playing;
    for (Device& device : devices) {
        EXPECT_FALSE(device.HasOutput());
        auto b = Ramp(device, 100);
        ASSERT_TRUE(b);
        auto dup = device.DuplicateBuffer(*b);
        ASSERT_TRUE(dup);
        EXPECT_TRUE(b->SetVolume(-600));
        EXPECT_TRUE(b->Play(platform::sound::kPlayLooping));
        EXPECT_TRUE(dup->Play(0));
        playing.push_back(b);
        playing.push_back(dup);
    }
    EXPECT_EQ(clock->Pull(64), std::vector<int16_t>(128, 0));
    EXPECT_EQ(clock->GetFramesMixed(), 0u);
    for (const auto& b : playing) {
        EXPECT_TRUE(b->GetStatus() & platform::sound::kStatusPlaying);
        uint32_t cursor = 99;
        ASSERT_TRUE(b->GetCurrentPosition(&cursor));
        EXPECT_EQ(cursor, 0u);
        EXPECT_TRUE(b->Stop());
    }
}

}  // namespace
