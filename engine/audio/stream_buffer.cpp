/*
 * Streams one sound through a ring buffer of four quarters. Cue calls only post requests and
 * levels under lock_; UpdateCue, which has to be called regularly, turns them into state, fades
 * and device starts or stops. While the buffer plays, the device signals at the end of each
 * quarter, and the thread in Run wakes to overwrite one quarter with fresh data. Both threads
 * share ctl_, stream_ and the buffer, so lock_ guards them, and because Run and UpdateCue call
 * Refill with it already held, it must be re-enterable.
 */
#include "engine/audio/stream_buffer.h"

#include <cstring>

#include "engine/audio/sound_data.h"
#include "engine/audio/sound_device.h"

namespace qor::audio {

using qor::system::ScopedLock;

StreamBuffer::StreamBuffer(bool loop, int category, std::shared_ptr<ISoundData> data)
    : qor::system::Thread("StreamBuffer"), data_(std::move(data)), loop_(loop), category_(category) {
    cue_ = std::make_unique<StreamBufferCue>(this);
    platform::sound::Device* device = GetPlatformSoundDevice();
    if (!device || !data_) return;
    {
        ScopedLock guard(&lock_);
        platform::sound::WaveFormat format;
        // Values out of range become 0 rather than being cut by the cast: 65537 channels would
        // otherwise pass as 1.
        format.channels = uint16_t(data_->GetChannels() > 2 ? 0 : data_->GetChannels());
        format.samplesPerSec = data_->GetSamplesPerSec();
        format.bitsPerSample = uint16_t(data_->GetBitsPerSample() > 16 ? 0 : data_->GetBitsPerSample());
        if (format.IsValid()) {
            const uint32_t block = format.BlockAlign();
            // A quarter of whole frames: a partial frame at its end would
            // make the decoder stop early.
            const uint32_t quarter = format.samplesPerSec * block * 2 / 4 / block * block;
            // At 44100 Hz with 4-byte frames a quarter is 88200 bytes, half a second, and the ring
            // holds two seconds.
            buffer_ = device->CreateBuffer(format, quarter * 4);
            if (buffer_) {
                stream_.bufferSize = quarter * 4;
                stream_.quarterSize = quarter;
                std::vector<platform::sound::Notification> notes;
                // Each position is the last byte of a quarter (88199, 176399 and so on). All four
                // set the same event, so the thread must work out from the play position where it
                // is.
                for (uint32_t i = 1; i <= 4; ++i) notes.push_back({i * quarter - 1, &stream_.notify});
                buffer_->SetNotificationPositions(notes);
            }
        }
    }
    // Last, so the thread finds the buffer and stream_ already set up.
    Start();
}

StreamBuffer::~StreamBuffer() {
    RequestStop(0);
    // Set before the event, so the woken thread sees it and returns. The buffer may go only after
    // Join, since Run uses it.
    quit_ = true;
    stream_.notify.Set();
    Join();
    {
        ScopedLock guard(&lock_);
        if (buffer_) buffer_->Stop();
        buffer_.reset();
    }
    // The cue's destructor calls RequestStop, which takes lock_, so it must go while this object's
    // members are still alive.
    cue_.reset();
    data_.reset();
}

CueHandle StreamBuffer::GetCue(int index) { return index == 0 ? MakeHandle(cue_.get()) : CueHandle(); }

CueHandle StreamBuffer::GetFreeCue() { return cue_->GetUseCount() == 0 ? MakeHandle(cue_.get()) : CueHandle(); }

// Requests are posted under the lock: the stream thread may be resetting
// the state and fade at the end of a piece at the same time.
void StreamBuffer::RequestPlay(float volume, float pan, uint64_t fadeTicks) {
    ScopedLock guard(&lock_);
    pan_ = pan;
    volume_ = volume;
    // Only posted: ctl_.state does not change until the next UpdateCue. A newer play or stop
    // replaces one not yet taken, and drops a waiting pause or resume.
    ctl_.request = kRequestPlay;
    ctl_.pauseRequest = kPauseRequestNone;
    ctl_.fadeLength = ctl_.fadeRemaining = fadeTicks;
}

void StreamBuffer::RequestStop(uint64_t fadeTicks) {
    ScopedLock guard(&lock_);
    ctl_.request = kRequestStop;
    ctl_.pauseRequest = kPauseRequestNone;
    ctl_.fadeLength = ctl_.fadeRemaining = fadeTicks;
}

void StreamBuffer::RequestPause(int request) {
    ScopedLock guard(&lock_);
    // Leaves a waiting play or stop request in place.
    ctl_.pauseRequest = request;
}

void StreamBuffer::Run() {
    for (;;) {
        stream_.notify.Wait();
        if (quit_) return;
        {
            ScopedLock guard(&lock_);
            // A notification left over from before a restart must not
            // overwrite the quarter that is playing now.
            uint32_t play = 0;
            // Stale means the play position lies in the quarter due for writing. With
            // writePosition 0 and quarters of 88200, a position of 500 skips the refill, while
            // 90000 lets quarter 0 be rewritten.
            const bool stale = buffer_ && buffer_->GetCurrentPosition(&play) && play >= stream_.writePosition &&
                               play < stream_.writePosition + stream_.quarterSize;
            if (!stale) Refill();
        }
        refills_.fetch_add(1);
    }
}

// Takes no lock, so callers must hold it. It leaves ctl_ alone because a start needs its new state
// kept; callers that end the piece clear ctl_ themselves.
bool StreamBuffer::StopAndRewind() {
    if (!buffer_) return false;
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
    stream_.lastPlayPosition = 0;
    stream_.playedBytes = 0;
    stream_.writePosition = 0;
    stream_.ended = false;
    data_->Rewind();
    // Volume, gain and pan stay as the caller set them: a start must sound
    // at the category's volume from its first frame, not at full level
    // until the next step sets it again.
    return true;
}

bool StreamBuffer::Refill() {
    ScopedLock guard(&lock_);
    if (!buffer_) return false;
    const uint32_t quarter = stream_.quarterSize;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!buffer_->Lock(stream_.writePosition, quarter, &p1, &n1, &p2, &n2)) return false;
    if (n2 != 0 || n1 != quarter) {
        buffer_->Unlock(p1, n1, p2, n2);
        return false;
    }
    uint8_t* region = static_cast<uint8_t*>(p1);
    // 8-bit PCM is unsigned with its middle at 0x80; 16-bit PCM is signed around 0.
    const int silence = data_->GetBitsPerSample() == 8 ? 0x80 : 0;
    if (stream_.ended) {
        std::memset(region, silence, quarter);
    } else {
        uint32_t got = 0;
        data_->Read(region, quarter, &got);
        // A short looping piece may repeat within one quarter: 30000 bytes fill 88200 as 30000,
        // 30000 and 28200.
        while (got < quarter) {
            uint32_t more = 0;
            if (loop_) {
                data_->Rewind();
                data_->Read(region + got, quarter - got, &more);
            }
            // Nothing more came, because the piece does not loop or the rewound source is empty.
            // Leaving here also keeps an empty looping source from spinning forever.
            if (more == 0) {
                std::memset(region + got, silence, quarter - got);
                stream_.ended = true;
                break;
            }
            got += more;
        }
    }
    buffer_->Unlock(p1, n1, p2, n2);
    uint32_t play = 0;
    if (!buffer_->GetCurrentPosition(&play)) return false;
    const uint32_t last = stream_.lastPlayPosition;
    // A smaller position means the ring wrapped: from 300000 to 20000 in 352800 bytes is 72800.
    // This holds only if less than a full lap passes between refills.
    const uint32_t moved = play >= last ? play - last : play + stream_.bufferSize - last;
    stream_.playedBytes =
        stream_.playedBytes + moved < stream_.playedBytes ? 0xFFFF'FFFFu : stream_.playedBytes + moved;
    stream_.lastPlayPosition = play;
    // Data runs out while earlier quarters are still waiting to be heard, so the piece ends only
    // once its whole size has been played.
    if (stream_.ended && stream_.playedBytes >= data_->GetDataSize()) {
        StopAndRewind();
        ctl_.state = kCueStopped;
        ctl_.paused = false;
        ctl_.fadeLength = ctl_.fadeRemaining = 0;
    } else {
        stream_.writePosition = (stream_.writePosition + quarter) % stream_.bufferSize;
    }
    return true;
}

bool StreamBuffer::UpdateCue(uint64_t elapsed) {
    ScopedLock guard(&lock_);
    if (!buffer_) return false;
    const bool sounding = (buffer_->GetStatus() & platform::sound::kStatusPlaying) != 0;
    const bool requested = TakeCueRequests(&ctl_, sounding, loop_);

    const float fade = AdvanceFade(&ctl_.state, &ctl_.fadeLength, &ctl_.fadeRemaining, elapsed);
    const bool active = ctl_.state != kCueStopped && !ctl_.paused;
    // Before a start, so the mixer never plays a frame at the old level.
    ApplyVolumeAndPan(buffer_.get(), gain_ * volume_ * fade, pan_);
    if (!sounding && active) {
        if (requested) {
            StopAndRewind();
            // Four refills bring writePosition back to 0, ready for the first notification. They
            // call Refill directly, as the stale test in Run would reject quarter 0 with the play
            // position at 0.
            for (int i = 0; i < 4; ++i) Refill();
        }
        // The ring loops even for a piece that does not; Refill ends that one.
        if (!buffer_->Play(platform::sound::kPlayLooping)) return false;
    } else if (sounding && !active) {
        // Without a request the position is kept, so a later start without one carries on from
        // here.
        buffer_->Stop();
        if (requested) {
            StopAndRewind();
            ctl_.state = kCueStopped;
            ctl_.paused = false;
            ctl_.fadeLength = ctl_.fadeRemaining = 0;
        }
    }
    return true;
}

StreamBufferCue::~StreamBufferCue() { owner_->RequestStop(0); }

bool StreamBufferCue::IsPlaying() {
    ScopedLock guard(&owner_->lock_);
    // True during a fade-out too, and the paused flag is not looked at.
    return owner_->ctl_.state != kCueStopped;
}
bool StreamBufferCue::IsStopping() {
    ScopedLock guard(&owner_->lock_);
    return owner_->ctl_.state == kCueFadingOut;
}
bool StreamBufferCue::IsPaused() {
    ScopedLock guard(&owner_->lock_);
    return owner_->ctl_.paused;
}
float StreamBufferCue::GetVolume() {
    ScopedLock guard(&owner_->lock_);
    return owner_->volume_;
}
void StreamBufferCue::SetVolume(float v) {
    ScopedLock guard(&owner_->lock_);
    owner_->volume_ = v;
}
float StreamBufferCue::GetGain() {
    ScopedLock guard(&owner_->lock_);
    return owner_->gain_;
}
void StreamBufferCue::SetGain(float g) {
    ScopedLock guard(&owner_->lock_);
    // Heard from the next UpdateCue, which multiplies gain, volume and fade: 0.5 * 0.8 * 0.5 gives
    // 0.2.
    owner_->gain_ = g;
}
float StreamBufferCue::GetPan() {
    ScopedLock guard(&owner_->lock_);
    return owner_->pan_;
}
void StreamBufferCue::SetPan(float p) {
    ScopedLock guard(&owner_->lock_);
    owner_->pan_ = p;
}
bool StreamBufferCue::Play(float volume, float pan, uint64_t fadeTicks) {
    owner_->RequestPlay(volume, pan, fadeTicks);
    return true;
}
bool StreamBufferCue::Stop(uint64_t fadeTicks) {
    owner_->RequestStop(fadeTicks);
    return true;
}
bool StreamBufferCue::Resume() {
    owner_->RequestPause(kPauseRequestResume);
    return true;
}
bool StreamBufferCue::Pause() {
    owner_->RequestPause(kPauseRequestPause);
    return true;
}
bool StreamBufferCue::Update(uint64_t elapsed) { return owner_->UpdateCue(elapsed); }

}  // namespace qor::audio
