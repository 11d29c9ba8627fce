/*
 * Declares a music stream that is both a sound buffer and a thread, and the single voice that
 * stands for it. The voice keeps no play state; its calls go to the stream, which records them
 * under lock_. Updates from the caller's side reach UpdateCue through the voice, while Run refills
 * the ring on the other thread.
 */
#pragma once
#include <atomic>
#include <memory>

#include "engine/audio/cue.h"
#include "engine/audio/static_buffer.h"
#include "engine/system/scoped_lock.h"
#include "engine/system/thread.h"
#include "platform/sound/sound_device.h"
#include "platform/system/sync.h"

namespace qor::audio {

class StreamBuffer;

// The one voice of a music stream; everything goes to the stream.
class StreamBufferCue : public Cue {
public:
    explicit StreamBufferCue(StreamBuffer* owner) : owner_(owner) {}
    ~StreamBufferCue() override;

    bool IsPlaying() override;
    bool IsStopping() override;
    bool IsStopped() override { return !IsPlaying(); }
    bool IsPaused() override;
    float GetVolume() override;
    void SetVolume(float v) override;
    float GetGain() override;
    void SetGain(float g) override;
    float GetPan() override;
    void SetPan(float p) override;
    bool Play(float volume, float pan, uint64_t fadeTicks) override;
    bool Stop(uint64_t fadeTicks) override;
    bool Resume() override;
    bool Pause() override;
    bool Update(uint64_t elapsedTicks) override;

private:
    // Not owned: the stream owns its voice and outlives it.
    StreamBuffer* owner_;
};

// Music streamed through a two-second ring of four quarters, each refilled
// on the stream's own thread once the mixer has played it.
class StreamBuffer : public ISoundBuffer, public qor::system::Thread {
public:
    StreamBuffer(bool loop, int category, std::shared_ptr<ISoundData> data);
    ~StreamBuffer() override;

    std::shared_ptr<ISoundData> GetSoundData() override { return data_; }
    bool IsLooping() override { return loop_; }
    int GetCategory() override { return category_; }
    int GetCueCount() override { return 1; }
    CueHandle GetCue(int index) override;
    CueHandle GetFreeCue() override;

    void RequestPlay(float volume, float pan, uint64_t fadeTicks);
    void RequestStop(uint64_t fadeTicks);
    void RequestPause(int request);
    bool UpdateCue(uint64_t elapsedTicks);
    // False when there is no buffer, or when locking the quarter or reading the play position
    // fails. Still true when this refill ends the piece.
    bool Refill();
    bool StopAndRewind();

    // Both sizes stay 0 when no platform buffer was made.
    uint32_t GetBufferSize() const { return stream_.bufferSize; }
    uint32_t GetQuarterSize() const { return stream_.quarterSize; }
    platform::sound::Buffer* GetPlatformBuffer() const { return buffer_.get(); }
    // Refills done so far, so tests can wait for the thread.
    uint32_t GetRefillCount() const { return refills_.load(); }

private:
    friend class StreamBufferCue;

    void Run() override;

    struct StreamRecord {
        // Set by the ring's marks and by the destructor, so a wake-up may mean quit.
        platform::system::Event notify{false};
        uint32_t bufferSize = 0;
        uint32_t quarterSize = 0;
        uint32_t lastPlayPosition = 0;
        // Heard since the last rewind, silence after the end included.
        uint32_t playedBytes = 0;
        // Where the next refill goes; moves by whole quarters.
        uint32_t writePosition = 0;
        bool ended = false;
    };

    // Guards ctl_, the levels and the ring's positions.
    qor::system::CriticalSection lock_;
    std::shared_ptr<ISoundData> data_;
    bool loop_;
    int32_t category_;
    std::shared_ptr<platform::sound::Buffer> buffer_;
    CueControl ctl_;
    float pan_ = 0.0f;
    float volume_ = 1.0f;
    float gain_ = 1.0f;
    std::unique_ptr<StreamBufferCue> cue_;
    StreamRecord stream_;
    // Atomic because Run tests it outside lock_.
    std::atomic<bool> quit_{false};
    std::atomic<uint32_t> refills_{0};
};

}  // namespace qor::audio
