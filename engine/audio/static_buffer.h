#pragma once
#include <array>
#include <memory>

#include "engine/audio/cue.h"
#include "platform/sound/sound_device.h"

namespace qor::audio {

class StaticBuffer;

enum CueState : int32_t { kCueStopped = 0, kCueFadingOut = 1, kCueFadingIn = 2, kCuePlaying = 3 };
enum { kRequestNone = 0, kRequestStop = 1, kRequestPlay = 2 };
enum { kPauseRequestNone = 0, kPauseRequestPause = 1, kPauseRequestResume = 2 };

// The play state of one voice and the requests posted to it, shared by
// effects and music.
struct CueControl {
    int32_t state = kCueStopped;
    bool paused = false;
    int32_t request = kRequestNone;
    int32_t pauseRequest = kPauseRequestNone;
    uint64_t fadeLength = 0;
    uint64_t fadeRemaining = 0;
};

// The first half of a voice's update: a voice that stopped sounding by
// itself is stopped, then the posted requests are taken. True when a play
// (or a stop that changes something) was asked for.
bool TakeCueRequests(CueControl* ctl, bool sounding, bool looping);

// Fade progress shared by effect voices and music streams. Returns the fade
// factor and ends a fade whose time is over.
float AdvanceFade(int32_t* state, uint64_t* length, uint64_t* remaining, uint64_t elapsed);
// Applies the volume and pan law of the voices to a platform buffer.
void ApplyVolumeAndPan(platform::sound::Buffer* buffer, float factor, float pan);

// One of the five voices of an effect.
class StaticBufferCue : public Cue {
public:
    StaticBufferCue(StaticBuffer* owner, std::shared_ptr<platform::sound::Buffer> buffer);
    ~StaticBufferCue() override;

    bool IsPlaying() override { return ctl_.state != kCueStopped; }
    bool IsStopping() override { return ctl_.state == kCueFadingOut; }
    bool IsStopped() override { return !IsPlaying(); }
    bool IsPaused() override { return ctl_.paused; }
    float GetVolume() override { return volume_; }
    void SetVolume(float v) override { volume_ = v; }
    float GetGain() override { return gain_; }
    void SetGain(float g) override { gain_ = g; }
    float GetPan() override { return pan_; }
    void SetPan(float p) override { pan_ = p; }
    bool Play(float volume, float pan, uint64_t fadeTicks) override;
    bool Stop(uint64_t fadeTicks) override;
    bool Resume() override {
        ctl_.pauseRequest = kPauseRequestResume;
        return true;
    }
    bool Pause() override {
        ctl_.pauseRequest = kPauseRequestPause;
        return true;
    }
    bool Update(uint64_t elapsedTicks) override;

    platform::sound::Buffer* GetPlatformBuffer() const { return buffer_.get(); }

private:
    StaticBuffer* owner_;
    std::shared_ptr<platform::sound::Buffer> buffer_;
    bool started_ = false;
    CueControl ctl_;
    float pan_ = 0.0f;
    float volume_ = 1.0f;
    float gain_ = 1.0f;
};

// The whole PCM of one effect with five voices over it.
class StaticBuffer : public ISoundBuffer {
public:
    static constexpr int kCueSlots = 5;

    StaticBuffer(bool loop, int category, std::shared_ptr<ISoundData> data);
    ~StaticBuffer() override;

    std::shared_ptr<ISoundData> GetSoundData() override { return data_; }
    bool IsLooping() override { return loop_; }
    int GetCategory() override { return category_; }
    int GetCueCount() override { return kCueSlots; }
    CueHandle GetCue(int index) override;
    CueHandle GetFreeCue() override;

    bool Fill();
    platform::sound::Buffer* GetPlatformBuffer() const { return buffer_.get(); }

private:
    std::shared_ptr<ISoundData> data_;
    bool loop_;
    int32_t category_;
    std::shared_ptr<platform::sound::Buffer> buffer_;
    uint32_t bufferSize_ = 0;
    std::array<std::shared_ptr<StaticBufferCue>, kCueSlots> cues_;
};

// Our buffers are never lost; kept so playing follows the same steps.
bool RestoreBuffer(StaticBuffer* buffer, bool* restored);

}  // namespace qor::audio
