#pragma once
#include <cstdint>
#include <memory>

namespace qor::audio {

class ISoundData;
class ISoundBuffer;

// One voice. Requests posted by callers take effect at the next Update,
// which the per-step sound update runs on the main thread.
class Cue {
public:
    virtual ~Cue() = default;
    virtual bool IsPlaying() = 0;
    virtual bool IsStopping() = 0;
    virtual bool IsStopped() = 0;
    virtual bool IsPaused() = 0;
    virtual float GetVolume() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float GetGain() = 0;
    virtual void SetGain(float gain) = 0;
    virtual float GetPan() = 0;
    virtual void SetPan(float pan) = 0;
    virtual bool Play(float volume, float pan, uint64_t fadeTicks) = 0;
    virtual bool Stop(uint64_t fadeTicks) = 0;
    virtual bool Resume() = 0;
    virtual bool Pause() = 0;
    virtual bool Update(uint64_t elapsedTicks) = 0;

    int32_t GetUseCount() const { return useCount_; }

private:
    friend class CueHandle;
    int32_t useCount_ = 0;
};

// Marks its voice as taken while it lives. It keeps the voice's buffer
// alive too, so a handle kept past unregistering stays safe to use.
class CueHandle {
public:
    CueHandle() = default;
    CueHandle(Cue* cue, std::shared_ptr<ISoundBuffer> owner);
    CueHandle(const CueHandle& other);
    CueHandle(CueHandle&& other) noexcept;
    CueHandle& operator=(const CueHandle& other);
    CueHandle& operator=(CueHandle&& other) noexcept;
    ~CueHandle() { Release(); }

    void Release();
    Cue* Get() const { return cue_; }
    Cue* operator->() const { return cue_; }
    explicit operator bool() const { return cue_ != nullptr; }

private:
    Cue* cue_ = nullptr;
    std::shared_ptr<ISoundBuffer> owner_;
};

enum { kCategorySoundEffects = 0, kCategoryMusic = 1 };

class ISoundBuffer : public std::enable_shared_from_this<ISoundBuffer> {
public:
    virtual ~ISoundBuffer() = default;
    virtual std::shared_ptr<ISoundData> GetSoundData() = 0;
    virtual bool IsLooping() = 0;
    virtual int GetCategory() = 0;
    virtual int GetCueCount() = 0;
    virtual CueHandle GetCue(int index) = 0;
    virtual CueHandle GetFreeCue() = 0;

protected:
    CueHandle MakeHandle(Cue* cue) { return cue ? CueHandle(cue, weak_from_this().lock()) : CueHandle(); }
};

}  // namespace qor::audio
