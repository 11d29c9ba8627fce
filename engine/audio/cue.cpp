/*
 * Counts the handles on each voice, so that a voice can be told to be taken. Copying adds one,
 * moving passes the count on unchanged, and Release gives it back.
 */
#include "engine/audio/cue.h"

namespace qor::audio {

CueHandle::CueHandle(Cue* cue, std::shared_ptr<ISoundBuffer> owner) : cue_(cue), owner_(std::move(owner)) {
    if (cue_) ++cue_->useCount_;
}

CueHandle::CueHandle(const CueHandle& other) : cue_(other.cue_), owner_(other.owner_) {
    if (cue_) ++cue_->useCount_;
}

CueHandle::CueHandle(CueHandle&& other) noexcept : cue_(other.cue_), owner_(std::move(other.owner_)) {
    // Emptied without a decrement, because the count now belongs to this handle.
    other.cue_ = nullptr;
}

CueHandle& CueHandle::operator=(const CueHandle& other) {
    if (this != &other) {
        // The copy raises the new voice's count before the old voice is released.
        CueHandle copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CueHandle& CueHandle::operator=(CueHandle&& other) noexcept {
    if (this != &other) {
        Release();
        cue_ = other.cue_;
        owner_ = std::move(other.owner_);
        other.cue_ = nullptr;
    }
    return *this;
}

void CueHandle::Release() {
    if (cue_) --cue_->useCount_;
    cue_ = nullptr;
    // Last: dropping the owner may destroy the voice.
    owner_.reset();
}

}  // namespace qor::audio
