#pragma once
#include <memory>
#include <string>

#include "app/sound_manager.h"
#include "engine/audio/cue.h"

namespace frontend_fixtures {

// An effect that only counts how often it is played: registered under an
// effect id, it tells a screen's sounds apart frame by frame.
class CountingEffect final : public qor::audio::ISoundBuffer, public qor::audio::Cue {
public:
    // Registers a fresh one under `id`; null when the manager refuses it.
    static std::shared_ptr<CountingEffect> Register(SoundManager* sound, int id) {
        auto effect = std::make_shared<CountingEffect>();
        return sound && sound->RegisterById(id, effect) ? effect : nullptr;
    }

    int plays = 0;

    std::shared_ptr<qor::audio::ISoundData> GetSoundData() override { return nullptr; }
    bool IsLooping() override { return false; }
    int GetCategory() override { return qor::audio::kCategorySoundEffects; }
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
    bool Play(float, float, uint64_t) override {
        ++plays;
        return true;
    }
    bool Stop(uint64_t) override { return true; }
    bool Resume() override { return true; }
    bool Pause() override { return true; }
    bool Update(uint64_t) override { return true; }
};

}  // namespace frontend_fixtures
