/*
 * Holds each buffer by id and, when its category exists, in that category's set too; Register and
 * Unregister change both. Initialize has to come before Register, because a buffer registered
 * while there are no categories is found by id but joins no set.
 */
#include "engine/audio/audio_engine.h"

namespace qor::audio {

bool AudioEngine::Initialize() {
    categories_.clear();
    categories_.push_back(std::make_shared<AudioCategory>());
    categories_.push_back(std::make_shared<AudioCategory>());
    built_ = true;
    return true;
}

bool AudioEngine::Register(int id, std::shared_ptr<ISoundBuffer> buffer) {
    if (!buffer || id < 0 || buffers_.count(id)) return false;
    // A negative category becomes a huge size_t, so GetCategory returns null for it as for any
    // index past the end.
    if (auto category = GetCategory(size_t(buffer->GetCategory()))) category->Add(buffer);
    buffers_[id] = std::move(buffer);
    return true;
}

void AudioEngine::Unregister(int id, const ISoundBuffer* only) {
    auto it = buffers_.find(id);
    if (it == buffers_.end() || (only && it->second.get() != only)) return;
    // Takes the buffer out before the erase invalidates the iterator; its category is still needed
    // below.
    std::shared_ptr<ISoundBuffer> buffer = std::move(it->second);
    buffers_.erase(it);
    if (auto category = GetCategory(size_t(buffer->GetCategory()))) category->Remove(buffer);
}

std::shared_ptr<AudioCategory> AudioEngine::GetCategory(size_t index) const {
    return index < categories_.size() ? categories_[index] : nullptr;
}

CueHandle AudioEngine::GetFreeCue(int id) const {
    auto it = buffers_.find(id);
    return it == buffers_.end() ? CueHandle() : it->second->GetFreeCue();
}

std::shared_ptr<ISoundBuffer> AudioEngine::GetBuffer(int id) const {
    auto it = buffers_.find(id);
    return it == buffers_.end() ? nullptr : it->second;
}

bool AudioEngine::Clear() {
    if (built_) {
        categories_.clear();
        buffers_.clear();
    }
    return true;
}

}  // namespace qor::audio
