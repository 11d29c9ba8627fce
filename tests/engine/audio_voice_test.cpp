/*
 * Drives the voices of static sound buffers against a manually clocked device and checks state,
 * volume, pan, cursor and mixed samples. The state table is a small script language: a case lists
 * steps, and one loop turns them into calls on a cue, on the device, or into checks on the
 * platform buffer behind the cue. Other tests cover who may hold a voice and how handles keep the
 * buffer alive. The tests without output use plain TEST and manage the global sound device
 * themselves, so they destroy any device left over before they start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/sound_device.h"
#include "engine/audio/static_buffer.h"
#include "tests/fixtures/sound_fixtures.h"

using namespace qor::audio;

namespace {

// Unit of the fade times and Update steps: 10,000,000 to the second, or 100 ns each.
constexpr uint64_t kSecond = 10'000'000;
constexpr uint32_t kFrames = 4410;  // 0.1 s of 44,100 Hz mono

// The first five are calls on the cue, Mix advances the device's clock, and the Expect entries
// check without changing anything. The enum is unscoped so that the tables can use the bare names.
enum Op {
    Play,
    Stop,
    Pause,
    Resume,
    Update,
    Mix,
    ExpectState,
    ExpectSounding,
    ExpectPaused,
    ExpectVolume,
    ExpectCursor
};
struct Step {
    Op op;
    // Its meaning follows op: fade time for Play and Stop, elapsed time for Update, frames for Mix
    // and ExpectCursor, hundredths of a decibel for ExpectVolume, and a flag for ExpectSounding
    // and ExpectPaused. Pause and Resume ignore it.
    int64_t value = 0;
};

struct VoiceCase {
    const char* name;
    bool loop;
    std::vector<Step> steps;
};

class VoiceTest : public ::testing::Test {
protected:
    fixtures::ManualSoundDevice device;
};

}  // namespace

// Every transition of an effect voice, played against the manual clock.
TEST_F(VoiceTest, StateMachineTable) {
    // clang-format off
    const VoiceCase cases[] = {
        {"play starts at full volume",
         false,
         {{Play, 0}, {Update, 0}, {ExpectState, kCuePlaying}, {ExpectSounding, 1}, {ExpectVolume, 0}}},
        {"play with fade rises linearly",
         false,
         {{Play, kSecond},
          {Update, 0},
          {ExpectState, kCueFadingIn},
          {ExpectVolume, -10000},
          {Update, kSecond / 2},
          {ExpectVolume, -602},
          {Update, kSecond / 2},
          {ExpectState, kCuePlaying},
          {ExpectVolume, 0}}},
        {"stop with fade at half time, then play again from the start",
         true,
         {{Play, 0},
          {Update, 0},
          {Mix, 1000},
          {Stop, kSecond},
          {Update, 0},
          {ExpectState, kCueFadingOut},
          {Update, kSecond / 2},
          {ExpectVolume, -602},
          {ExpectSounding, 1},
          {Update, kSecond / 2},
          {ExpectState, kCueStopped},
          {ExpectSounding, 0},
          {Play, 0},
          {Update, 0},
          {ExpectCursor, 0},
          {ExpectSounding, 1}}},
        {"a one-shot effect stops at its end",
         false,
         {{Play, 0}, {Update, 0}, {Mix, kFrames + 10}, {ExpectSounding, 0}, {Update, 0}, {ExpectState, kCueStopped}}},
        {"a looping effect goes on",
         true,
         {{Play, 0}, {Update, 0}, {Mix, 3 * kFrames + 5}, {Update, 0}, {ExpectState, kCuePlaying}, {ExpectSounding, 1},
          {ExpectCursor, 5}}},
        {"pause keeps the place and resume continues there",
         false,
         {{Play, 0},
          {Update, 0},
          {Mix, 1000},
          {Pause, 0},
          {Update, 0},
          {ExpectPaused, 1},
          {ExpectState, kCuePlaying},
          {ExpectSounding, 0},
          {Mix, 500},
          {ExpectCursor, 1000},
          {Resume, 0},
          {Update, 0},
          {ExpectSounding, 1},
          {ExpectCursor, 1000}}},
        {"stop with fade on a stopped voice leaves it stopped",
         false,
         {{Stop, kSecond}, {Update, 0}, {ExpectState, kCueStopped}, {ExpectSounding, 0}, {Update, kSecond / 4},
          {ExpectSounding, 0}}},
        {"stop with fade after the effect ended leaves it stopped",
         false,
         {{Play, 0}, {Update, 0}, {Mix, kFrames + 1}, {Stop, 4 * kSecond}, {Update, 0}, {ExpectState, kCueStopped},
          {ExpectSounding, 0}}},
        {"stop while paused, then play starts from the beginning",
         false,
         {{Play, 0},
          {Update, 0},
          {Mix, 1000},
          {Pause, 0},
          {Update, 0},
          {Stop, kSecond},
          {Update, 0},
          {ExpectState, kCueStopped},
          {ExpectPaused, 0},
          {Play, 0},
          {Update, 0},
          {ExpectSounding, 1},
          {ExpectCursor, 0}}},
        {"play on a paused voice sounds",
         false,
         {{Play, 0}, {Update, 0}, {Pause, 0}, {Update, 0}, {Play, 0}, {Update, 0}, {ExpectPaused, 0},
          {ExpectSounding, 1}}},
        {"play while sounding restarts only the fade",
         true,
         {{Play, 0}, {Update, 0}, {Mix, 700}, {Play, kSecond}, {Update, kSecond / 2}, {ExpectCursor, 700},
          {ExpectVolume, -602}}},
    };
    // clang-format on
    for (const VoiceCase& c : cases) {
        // Adds the case name to any failure in the loop, since the checks below do not say which
        // row they came from.
        SCOPED_TRACE(c.name);
        // A new buffer for each case, so no voice state or cursor carries over from the row
        // before.
        auto buffer =
            std::make_shared<StaticBuffer>(c.loop, 0, fixtures::MakeWave16(1, 44100, fixtures::Pattern16(kFrames, 1)));
        CueHandle cue = buffer->GetCue(0);
        ASSERT_TRUE(cue);
        // The handle gives the base type; the cast is valid because a StaticBuffer's cues are
        // StaticBufferCue objects, and it gives access to the platform buffer that the checks
        // read.
        auto* voice = static_cast<StaticBufferCue*>(cue.Get());
        platform::sound::Buffer* pb = voice->GetPlatformBuffer();
        for (const Step& s : c.steps) {
            uint32_t cursor = 0;
            switch (s.op) {
                case Play: cue->Play(1.0f, 0.0f, uint64_t(s.value)); break;
                case Stop: cue->Stop(uint64_t(s.value)); break;
                case Pause: cue->Pause(); break;
                case Resume: cue->Resume(); break;
                // Update applies the commands given since the last one, which is why the tables
                // follow a command with an Update, often of length 0, before they check.
                case Update: ASSERT_TRUE(cue->Update(uint64_t(s.value))); break;
                case Mix: device.Mix(uint32_t(s.value)); break;
                case ExpectState:
                    // Fading in and playing give the same two answers here, so the fade-in case
                    // relies on its volume steps to tell them apart. Fading out counts as playing
                    // and as stopping.
                    EXPECT_EQ(cue->IsPlaying(), s.value != kCueStopped);
                    EXPECT_EQ(cue->IsStopping(), s.value == kCueFadingOut);
                    break;
                case ExpectSounding:
                    EXPECT_EQ((pb->GetStatus() & platform::sound::kStatusPlaying) != 0, s.value != 0);
                    break;
                case ExpectPaused: EXPECT_EQ(cue->IsPaused(), s.value != 0); break;
                case ExpectVolume: EXPECT_EQ(pb->GetVolume(), s.value); break;
                case ExpectCursor:
                    // The position comes in bytes and a 16-bit mono frame takes two. In the
                    // looping case 3 * 4,410 + 5 frames are mixed, so the cursor stands at byte
                    // 10, which is frame 5.
                    pb->GetCurrentPosition(&cursor);
                    EXPECT_EQ(cursor / 2, uint32_t(s.value));
                    break;
            }
        }
    }
}

// A voice is free only when nobody holds it and it is not sounding. The test shows both conditions
// separately, with the other four voices held throughout.
TEST_F(VoiceTest, FiveHeldVoicesMakeTheSixthFail) {
    auto buffer = std::make_shared<StaticBuffer>(false, 0, fixtures::MakeWave16(1, 44100, fixtures::Pattern16(100, 1)));
    std::vector<CueHandle> held;
    for (int i = 0; i < 5; ++i) {
        held.push_back(buffer->GetFreeCue());
        ASSERT_TRUE(held.back()) << i;
        // The handle in the vector is the only holder; the temporary it came from no longer
        // counts.
        EXPECT_EQ(held.back()->GetUseCount(), 1);
    }
    EXPECT_FALSE(buffer->GetFreeCue());
    // A held voice is not handed out even after it stopped; releasing frees it.
    held[2]->Play(1.0f, 0.0f, 0);
    held[2]->Update(0);
    // Twice the 100 frames of the effect, so it has surely ended.
    device.Mix(200);
    held[2]->Update(0);
    EXPECT_TRUE(held[2]->IsStopped());
    EXPECT_FALSE(buffer->GetFreeCue());
    // Kept as a bare pointer for the comparison below, because the handle is about to give the
    // voice up.
    Cue* third = held[2].Get();
    held[2].Release();
    CueHandle again = buffer->GetFreeCue();
    EXPECT_EQ(again.Get(), third);
    // A playing voice without a holder is not free either.
    again->Play(1.0f, 0.0f, 0);
    again->Update(0);
    // The voice is still playing, so dropping its last handle must not make it available.
    again.Release();
    EXPECT_FALSE(buffer->GetFreeCue());
}

// Copying a handle adds to the voice's use count and moving one does not: a, b and c make 3, and d
// takes over c's share. The inner block's end drops the count to 1.
TEST_F(VoiceTest, HandleCopiesCountAndKeepTheBufferAlive) {
    auto buffer = std::make_shared<StaticBuffer>(false, 0, fixtures::MakeWave16(1, 44100, fixtures::Pattern16(100, 1)));
    std::weak_ptr<StaticBuffer> weak = buffer;
    CueHandle a = buffer->GetFreeCue();
    {
        CueHandle b = a;
        CueHandle c;
        c = b;
        EXPECT_EQ(a->GetUseCount(), 3);
        CueHandle d = std::move(c);
        EXPECT_EQ(a->GetUseCount(), 3);
    }
    EXPECT_EQ(a->GetUseCount(), 1);
    // From here the cue handle alone keeps the buffer alive, so the voice can still be played.
    // Releasing that handle must destroy the buffer.
    buffer.reset();
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(a->Play(1.0f, 0.0f, 0));
    a.Release();
    EXPECT_TRUE(weak.expired());
}

// Factors are cut down to steps of 1/256 before conversion: 0.999 * 256 = 255.7 becomes 255, which
// gives -0.034 dB, and 0.002 * 256 = 0.5 becomes 0, which gives the floor of -100 dB. Negative
// factors and NaN end at the floor too.
TEST(VolumeTable, DecibelsOfFactors) {
    InitVolumeTable();
    // clang-format off
    struct Case {
        float factor, db;
    } cases[] = {
        {0.0f, -100.0f},   {0.001f, -100.0f}, {0.002f, -100.0f}, {0.5f, -6.0206f}, {0.75f, -2.4988f},
        {1.0f / 256, -48.165f}, {255.0f / 256, -0.0340f}, {0.999f, -0.0340f},
        // Factors of 1 and more (settings above 133) sound at full level.
        {1.0f, 0.0f},      {1.5f, 0.0f},      {-1.0f, -100.0f},  {std::nanf(""), -100.0f},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_NEAR(VolumeToDecibels(c.factor), c.db, 0.001f) << c.factor;
}

TEST_F(VoiceTest, VolumeAndPanReachTheBuffer) {
    // clang-format off
    struct Case {
        float volume, pan;
        // Both in hundredths of a decibel, with the fraction cut off: 0.75 gives -2.4988 dB and so
        // -249, not -250. The sign of panDb follows the sign of pan, and its size agrees with the
        // level of the factor 1 - |pan|, so 0.5 gives 602.
        int32_t db, panDb;
    } cases[] = {
        {1.0f, 0.0f, 0, 0},       {0.5f, 0.0f, -602, 0},     {0.75f, 0.0f, -249, 0},
        {0.0f, 0.0f, -10000, 0},  {1.0f, 0.5f, 0, 602},      {1.0f, -0.5f, 0, -602},
        {1.0f, 1.0f, 0, 10000},   {1.0f, -1.0f, 0, -10000},  {2.0f, 0.0f, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto buffer =
            std::make_shared<StaticBuffer>(true, 0, fixtures::MakeWave16(1, 44100, fixtures::Pattern16(100, 1)));
        CueHandle cue = buffer->GetFreeCue();
        cue->Play(c.volume, c.pan, 0);
        cue->Update(0);
        auto* pb = static_cast<StaticBufferCue*>(cue.Get())->GetPlatformBuffer();
        EXPECT_EQ(pb->GetVolume(), c.db) << c.volume;
        EXPECT_EQ(pb->GetPan(), c.panDb) << c.pan;
    }
}

// Without a device the buffer has no voices, so index 0 is as invalid as index 5, and callers must
// be ready for an empty handle.
TEST(VoiceWithoutDevice, StaysSilentAndReportsNothing) {
    DestroySoundDevice();
    auto buffer = std::make_shared<StaticBuffer>(false, 0, fixtures::MakeWave16(1, 44100, fixtures::Pattern16(100, 1)));
    EXPECT_FALSE(buffer->GetFreeCue());
    EXPECT_FALSE(buffer->GetCue(0));
    EXPECT_FALSE(buffer->GetCue(5));
    EXPECT_FALSE(buffer->Fill());
}

TEST_F(VoiceTest, EffectsOfEveryFormatSoundTheirSamples) {
    // 8-bit stereo at 22,050 Hz: each source frame is heard twice.
    std::vector<uint8_t> pcm = {0x80, 0x80, 0xC0, 0x40, 0xFF, 0x00};
    auto buffer = std::make_shared<StaticBuffer>(false, 0, fixtures::MakeWave8(2, 22050, pcm));
    CueHandle cue = buffer->GetFreeCue();
    cue->Play(1.0f, 0.0f, 0);
    cue->Update(0);
    const auto out = device.Mix(8);
    // The output is interleaved stereo, so out[2 * frame + channel] is the sample. Unsigned 8-bit
    // audio is centred on 0x80: 0xC0 - 0x80 = 64, scaled by 256.
    EXPECT_EQ(out[4], 64 * 256);  // frame 1 at output frame 2
    EXPECT_EQ(out[5], -64 * 256);
    EXPECT_EQ(out[2], 32 * 256);    // halfway between frames 0 and 1
    EXPECT_EQ(out[10], 127 * 256);  // last frame held, no wrap to the start
    EXPECT_EQ(out[12], 0);          // past the end
}

// Without an output device the game runs silently: the record exists, the
// buffers have no voices and nothing is reported. The same holds for SDL
// without its driver and for any output that will not start.
TEST(SoundDeviceRecord, MissingOutputMeansSilence) {
    enum Way { kSdlWithoutDriver, kRefusingOutput };
    // Both ways must lead to the same silent state, so the checks after the branch are shared.
    for (Way way : {kSdlWithoutDriver, kRefusingOutput}) {
        DestroySoundDevice();
        if (way == kSdlWithoutDriver) {
            const char* old = std::getenv("SDL_AUDIODRIVER");
            // Copied before setenv, which may invalidate the text that getenv returned. Further
            // down the old pointer is only compared with null, and the value restored comes from
            // this copy.
            const std::string saved = old ? old : "";
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            EXPECT_FALSE(CreateSoundDevice(nullptr));
            // Put back at once so that later tests in this process see the environment they
            // started with; a variable that was not set is removed, not left empty.
            if (old)
                setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
            else
                unsetenv("SDL_AUDIODRIVER");
        } else {
            platform::sound::ManualOutput::Script noAudio;
            noAudio.refuseStart = true;
            EXPECT_FALSE(CreateSoundDevice(nullptr, std::make_unique<platform::sound::ManualOutput>(noAudio)));
        }
        // Creation returned false and yet the record exists, so a caller has to ask for the
        // platform device to learn whether there is output.
        EXPECT_TRUE(GetSoundDevice()) << way;
        EXPECT_FALSE(GetPlatformSoundDevice()) << way;
        EXPECT_FALSE(CreateSoundDevice(nullptr)) << way;  // one record only
        EXPECT_FALSE(CreateSoundDeviceForTest()) << way;
        auto buffer =
            std::make_shared<StaticBuffer>(false, 0, fixtures::MakeWave16(1, 44100, fixtures::Pattern16(100, 1)));
        EXPECT_FALSE(buffer->GetFreeCue()) << way;
        // Clears the record so that the next way, and any later test, can create its own.
        DestroySoundDevice();
        EXPECT_FALSE(GetSoundDevice()) << way;
    }
}
