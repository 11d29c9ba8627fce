#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/audio/cue.h"
#include "engine/system/time_span.h"

class AppGame;

namespace qor {
class GameTask;
}

// Plays sounds by number (effects) or file name (music) and runs the
// per-step sound update. Reaches the audio engine it was given; without one
// every call does nothing.
class SoundManager {
public:
    static constexpr int kFirstNamedId = 64;
    static constexpr int kNameCapacity = 32;

    SoundManager(AppGame* game, qor::audio::AudioEngine* engine);
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    void Reset();
    // -1 for a null name or once all named ids are given out.
    int GetSoundId(const char* name);
    bool RegisterById(int id, std::shared_ptr<qor::audio::ISoundBuffer> buffer);
    bool RegisterByName(const char* name, std::shared_ptr<qor::audio::ISoundBuffer> buffer);
    void UnregisterById(int id, const qor::audio::ISoundBuffer* only = nullptr);
    void UnregisterByName(const char* name, const qor::audio::ISoundBuffer* only = nullptr);
    qor::audio::CueHandle GetCueById(int id);
    qor::audio::CueHandle GetCueByName(const char* name);
    qor::audio::CueHandle PlaySE(int id, uint64_t fadeTicks);
    qor::audio::CueHandle PlayBGM(const char* name, uint64_t fadeTicks);

    // Once per update step: category volumes from the settings' SE and BGM
    // volumes, then every voice updated through its category and once more
    // through the registry.
    void SoundUpdate(int seVolume, int bgmVolume, qor::TimeSpan elapsedRealTime);

    AppGame* GetGame() const { return game_; }
    qor::audio::AudioEngine* GetAudioEngine() const { return engine_; }
    // The manager made for a game, for callers that know only their task.
    static SoundManager* ForGame(const AppGame* game);

private:
    AppGame* game_;
    qor::audio::AudioEngine* engine_;
    int32_t firstNamedId_ = kFirstNamedId;
    int32_t nameCapacity_ = kNameCapacity;
    int32_t namedCount_ = 0;
    std::map<std::string, int> idsByName_;
    std::map<int, std::string> namesById_;
};

// Plays an effect through the task's application and lets the handle go.
void PlaySEForTask(int id, qor::GameTask* task);
