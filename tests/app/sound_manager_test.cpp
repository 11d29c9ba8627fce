/*
 * Drives the game's sound layer on a device that mixes only when a test asks for it. The content
 * readers turn file bytes into buffers and register them under an id taken from the name: effects
 * by their number, music from 64 upwards. PlaySE and PlayBGM then hand out a CueHandle that holds
 * a voice, and SoundUpdate carries start, stop and volume requests to the platform buffers. A
 * sound can be played only while the object returned by its reader is alive.
 */
#include <gtest/gtest.h>

#include "app/app_game.h"
#include "app/sound_content.h"
#include "app/sound_manager.h"
#include "engine/audio/sound_device.h"
#include "engine/audio/static_buffer.h"
#include "engine/audio/stream_buffer.h"
#include "engine/game_task.h"
#include "tests/fixtures/sound_fixtures.h"
#include "tools/sound/ogg_writer.h"
#include "tools/sound/wav_writer.h"

using namespace qor::audio;

namespace {

// A tick is 100 ns, so 1/60 s is 166666.67 ticks, cut to whole ones. The lost fraction matters
// when many steps are added up, as in the four-second stop.
constexpr qor::TimeSpan kStep(166'666);  // one frame of real time

// Member order matters: the device is constructed before the engine and the engine before the
// manager that points to it, and destruction runs the other way round. The readers keep the
// manager's address and so come last.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() : manager(nullptr, &engine) {
        engine.Initialize();
        manager.Reset();
    }
    // Mono at 44.1 kHz, so the argument is also the length: 4410 frames last 0.1 s.
    std::shared_ptr<qor::BinData> Wav(uint32_t frames) {
        return fixtures::ToBinData(tools::sound::WriteWav16(1, 44100, fixtures::Pattern16(frames, 1)));
    }
    // The cast is unchecked and holds only for cues of a StaticBuffer, as effects have; music cues
    // must not be passed in.
    platform::sound::Buffer* Platform(const CueHandle& cue) {
        return static_cast<StaticBufferCue*>(cue.Get())->GetPlatformBuffer();
    }

    fixtures::ManualSoundDevice device;
    AudioEngine engine;
    SoundManager manager;
    ContentReaderSEData seReader{&manager};
    ContentReaderBGMData bgmReader{&manager};
};

}  // namespace

// Ids are given in order of first request and repeated for a known name. The 32 places cover 64 to
// 95; a further name, like a null one, gets -1.
TEST_F(SoundManagerTest, MusicNamesGetIdsFrom64UpTo32Names) {
    EXPECT_EQ(manager.GetSoundId("title.ogg"), 64);
    EXPECT_EQ(manager.GetSoundId("stage1_.ogg"), 65);
    EXPECT_EQ(manager.GetSoundId("title.ogg"), 64);
    EXPECT_EQ(manager.GetSoundId(nullptr), -1);
    for (int i = 2; i < 32; ++i) EXPECT_EQ(manager.GetSoundId(("m" + std::to_string(i)).c_str()), 64 + i);
    EXPECT_EQ(manager.GetSoundId("one too many"), -1);
    // A name without an id registers nothing.
    auto buffer = std::make_shared<StaticBuffer>(false, 1, fixtures::MakeWave16(1, 44100, fixtures::Pattern16(10, 1)));
    EXPECT_FALSE(manager.RegisterByName("one too many", buffer));
    EXPECT_TRUE(engine.GetBuffers().empty());
    // Reset forgets the names, so the one just refused now takes the first id.
    manager.Reset();
    EXPECT_EQ(manager.GetSoundId("one too many"), 64);
}

// An effect has five voices. One is kept busy by the handle and the other four by sounds still
// playing after their handles are gone, so the sixth request comes back empty.
TEST_F(SoundManagerTest, PlaySEOfALoadedEffect) {
    auto se = seReader.ReadEffect("se001.wav", Wav(4410));
    ASSERT_EQ(se->GetNumber(), 1);
    ASSERT_TRUE(se->GetRegistered());
    CueHandle cue = manager.PlaySE(1, 0);
    ASSERT_TRUE(cue);
    EXPECT_TRUE(cue->IsStopped());  // requests take effect at the next update
    manager.SoundUpdate(50, 50, kStep);
    EXPECT_TRUE(cue->IsPlaying());
    EXPECT_TRUE(Platform(cue)->GetStatus() & platform::sound::kStatusPlaying);
    // The held voice is not handed out again; the other four are.
    for (int i = 0; i < 4; ++i) {
        CueHandle other = manager.PlaySE(1, 0);
        ASSERT_TRUE(other) << i;
        EXPECT_NE(other.Get(), cue.Get());
        manager.SoundUpdate(50, 50, kStep);
    }
    EXPECT_FALSE(manager.PlaySE(1, 0));
    EXPECT_FALSE(manager.PlaySE(7, 0));  // never loaded
    // Fire and forget through a task.
    cue.Release();
    // 5000 frames are more than the 4410 of the effect, so the sounds run to their end. The update
    // after it lets the manager notice this, and a voice can be had again.
    device.Mix(5000);
    manager.SoundUpdate(50, 50, kStep);
    EXPECT_TRUE(manager.GetCueById(1));
}

TEST_F(SoundManagerTest, CategoryVolumesComeFromTheSettings) {
    struct Case {
        int seVolume;
        // The setting is scaled by 0.75 first: 100 gives 0.75 or -2.49 dB, and 50 gives 0.375 or
        // -8.51 dB. At 140 the factor is 1.05, which the platform volume limits to 0 dB although
        // the category keeps the unlimited value. Zero maps to the floor of -10000.
        int32_t hundredthsDb;
    } cases[] = {{100, -249}, {50, -851}, {0, -10000}, {140, 0}, {1000, 0}};
    auto se = seReader.ReadEffect("se000_.wav", Wav(100));
    for (const Case& c : cases) {
        CueHandle cue = manager.PlaySE(0, 0);
        ASSERT_TRUE(cue);
        manager.SoundUpdate(c.seVolume, 0, kStep);
        EXPECT_EQ(Platform(cue)->GetVolume(), c.hundredthsDb) << c.seVolume;
        EXPECT_FLOAT_EQ(engine.GetCategory(0)->GetVolume(), c.seVolume / 100.0f * 0.75f);
        // Stopping and updating ends this case's sound before the next case asks for a voice.
        cue->Stop(0);
        manager.SoundUpdate(c.seVolume, 0, kStep);
    }
}

// Every voice is updated twice a step, so a fade of 4 s runs out after 2 s
// of steps.
TEST_F(SoundManagerTest, StopOfFourSecondsEndsAfterTwoSecondsOfSteps) {
    auto se = seReader.ReadEffect("se003_.wav", Wav(4410));
    CueHandle cue = manager.PlaySE(3, 0);
    manager.SoundUpdate(100, 100, kStep);
    // 40,000,000 ticks are 4 s. Each step counts twice, so 120 steps reach 39,999,840 ticks and
    // the 121st passes the end.
    cue->Stop(40'000'000);
    int steps = 0;
    // The limit of 1000 steps keeps a fade that never ends from hanging the test.
    while (cue->IsPlaying() && steps < 1000) {
        manager.SoundUpdate(100, 100, kStep);
        ++steps;
    }
    EXPECT_EQ(steps, 121);  // 120 steps of 1/60 s fall just short of 2 s in whole ticks
    EXPECT_FALSE(Platform(cue)->GetStatus() & platform::sound::kStatusPlaying);
}

TEST_F(SoundManagerTest, UnloadingAnEffectUnregistersIt) {
    // The folder does not affect the number. The underscore before the extension marks a looping
    // sound, whereas se001.wav above plays to its end.
    auto se = seReader.ReadEffect("folder/se012_.wav", Wav(100));
    ASSERT_EQ(se->GetNumber(), 12);
    EXPECT_TRUE(engine.GetBuffer(12)->IsLooping());
    EXPECT_EQ(engine.GetCategory(0)->GetBuffers().size(), 1u);
    // Destroying the effect removes its buffer from the engine and also from the category's list,
    // so neither keeps a sound that has been unloaded.
    se.reset();
    EXPECT_FALSE(manager.PlaySE(12, 0));
    EXPECT_TRUE(engine.GetCategory(0)->GetBuffers().empty());
}

TEST_F(SoundManagerTest, AnOccupiedIdIsRefusedAndKeepsItsOwner) {
    auto first = seReader.ReadEffect("se005.wav", Wav(100));
    // A plain pointer, used only to compare identity, so it adds no owner to the buffer.
    const ISoundBuffer* owner = engine.GetBuffer(5).get();
    // Different file names can give the same number: both of these are 5. The first one loaded
    // keeps the id, and the second is returned as an object that is not registered.
    auto second = seReader.ReadEffect("se005_.wav", Wav(200));
    EXPECT_FALSE(second->GetRegistered());
    EXPECT_EQ(engine.GetBuffer(5).get(), owner);
    EXPECT_EQ(engine.GetCategory(0)->GetBuffers().size(), 1u);
    second.reset();  // must not take the first one's sound away
    EXPECT_TRUE(manager.PlaySE(5, 0));
    // The engine itself also refuses a negative id and a null buffer.
    EXPECT_FALSE(engine.Register(-1, std::make_shared<StaticBuffer>(false, 0, nullptr)));
    EXPECT_FALSE(engine.Register(6, nullptr));
}

// Entries the game cannot play register nothing, as before, and the reader
// says why: the name, the RIFF structure with the offset, or a format the
// mixer does not take.
TEST_F(SoundManagerTest, EntriesThatAreNotSoundsRegisterNothingAndSayWhy) {
    // The 600 data bytes are a whole number of frames in every format used below, for example 100
    // frames of 24-bit stereo, so only the format can be the reason for a refusal.
    auto wav = [](uint16_t tag, uint16_t channels, uint16_t bits) {
        return fixtures::ToBinData(fixtures::RiffFile(
            {{"fmt ", fixtures::FmtChunkData(tag, channels, 44100, bits)}, {"data", std::vector<uint8_t>(600)}}));
    };
    // A name without a usable number gives -1. When the name is good but the data is not, the
    // number is still reported. An empty reason means that no refusal is expected, as with null
    // data.
    struct Case {
        const char* name;
        std::shared_ptr<qor::BinData> bytes;
        int number;
        const char* reason;
    } cases[] = {
        {"se12.wav", Wav(100), -1, "wav: the name gives no effect number"},
        {"sound.wav", Wav(100), -1, "wav: the name gives no effect number"},
        {"se020.wav", fixtures::ToBinData({'R', 'I', 'F', 'F'}), 20, "wav: no \"RIFF\" tag (offset 0)"},
        {"se021.wav", nullptr, 21, ""},
        {"se022.wav", wav(1, 2, 24), 22, "wav: 24-bit samples"},
        {"se023.wav", wav(1, 2, 32), 23, "wav: 32-bit samples"},
        {"se024.wav", wav(0xFFFE, 2, 16), 24, "wav: format tag 0xFFFE (extensible): only PCM (1) is read (offset 20)"},
        {"se025.wav", wav(1, 6, 16), 25, "wav: 6 channels: the game plays mono or stereo"},
        {"se026.wav", fixtures::ToBinData(fixtures::RiffFile({{"data", std::vector<uint8_t>(8)}})), 26,
         "wav: the \"data\" chunk comes before any \"fmt \" chunk (offset 12)"},
    };
    for (const Case& c : cases) {
        auto se = seReader.ReadEffect(c.name, c.bytes);
        ASSERT_TRUE(se) << c.name;
        EXPECT_EQ(se->GetNumber(), c.number) << c.name;
        EXPECT_FALSE(se->GetRegistered()) << c.name;
        const std::string why = seReader.TakeRefusal();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. An empty prefix matches anything, which is why the next line compares emptiness
        // as well.
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << c.name << ": " << why;
        EXPECT_EQ(why.empty(), std::string(c.reason).empty()) << c.name;
    }
    // Valid WAV bytes under a music name: the content has to be Vorbis, whatever the extension
    // says.
    auto bgm = bgmReader.ReadMusic("broken_.ogg", Wav(100));
    EXPECT_EQ(bgm->GetName(), "broken_.ogg");
    EXPECT_FALSE(bgm->GetRegistered());
    EXPECT_EQ(bgmReader.TakeRefusal(), "ogg: not Vorbis data");
    auto surround = bgmReader.ReadMusic(
        "surround.ogg", fixtures::ToBinData(tools::sound::WriteOgg(3, 44100, std::vector<int16_t>(3 * 4410, 500))));
    EXPECT_FALSE(surround->GetRegistered());
    EXPECT_EQ(bgmReader.TakeRefusal(), "ogg: 3 channels: the game plays mono or stereo");
    EXPECT_TRUE(engine.GetBuffers().empty());
    EXPECT_FALSE(manager.PlayBGM("broken_.ogg", 0));
    // A sound that plays says nothing.
    auto good = seReader.ReadEffect("se030.wav", Wav(100));
    EXPECT_TRUE(good->GetRegistered());
    // A successful read leaves no reason, not even one from the refused entries before it.
    EXPECT_EQ(seReader.TakeRefusal(), "");
}

// Music is streamed and has a single voice, so a second request fails while the first handle is
// held. As the first name asked for it gets id 64, and it belongs to category 1, which follows the
// second volume argument.
TEST_F(SoundManagerTest, PlayBGMStreamsLoadedMusic) {
    std::vector<int16_t> pcm(44100 * 2, 1000);
    auto bgm = bgmReader.ReadMusic("title_.ogg", fixtures::ToBinData(tools::sound::WriteOgg(2, 44100, pcm)));
    ASSERT_TRUE(bgm->GetRegistered());
    EXPECT_EQ(engine.GetBuffer(64)->GetCategory(), 1);
    EXPECT_TRUE(engine.GetBuffer(64)->IsLooping());
    CueHandle cue = manager.PlayBGM("title_.ogg", 0);
    ASSERT_TRUE(cue);
    EXPECT_FALSE(manager.PlayBGM("title_.ogg", 0));  // its one voice is held
    manager.SoundUpdate(0, 100, kStep);
    EXPECT_TRUE(cue->IsPlaying());
    manager.SoundUpdate(0, 100, kStep);
    // The volume is read through the stream buffer, since the Platform helper fits effect cues
    // only.
    auto* stream = static_cast<StreamBuffer*>(engine.GetBuffer(64).get());
    EXPECT_EQ(stream->GetPlatformBuffer()->GetVolume(), -249);
    cue->Stop(0);
    manager.SoundUpdate(0, 100, kStep);
    EXPECT_TRUE(cue->IsStopped());
    cue.Release();
    // Unloading the music removes its registration, so the name no longer plays even though its
    // voice is free.
    bgm.reset();
    EXPECT_FALSE(manager.PlayBGM("title_.ogg", 0));
}

// A player who turned a category down never hears a start at full level:
// the first frame mixed after the step that starts a sound already has the
// category's volume, and the fade's factor when one runs.
TEST_F(SoundManagerTest, FirstFramesOfASoundHaveTheCategoryVolume) {
    constexpr int16_t kLevel = 16384;
    struct Case {
        const char* what;
        bool music;
        int volume;
        uint64_t fadeTicks;
        double gain;  // of the first frames, from the decibel law
    } cases[] = {
        {"music at 50", true, 50, 0, 0.3753},    // 0.375: -8.51 dB
        {"music at 100", true, 100, 0, 0.7508},  // 0.75: -2.49 dB
        {"music at 0", true, 0, 0, 0.0},
        // Two updates of 1/60 s into a fade of 1 s: 0.375 x 1/30, -38.6 dB.
        {"music fading in over 1 s", true, 50, 10'000'000, 0.01172},
        {"effect at 50", false, 50, 0, 0.3753},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case has its own engine and manager, so no id, voice or volume carries over; only
        // the device is shared.
        AudioEngine localEngine;
        localEngine.Initialize();
        SoundManager local(nullptr, &localEngine);
        // At a constant level each output sample should equal the level times the gain, so the
        // comparison does not depend on the position in the sound.
        std::vector<int16_t> pcm(44100 * 2, kLevel);  // one second of stereo at a constant level
        auto data = fixtures::MakeWave16(2, 44100, pcm);
        CueHandle cue;
        if (c.music) {
            ASSERT_TRUE(local.RegisterByName("title_.ogg", std::make_shared<StreamBuffer>(true, 1, data)));
            cue = local.PlayBGM("title_.ogg", c.fadeTicks);
        } else {
            ASSERT_TRUE(local.RegisterById(7, std::make_shared<StaticBuffer>(false, 0, data)));
            cue = local.PlaySE(7, c.fadeTicks);
        }
        ASSERT_TRUE(cue);
        // There is a single update between the start and the mixing, so the volume has to be in
        // place by then. It advances the fade twice, which gives the 1/30 in the table.
        local.SoundUpdate(c.volume, c.volume, kStep);
        const auto out = device.Mix(256);
        // Checks all the samples, not just an average, so even a short burst at full level would
        // fail. The tolerance is about 34 units at a level of 16384.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], kLevel * c.gain, kLevel * 0.002 + 1) << "sample " << i;
        // Ends the sound on the shared device, so that the next case mixes only its own.
        cue->Stop(0);
        local.SoundUpdate(c.volume, c.volume, kStep);
    }
}

// The helper receives only a task and reaches the manager through that task's game. The second
// engine proves the route: the sound must appear there and not in the fixture's engine.
TEST_F(SoundManagerTest, PlaySEForTaskFindsTheGamesManager) {
    AppGame app;
    AppGame* game = &app;
    AudioEngine otherEngine;
    otherEngine.Initialize();
    SoundManager gameManager(game, &otherEngine);
    ContentReaderSEData reader(&gameManager);
    auto se = reader.Read("se002.wav", Wav(100));
    qor::RootTask task(game);
    PlaySEForTask(2, &task);
    CueHandle voice = otherEngine.GetBuffer(2)->GetCue(0);
    EXPECT_EQ(voice->GetUseCount(), 1);  // handle dropped at once
    gameManager.SoundUpdate(50, 50, kStep);
    EXPECT_TRUE(voice->IsPlaying());
    // A null task leads to no game, and the call must return without playing anything.
    PlaySEForTask(2, nullptr);
}

// A manager without an engine can still be called: requests come back empty or false, and
// unregistering and updating do nothing.
TEST(SoundManagerWithoutEngine, DoesNothing) {
    SoundManager manager(nullptr, nullptr);
    EXPECT_FALSE(manager.PlaySE(0, 0));
    EXPECT_FALSE(manager.PlayBGM("title.ogg", 0));
    EXPECT_FALSE(manager.RegisterById(0, nullptr));
    manager.UnregisterById(0);
    manager.SoundUpdate(50, 50, kStep);
}
