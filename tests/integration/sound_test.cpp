// The real game's sound path: effects and music from the built common.pac,
// played by number and name, heard on a manual clock that advances one
// frame's worth of output per game frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/app_game.h"
#include "app/sound_manager.h"
#include "engine/audio/sound_device.h"
#include "engine/content/content_startup.h"
#include "platform/sound/manual_output.h"
#include "tests/fixtures/content_fixtures.h"

namespace {

constexpr uint32_t kFramesPerUpdate = 44100 / 60;
constexpr int kEffectFrame = 10;
constexpr int kMusicFrame = 60;
constexpr int kLastFrame = 120;

// Loads common.pac, starts the decide effect and later the title music, and
// after every update pulls what a listener heard during that frame.
class SoundGame : public AppGame {
public:
    explicit SoundGame(platform::sound::ManualOutput* ears) : ears_(ears) {}
    void LoadContent() override {
        AppGame::LoadContent();
        loaded = qor::content::LoadArchiveAndWait(*GetContentManager(), "content/common.pac");
        sounding = qor::audio::GetPlatformSoundDevice() != nullptr && ears_->IsStarted();
    }
    void Update(qor::GameTime* time) override {
        if (frames == kEffectFrame) effect = static_cast<bool>(GetSoundManager()->PlaySE(1, 0));
        if (frames == kMusicFrame) music = static_cast<bool>(GetSoundManager()->PlayBGM("title.ogg", 0));
        AppGame::Update(time);
        const std::vector<int16_t> heard = ears_->Pull(kFramesPerUpdate);
        recording.insert(recording.end(), heard.begin(), heard.end());
        if (++frames >= kLastFrame) qor::Game::Exit();
    }
    bool loaded = false, sounding = false, effect = false, music = false;
    int frames = 0;
    std::vector<int16_t> recording;  // interleaved stereo

private:
    platform::sound::ManualOutput* ears_;
};

// Samples of the recording between two output frames.
struct Span {
    size_t loud = 0;  // beyond -1000..1000
    int peak = 0;
};

Span Listen(const std::vector<int16_t>& recording, size_t fromFrame, size_t toFrame) {
    Span s;
    for (size_t i = 2 * fromFrame; i < 2 * toFrame && i < recording.size(); ++i) {
        const int v = recording[i];
        s.loud += v > 1000 || v < -1000;
        s.peak = std::max(s.peak, std::abs(v));
    }
    return s;
}

TEST(GameSound, EffectAndMusicReachTheAudioDevice) {
    fixtures::TempDir root;
    std::filesystem::create_directories(root.Path() + "/content");
    for (const char* pac : {"static.pac", "common.pac"})
        std::filesystem::copy_file(std::string(KORVANE_BINARY_DIR) + "/content/" + pac,
                                   root.File(std::string("content/") + pac));
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::filesystem::path saved = std::filesystem::current_path();

    auto output = std::make_unique<platform::sound::ManualOutput>();
    platform::sound::ManualOutput* ears = output.get();
    auto* game = new SoundGame(ears);
    game->SetProgramFolder(root.Path());
    game->SetSoundOutput(std::move(output));
    game->Run();
    std::filesystem::current_path(saved);

    EXPECT_TRUE(game->loaded);
    ASSERT_TRUE(game->sounding) << "the game did not take the manual output";
    EXPECT_TRUE(game->effect);
    EXPECT_TRUE(game->music);
    ASSERT_EQ(game->frames, kLastFrame);
    const std::vector<int16_t> rec = std::move(game->recording);
    delete game;
    ASSERT_EQ(rec.size(), size_t(kLastFrame) * kFramesPerUpdate * 2);

    // Frames of output from the start of the run.
    const size_t effectAt = size_t(kEffectFrame) * kFramesPerUpdate;
    const size_t musicAt = size_t(kMusicFrame) * kFramesPerUpdate;
    const size_t end = size_t(kLastFrame) * kFramesPerUpdate;
    const size_t tenth = 4410;
    // Nothing sounds before the effect is asked for.
    EXPECT_EQ(Listen(rec, 0, effectAt).peak, 0);
    // The effect starts in the frame it is asked for and is about a quarter
    // of a second long; then silence until the music.
    EXPECT_GT(Listen(rec, effectAt, effectAt + tenth / 10).loud, 0u) << "the effect did not start at once";
    EXPECT_GT(Listen(rec, effectAt, effectAt + tenth).loud, 1000u);
    EXPECT_EQ(Listen(rec, effectAt + 4 * tenth, musicAt).peak, 0) << "the effect did not end";
    // The music plays from its frame to the end of the run.
    EXPECT_GT(Listen(rec, musicAt, musicAt + tenth).loud, 0u) << "the music did not start at once";
    for (size_t at = musicAt + tenth; at + tenth <= end; at += tenth)
        EXPECT_GT(Listen(rec, at, at + tenth).loud, 1000u) << "no music at frame " << at;
}

}  // namespace
