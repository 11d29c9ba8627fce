#pragma once
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/audio/cue.h"

namespace qor::audio {

// The buffers of one kind of sound and the volume the player set for them.
class AudioCategory {
public:
    float GetVolume() const { return volume_; }
    void SetVolume(float v) { volume_ = v; }
    const std::set<std::shared_ptr<ISoundBuffer>>& GetBuffers() const { return buffers_; }
    void Add(const std::shared_ptr<ISoundBuffer>& b) { buffers_.insert(b); }
    void Remove(const std::shared_ptr<ISoundBuffer>& b) { buffers_.erase(b); }

private:
    float volume_ = 1.0f;
    std::set<std::shared_ptr<ISoundBuffer>> buffers_;
};

// Registry of every loaded sound buffer by id, grouped by category.
class AudioEngine {
public:
    AudioEngine() = default;
    ~AudioEngine() { Clear(); }
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    bool Initialize();
    // Refuses an empty buffer, a negative id and an id already in use: a
    // replaced buffer would stay in its category and be updated for good.
    bool Register(int id, std::shared_ptr<ISoundBuffer> buffer);
    // With `only`, removes the entry only when it holds that buffer, so an
    // owner whose registration was refused cannot drop another's sound.
    void Unregister(int id, const ISoundBuffer* only = nullptr);
    std::shared_ptr<AudioCategory> GetCategory(size_t index) const;
    size_t GetCategoryCount() const { return categories_.size(); }
    CueHandle GetFreeCue(int id) const;
    std::shared_ptr<ISoundBuffer> GetBuffer(int id) const;
    const std::map<int, std::shared_ptr<ISoundBuffer>>& GetBuffers() const { return buffers_; }
    bool Clear();

private:
    bool built_ = false;
    std::vector<std::shared_ptr<AudioCategory>> categories_;
    std::map<int, std::shared_ptr<ISoundBuffer>> buffers_;
};

}  // namespace qor::audio
