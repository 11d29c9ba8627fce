/*
 * Plays streamed sound through a manually clocked device and compares the mixed samples with the
 * source. Most tests go through MixQuarter, which plays a quarter of the ring and then waits for
 * the stream's own thread, so that the next mix cannot outrun the refill. Commands on a cue are
 * followed by Update before their effect is checked. Fades move with the time passed to Update,
 * not with the frames mixed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/sound_device.h"
#include "engine/audio/stream_buffer.h"
#include "tests/fixtures/sound_fixtures.h"
#include "tools/sound/ogg_writer.h"

using namespace qor::audio;

namespace {

constexpr uint64_t kSecond = 10'000'000;

class StreamTest : public ::testing::Test {
protected:
    // Mixes one quarter of the ring and waits until the stream thread has
    // refilled the quarter just played.
    std::vector<int16_t> MixQuarter(StreamBuffer& s, bool expectRefill = true) {
        // Read before mixing, as the thread may refill before Mix returns. A count taken later
        // could already include that refill, and the wait would then look for one more.
        const uint32_t before = s.GetRefillCount();
        // Bytes to frames: 88,200 / 4 = 22,050 for 16-bit stereo. The result serves as a count of
        // output frames, which fits because the callers' streams run at the output's own 44,100
        // Hz.
        const uint32_t frames = s.GetQuarterSize() / s.GetPlatformBuffer()->GetFormat().BlockAlign();
        auto out = device.Mix(frames);
        if (expectRefill) {
            EXPECT_TRUE(fixtures::WaitUntil([&] { return s.GetRefillCount() > before; }));
        }
        return out;
    }
    bool Sounding(StreamBuffer& s) { return s.GetPlatformBuffer()->GetStatus() & platform::sound::kStatusPlaying; }

    // A fixture member, so it exists before the buffers made in a test body and outlives them.
    fixtures::ManualSoundDevice device;
};

}  // namespace

TEST_F(StreamTest, RingOfTwoSecondsInFourQuarters) {
    struct Case {
        uint16_t channels;
        uint32_t rate;
        // Both in bytes. A quarter is half a second cut down to a size that splits no frame:
        // stereo at 11,025 Hz gives 22,050, cut to 22,048, and four of those make 88,192.
        uint32_t size, quarter;
    } cases[] = {
        {2, 44100, 352800, 88200},
        {1, 22050, 88200, 22050},
        {1, 11025, 44096, 11024},  // a quarter of 11,025 bytes would split a frame
        {2, 11025, 88192, 22048},
    };
    for (const Case& c : cases) {
        StreamBuffer s(true, 1, fixtures::MakeWave16(c.channels, c.rate, fixtures::Pattern16(100, c.channels)));
        EXPECT_EQ(s.GetBufferSize(), c.size) << c.rate;
        EXPECT_EQ(s.GetQuarterSize(), c.quarter) << c.rate;
        EXPECT_EQ(s.GetCueCount(), 1);
        EXPECT_TRUE(s.GetCue(0));
        EXPECT_FALSE(s.GetCue(1));
    }
}

// 1.2 s of music: two quarters and 35,280 bytes of the third, then silence;
// the notification at the end of the third quarter stops the stream.
TEST_F(StreamTest, OneShotPieceIsHeardWholeThenStops) {
    const auto pcm = fixtures::Pattern16(52920, 2);
    auto stream = std::make_shared<StreamBuffer>(false, 1, fixtures::MakeWave16(2, 44100, pcm));
    CueHandle cue = stream->GetFreeCue();
    ASSERT_TRUE(cue);
    // A stream has one cue, and the handle above holds it.
    EXPECT_FALSE(stream->GetFreeCue());
    cue->Play(1.0f, 0.0f, 0);
    ASSERT_TRUE(cue->Update(0));
    EXPECT_TRUE(Sounding(*stream));
    std::vector<int16_t> out;
    for (int q = 0; q < 3; ++q) {
        auto part = MixQuarter(*stream);
        out.insert(out.end(), part.begin(), part.end());
        // No Update runs in this loop, so the stop comes from the stream's own refill handling. It
        // must be visible by the time the refill count has risen, which is all MixQuarter waits
        // for.
        EXPECT_EQ(cue->IsStopped(), q == 2) << q;
    }
    EXPECT_FALSE(Sounding(*stream));
    // Mixed directly, because a stopped stream is not expected to refill and MixQuarter would wait
    // for that.
    auto tail = device.Mix(22050);
    out.insert(out.end(), tail.begin(), tail.end());
    ASSERT_EQ(out.size(), size_t(4 * 22050 * 2));
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + pcm.size(), out.end(), [](int16_t v) { return v == 0; }));
    ASSERT_TRUE(cue->Update(0));
    EXPECT_TRUE(cue->IsStopped());
    // It plays again from the start.
    cue->Play(1.0f, 0.0f, 0);
    cue->Update(0);
    auto again = device.Mix(100);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), pcm.begin()));
}

TEST_F(StreamTest, LoopRepeatsSampleExactlyAcrossTheSeam) {
    // 0.3 s: shorter than a quarter, so one refill holds several repeats.
    const uint32_t frames = 13230;
    const auto pcm = fixtures::Pattern16(frames, 2, 7);
    auto stream = std::make_shared<StreamBuffer>(true, 1, fixtures::MakeWave16(2, 44100, pcm));
    CueHandle cue = stream->GetFreeCue();
    cue->Play(1.0f, 0.0f, 0);
    cue->Update(0);
    std::vector<int16_t> out;
    // Ten quarters take the two-second ring round two and a half times. Their 220,500 frames hold
    // 16 full repeats of the piece and part of another.
    for (int q = 0; q < 10; ++q) {
        auto part = MixQuarter(*stream);
        out.insert(out.end(), part.begin(), part.end());
    }
    // ASSERT ends the test at the first wrong sample instead of reporting up to 441,000 of them.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pcm[i % pcm.size()]) << "frame " << i / 2;
    cue->Update(0);
    EXPECT_TRUE(cue->IsPlaying());
}

TEST_F(StreamTest, PauseResumeContinuesAndPlayWhileSoundingDoesNotRestart) {
    const auto pcm = fixtures::Pattern16(44100 * 3, 1, 3);
    auto stream = std::make_shared<StreamBuffer>(true, 1, fixtures::MakeWave16(1, 44100, pcm));
    CueHandle cue = stream->GetFreeCue();
    cue->Play(1.0f, 0.0f, 0);
    cue->Update(0);
    std::vector<int16_t> left;
    auto collect = [&](const std::vector<int16_t>& part) {
        // The device mixes stereo while the source is mono, so every second sample is enough for
        // the comparison.
        for (size_t i = 0; i < part.size(); i += 2) left.push_back(part[i]);
    };
    collect(MixQuarter(*stream));
    cue->Pause();
    cue->Update(0);
    EXPECT_TRUE(cue->IsPaused());
    EXPECT_FALSE(Sounding(*stream));
    // The clock moves on by 1,000 frames while the stream must keep its place; the final
    // comparison would show any frame lost here.
    auto silent = device.Mix(1000);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t v) { return v == 0; }));
    cue->Resume();
    cue->Update(0);
    collect(MixQuarter(*stream));
    cue->Play(1.0f, 0.0f, kSecond);  // already sounding: only the fade restarts
    cue->Update(kSecond / 2);
    // Half way through the fade the factor is 0.5, and 20 * log10(0.5) = -6.02 dB, or -602 in
    // hundredths.
    EXPECT_EQ(stream->GetPlatformBuffer()->GetVolume(), -602);
    // Completes the fade before more samples are collected, as they are compared with the source
    // at full level.
    cue->Update(kSecond / 2);
    collect(MixQuarter(*stream));
    ASSERT_EQ(left.size(), size_t(3 * 22050));
    EXPECT_TRUE(std::equal(left.begin(), left.end(), pcm.begin()));
}

TEST_F(StreamTest, FadeOutStopsAndAStoppedStreamStaysStopped) {
    auto stream = std::make_shared<StreamBuffer>(true, 1, fixtures::MakeWave16(2, 44100, fixtures::Pattern16(4410, 2)));
    CueHandle cue = stream->GetFreeCue();
    cue->Play(1.0f, 0.0f, 0);
    cue->Update(0);
    cue->Stop(4 * kSecond);
    cue->Update(0);
    EXPECT_TRUE(cue->IsStopping());
    cue->Update(2 * kSecond);
    EXPECT_EQ(stream->GetPlatformBuffer()->GetVolume(), -602);
    cue->Update(2 * kSecond);
    EXPECT_TRUE(cue->IsStopped());
    EXPECT_FALSE(Sounding(*stream));
    // A later fade-out must not start it again.
    cue->Stop(4 * kSecond);
    cue->Update(0);
    EXPECT_TRUE(cue->IsStopped());
    EXPECT_FALSE(Sounding(*stream));
}

TEST_F(StreamTest, StreamsDecodedVorbis) {
    std::vector<int16_t> pcm(44100 * 2);
    // i / 2 is the frame, so both channels carry the same ramp from -10,000 to 9,800, repeated
    // every 100 frames.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t((i / 2 % 100) * 200 - 10000);
    auto ogg = std::make_shared<OggData>();
    ASSERT_TRUE(ogg->Load(fixtures::ToBinData(tools::sound::WriteOgg(2, 44100, pcm))));
    auto stream = std::make_shared<StreamBuffer>(false, 1, ogg);
    CueHandle cue = stream->GetFreeCue();
    cue->Play(1.0f, 0.0f, 0);
    cue->Update(0);
    // Vorbis is lossy, so the test asks only for sound, not for equal samples. The sum needs 64
    // bits: 88,200 samples of up to 32,768 can reach 2,890,137,600.
    int64_t energy = 0;
    for (int q = 0; q < 2; ++q) {
        auto part = MixQuarter(*stream);
        for (int16_t v : part) energy += std::abs(v);
    }
    EXPECT_GT(energy, 0);
    EXPECT_TRUE(cue->IsStopped());  // exactly one second ends at the second notification
}

// Uses plain TEST because the StreamTest fixture would create a device. A stream still hands out
// its cue here and fails in Update, whereas a StaticBuffer without a device gives no cue at all.
TEST(StreamWithoutDevice, MakesNoBufferAndNoThread) {
    DestroySoundDevice();
    StreamBuffer s(true, 1, fixtures::MakeWave16(2, 44100, fixtures::Pattern16(100, 2)));
    EXPECT_FALSE(s.IsStarted());
    CueHandle cue = s.GetFreeCue();
    ASSERT_TRUE(cue);
    cue->Play(1.0f, 0.0f, 0);
    EXPECT_FALSE(cue->Update(0));
    EXPECT_FALSE(s.Refill());
}
