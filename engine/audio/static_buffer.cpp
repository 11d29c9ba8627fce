/*
 * Plays whole effects from memory through five voices. Play, Stop, Pause and Resume only post
 * requests; Update takes them, advances the fade, sets level and pan, and then starts or stops the
 * platform buffer, so a request is not heard before the next Update. TakeCueRequests, AdvanceFade
 * and ApplyVolumeAndPan keep no state of their own, which lets music streams run the same steps on
 * their own record.
 */
#include "engine/audio/static_buffer.h"

#include <cstring>

#include "engine/audio/sound_data.h"
#include "engine/audio/sound_device.h"

namespace qor::audio {

bool TakeCueRequests(CueControl* ctl, bool sounding, bool looping) {
    // Silence means the end was reached only for a voice that is neither paused nor looping. This
    // comes before the requests are taken, so a play posted after a natural end starts from the
    // stopped state.
    if (ctl->state != kCueStopped && !ctl->paused && !sounding && !looping) {
        ctl->state = kCueStopped;
        ctl->paused = false;
        ctl->fadeLength = ctl->fadeRemaining = 0;
    }
    const int32_t request = ctl->request;
    const int32_t pauseRequest = ctl->pauseRequest;
    ctl->request = kRequestNone;
    ctl->pauseRequest = kPauseRequestNone;
    bool requested = false;
    if (request == kRequestStop) {
        if (ctl->state == kCueStopped || ctl->paused) {
            // A stopped voice stays stopped (a fade must not start it again:
            // the title music may end before its fade-out is asked for), and
            // a paused one has nothing left to fade.
            ctl->state = kCueStopped;
            ctl->fadeLength = ctl->fadeRemaining = 0;
            requested = ctl->paused;
            ctl->paused = false;
        } else {
            // With a fade the voice keeps sounding; AdvanceFade stops it when the time runs out.
            ctl->state = ctl->fadeLength > 0 ? kCueFadingOut : kCueStopped;
            requested = true;
        }
    } else if (request == kRequestPlay) {
        // A new play is never silent because of an old pause.
        ctl->paused = false;
        ctl->state = ctl->fadeLength > 0 ? kCueFadingIn : kCuePlaying;
        requested = true;
    }
    // Play and Stop clear any earlier pause request, so one found beside them was posted later and
    // is applied last.
    if (pauseRequest == kPauseRequestPause)
        ctl->paused = true;
    else if (pauseRequest == kPauseRequestResume)
        ctl->paused = false;
    return requested;
}

float AdvanceFade(int32_t* state, uint64_t* length, uint64_t* remaining, uint64_t elapsed) {
    float fade = 1.0f;
    if (*length > 0) {
        *remaining = *remaining > elapsed ? *remaining - elapsed : 0;
        // Taken before the length is cleared below, or it would divide by zero. With length 100,
        // remaining 100 and elapsed 25 the ratio is 0.75: a fade-out returns 0.75, a fade-in 0.25.
        const float ratio = float(*remaining) / float(*length);
        if (*state == kCueFadingOut)
            fade = ratio;
        else if (*state == kCueFadingIn)
            fade = 1.0f - ratio;
        if (*remaining == 0) {
            *length = 0;
            if (*state == kCueFadingOut)
                *state = kCueStopped;
            else if (*state == kCueFadingIn)
                *state = kCuePlaying;
        }
    }
    return fade;
}

void ApplyVolumeAndPan(platform::sound::Buffer* buffer, float factor, float pan) {
    // Decibels go out in hundredths: a factor of 0.5 becomes -602.
    buffer->SetVolume(int32_t(100.0f * VolumeToDecibels(factor)));
    int32_t p = 0;
    // The sign follows the pan: 0.5 gives 602, -0.5 gives -602, and the extremes give 10000 and
    // -10000.
    if (pan > 0.0f)
        p = int32_t(-100.0f * VolumeToDecibels(1.0f - pan));
    else if (pan < 0.0f)
        p = int32_t(100.0f * VolumeToDecibels(1.0f + pan));
    buffer->SetPan(p);
}

StaticBufferCue::StaticBufferCue(StaticBuffer* owner, std::shared_ptr<platform::sound::Buffer> buffer)
    : owner_(owner), buffer_(std::move(buffer)) {}

StaticBufferCue::~StaticBufferCue() {
    // This only posts a request for an update that will not come; the direct call below silences
    // the buffer now.
    Stop(0);
    if (buffer_) buffer_->Stop();
}

bool StaticBufferCue::Play(float volume, float pan, uint64_t fadeTicks) {
    pan_ = pan;
    volume_ = volume;
    ctl_.request = kRequestPlay;
    ctl_.pauseRequest = kPauseRequestNone;
    ctl_.fadeLength = ctl_.fadeRemaining = fadeTicks;
    return true;
}

bool StaticBufferCue::Stop(uint64_t fadeTicks) {
    ctl_.request = kRequestStop;
    ctl_.pauseRequest = kPauseRequestNone;
    ctl_.fadeLength = ctl_.fadeRemaining = fadeTicks;
    return true;
}

bool StaticBufferCue::Update(uint64_t elapsed) {
    if (!buffer_) return false;
    const bool sounding = started_ && (buffer_->GetStatus() & platform::sound::kStatusPlaying);
    const bool requested = TakeCueRequests(&ctl_, sounding, owner_->IsLooping());

    const float fade = AdvanceFade(&ctl_.state, &ctl_.fadeLength, &ctl_.fadeRemaining, elapsed);
    const bool active = ctl_.state != kCueStopped && !ctl_.paused;
    if (!active) {
        if (sounding) {
            buffer_->Stop();
            started_ = false;
            // A pause is no request, so it keeps the position for Resume. The end of a fade-out
            // keeps it too; the next play rewinds.
            if (requested) buffer_->SetCurrentPosition(0);
        }
        return true;
    }
    // Before a start, so the mixer never plays a frame at the old level.
    ApplyVolumeAndPan(buffer_.get(), gain_ * volume_ * fade, pan_);
    if (!sounding) {
        bool restored = false;
        if (!RestoreBuffer(owner_, &restored)) return false;
        if (restored) owner_->Fill();
        if (requested) buffer_->SetCurrentPosition(0);
        if (!buffer_->Play(owner_->IsLooping() ? platform::sound::kPlayLooping : 0)) return false;
        started_ = true;
    }
    return true;
}

StaticBuffer::StaticBuffer(bool loop, int category, std::shared_ptr<ISoundData> data)
    : data_(std::move(data)), loop_(loop), category_(category) {
    platform::sound::Device* device = GetPlatformSoundDevice();
    if (!device || !data_) return;
    platform::sound::WaveFormat format;
    // An oversized count becomes 0, because a plain cast would turn 65538 into 2.
    format.channels = uint16_t(data_->GetChannels() > 0xFFFF ? 0 : data_->GetChannels());
    format.samplesPerSec = data_->GetSamplesPerSec();
    format.bitsPerSample = uint16_t(data_->GetBitsPerSample() > 0xFFFF ? 0 : data_->GetBitsPerSample());
    if (!format.IsValid()) return;
    // Whole frames only; a trailing partial frame is never heard.
    const uint32_t size = data_->GetDataSize() / format.BlockAlign() * format.BlockAlign();
    buffer_ = device->CreateBuffer(format, size);
    if (!buffer_) return;
    bufferSize_ = size;
    Fill();
    // Slot 0 plays buffer_ itself and the others play duplicates. A failed duplicate leaves its
    // slot null, which GetFreeCue skips.
    for (int i = 0; i < kCueSlots; ++i) {
        std::shared_ptr<platform::sound::Buffer> voice = i == 0 ? buffer_ : device->DuplicateBuffer(*buffer_);
        if (voice) cues_[i] = std::make_shared<StaticBufferCue>(this, std::move(voice));
    }
}

StaticBuffer::~StaticBuffer() {
    // The voices go first: they point back to this object and stop their buffers as they are
    // destroyed.
    for (auto& cue : cues_) cue.reset();
    buffer_.reset();
    data_.reset();
}

CueHandle StaticBuffer::GetCue(int index) {
    if (index < 0 || index >= kCueSlots) return CueHandle();
    return MakeHandle(cues_[index].get());
}

CueHandle StaticBuffer::GetFreeCue() {
    // A voice still held by a handle is passed over even when stopped, and so is one still playing
    // without a handle.
    for (auto& cue : cues_)
        if (cue && cue->GetUseCount() <= 0 && cue->IsStopped()) return MakeHandle(cue.get());
    return CueHandle();
}

bool StaticBuffer::Fill() {
    bool restored = false;
    if (!buffer_ || !RestoreBuffer(this, &restored)) return false;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!buffer_->Lock(0, bufferSize_, &p1, &n1, &p2, &n2)) return false;
    // Unsigned 8-bit PCM rests at 0x80, wider PCM at 0. Silence goes in first so that a short read
    // leaves a quiet tail.
    std::memset(p1, data_->GetBitsPerSample() == 8 ? 0x80 : 0, n1);
    data_->Rewind();
    uint32_t got = 0;
    data_->Read(p1, n1, &got);
    buffer_->Unlock(p1, n1, p2, n2);
    return true;
}

bool RestoreBuffer(StaticBuffer* buffer, bool* restored) {
    if (restored) *restored = false;
    return buffer && buffer->GetPlatformBuffer();
}

}  // namespace qor::audio
