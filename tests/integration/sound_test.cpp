// The real game's sound path: effects and music from the built common.pac,
// played by number and name, mixed into SDL's disk audio driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/app_game.h"
#include "app/sound_manager.h"
#include "engine/content/content_startup.h"
#include "tests/fixtures/content_fixtures.h"
#include "tools/file_bytes.h"

namespace {

// Loads common.pac, starts the decide effect at once and the title music
// from the first frame on, then runs about a second.
class SoundGame : public AppGame {
public:
    void LoadContent() override {
        AppGame::LoadContent();
        loaded = qor::content::LoadArchiveAndWait(*GetContentManager(), "content/common.pac");
    }
    void Update(qor::GameTime* time) override {
        if (frames == 0) {
            effect = static_cast<bool>(GetSoundManager()->PlaySE(1, 0));
            music = static_cast<bool>(GetSoundManager()->PlayBGM("title.ogg", 0));
        }
        AppGame::Update(time);
        if (++frames >= 60) qor::Game::Exit();
    }
    bool loaded = false, effect = false, music = false;
    int frames = 0;
};

TEST(GameSound, EffectAndMusicReachTheAudioDevice) {
    fixtures::TempDir root;
    std::filesystem::create_directories(root.Path() + "/content");
    for (const char* pac : {"static.pac", "common.pac"})
        std::filesystem::copy_file(std::string(KORVANE_BINARY_DIR) + "/content/" + pac,
                                   root.File(std::string("content/") + pac));
    const std::string recording = root.File("out.raw");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    const std::filesystem::path saved = std::filesystem::current_path();

    auto* game = new SoundGame;
    game->SetProgramFolder(root.Path());
    game->Run();
    const bool loaded = game->loaded, effect = game->effect, music = game->music;
    delete game;
    std::filesystem::current_path(saved);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    EXPECT_TRUE(loaded);
    EXPECT_TRUE(effect);
    EXPECT_TRUE(music);
    std::vector<uint8_t> bytes;
    tools::ReadFileBytes(recording, &bytes);  // a missing recording stays empty
    if (bytes.empty()) GTEST_SKIP() << "this SDL recorded nothing (no disk audio driver)";
    // The effect is about half a second long; the music goes on after it.
    auto loudSamples = [&](size_t from, size_t to) {
        size_t loud = 0;
        for (size_t i = from & ~size_t(1); i + 1 < to; i += 2) {
            const int16_t s = static_cast<int16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
            if (s > 1000 || s < -1000) ++loud;
        }
        return loud;
    };
    EXPECT_GT(loudSamples(0, bytes.size() / 2), 1000u) << "of " << bytes.size() / 2 << " samples";
    const size_t afterEffect = 44100 * 4 * 7 / 10;  // 0.7 s of 16-bit stereo
    if (bytes.size() > afterEffect + 44100) {
        EXPECT_GT(loudSamples(afterEffect, bytes.size()), 1000u) << "no music after the effect";
    }
}

}  // namespace
