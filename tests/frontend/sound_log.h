#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/sound_manager.h"
#include "engine/audio/cue.h"

namespace frontend_fixtures {

// A sound that only writes down what it is asked to do: registered under
// an effect number or a music file name in place of the loaded sound, it
// counts its plays and, given a log, adds one line per request to it
// ("se 21 play", "stage01.ogg stop over 40000000" with the fade in ticks),
// so a test reads what a screen or a stage asked of the sound manager.
class RecordingSound final : public qor::audio::ISoundBuffer, public qor::audio::Cue {
public:
    using Log = std::vector<std::string>;

    // A fresh one under effect `id`; null when the manager refuses it.
    static std::shared_ptr<RecordingSound> Register(SoundManager* sound, int id, std::shared_ptr<Log> log = nullptr) {
        auto effect = std::make_shared<RecordingSound>("se " + std::to_string(id), qor::audio::kCategorySoundEffects,
                                                       std::move(log));
        return sound && sound->RegisterById(id, effect) ? effect : nullptr;
    }
    // A fresh one under the music file `name`; null when it is refused.
    static std::shared_ptr<RecordingSound> RegisterMusic(SoundManager* sound, const char* name,
                                                         std::shared_ptr<Log> log = nullptr) {
        auto music = std::make_shared<RecordingSound>(name, qor::audio::kCategoryMusic, std::move(log));
        return sound && sound->RegisterByName(name, music) ? music : nullptr;
    }

    RecordingSound(std::string name, int category, std::shared_ptr<Log> log)
        : name_(std::move(name)), category_(category), log_(std::move(log)) {}

    int plays = 0;

    std::shared_ptr<qor::audio::ISoundData> GetSoundData() override { return nullptr; }
    bool IsLooping() override { return false; }
    int GetCategory() override { return category_; }
    int GetCueCount() override { return 1; }
    qor::audio::CueHandle GetCue(int) override { return MakeHandle(this); }
    qor::audio::CueHandle GetFreeCue() override { return MakeHandle(this); }

    bool IsPlaying() override { return false; }
    bool IsStopping() override { return false; }
    bool IsStopped() override { return true; }
    bool IsPaused() override { return false; }
    float GetVolume() override { return 1.0f; }
    void SetVolume(float) override {}
    float GetGain() override { return 1.0f; }
    void SetGain(float) override {}
    float GetPan() override { return 0.0f; }
    void SetPan(float) override {}
    bool Play(float, float, uint64_t fadeTicks) override {
        ++plays;
        Write("play", fadeTicks);
        return true;
    }
    bool Stop(uint64_t fadeTicks) override {
        Write("stop", fadeTicks);
        return true;
    }
    bool Resume() override { return true; }
    bool Pause() override { return true; }
    bool Update(uint64_t) override { return true; }

private:
    void Write(const char* request, uint64_t fadeTicks) {
        if (log_) log_->push_back(name_ + " " + request + (fadeTicks ? " over " + std::to_string(fadeTicks) : ""));
    }

    std::string name_;
    int category_;
    std::shared_ptr<Log> log_;
};

// The effects counted by their plays alone.
using CountingEffect = RecordingSound;

}  // namespace frontend_fixtures
