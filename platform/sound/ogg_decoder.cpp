#include "platform/sound/ogg_decoder.h"

#include "platform/sound/vorbis_headers.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::sound {

size_t MemoryStream::Read(void* out, size_t itemSize, size_t count) {
    if (!out || itemSize == 0 || position_ >= size_) return 0;
    const size_t left = size_ - position_;
    if (count > left / itemSize) count = left / itemSize;
    const size_t bytes = itemSize * count;
    if (bytes) std::memcpy(out, data_ + position_, bytes);
    position_ += bytes;
    return count;
}

int MemoryStream::Seek(int64_t offset, int origin) {
    int64_t base;
    switch (origin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = int64_t(position_); break;
        case SEEK_END: base = int64_t(size_); break;
        default: return -1;
    }
    // Checked before adding, so no offset can overflow the sum.
    if (offset < -base || offset > int64_t(size_) - base) return -1;
    position_ = size_t(base + offset);
    return 0;
}

struct OggDecoder::State {
    MemoryStream stream;
    OggVorbis_File file;
};

namespace {

// vorbisfile takes a read of nothing with errno set for a failed read, not
// for the end: errno may hold anything from earlier calls.
size_t ReadThunk(void* out, size_t size, size_t count, void* source) {
    const size_t got = static_cast<MemoryStream*>(source)->Read(out, size, count);
    if (got == 0) errno = 0;
    return got;
}
int SeekThunk(void* source, ogg_int64_t offset, int origin) {
    return static_cast<MemoryStream*>(source)->Seek(offset, origin);
}
// The bytes belong to the caller; there is nothing to close.
int CloseThunk(void*) { return 0; }
long TellThunk(void* source) { return long(static_cast<MemoryStream*>(source)->Tell()); }

}  // namespace

OggDecoder::OggDecoder() = default;

OggDecoder::~OggDecoder() { Close(); }

namespace {

const char* OpenError(int code) {
    switch (code) {
        case OV_ENOTVORBIS: return "not Vorbis data";
        case OV_EBADHEADER: return "a damaged Vorbis header";
        case OV_EVERSION: return "a Vorbis version that is not 0";
        case OV_EREAD: return "a read that failed";
        default: return "not an Ogg Vorbis stream";
    }
}

}  // namespace

bool OggDecoder::Open(const uint8_t* data, size_t size, std::string* why) {
    Close();
    if (!data && size) return false;
    if (!CheckVorbisHeaders(data, size, why)) return false;
    auto state = std::make_unique<State>();
    state->stream = MemoryStream(data, size);
    const ov_callbacks callbacks{&ReadThunk, &SeekThunk, &CloseThunk, &TellThunk};
    // A failed open leaves nothing to clear in the decoder.
    if (const int code = ov_open_callbacks(&state->stream, &state->file, nullptr, 0, callbacks); code != 0) {
        if (why) *why = std::string("ogg: ") + OpenError(code);
        return false;
    }
    // Each link of a chained file has its own headers; the buffer is made for
    // the first link's format, so a later link in another one would play at
    // the wrong pitch and length.
    const vorbis_info* first = ov_info(&state->file, 0);
    const long links = ov_streams(&state->file);
    for (long i = 1; first && i < links; ++i) {
        const vorbis_info* info = ov_info(&state->file, int(i));
        if (info && info->channels == first->channels && info->rate == first->rate) continue;
        if (why)
            *why = "ogg: link " + std::to_string(i) + " has " + (info ? std::to_string(info->channels) : "?") +
                   " channels at " + (info ? std::to_string(info->rate) : "?") + " Hz, link 0 has " +
                   std::to_string(first->channels) + " at " + std::to_string(first->rate) + " Hz";
        ov_clear(&state->file);
        return false;
    }
    // vorbisfile leaves a chained file at the start of its last link.
    if (links > 1 && ov_pcm_seek(&state->file, 0) != 0) {
        if (why) *why = "ogg: the first link of the chain cannot be found again";
        ov_clear(&state->file);
        return false;
    }
    state_ = std::move(state);
    return true;
}

void OggDecoder::Close() {
    if (!state_) return;
    ov_clear(&state_->file);
    state_.reset();
}

bool OggDecoder::IsOpen() const { return state_ != nullptr; }

int OggDecoder::GetChannels() const {
    const vorbis_info* info = state_ ? ov_info(&state_->file, -1) : nullptr;
    return info ? info->channels : 0;
}

long OggDecoder::GetRate() const {
    const vorbis_info* info = state_ ? ov_info(&state_->file, -1) : nullptr;
    return info ? info->rate : 0;
}

int64_t OggDecoder::GetPcmLength() const { return state_ ? int64_t(ov_pcm_total(&state_->file, -1)) : -1; }

uint32_t OggDecoder::Read(void* out, uint32_t bytes) {
    if (!state_ || !out) return 0;
    char* to = static_cast<char*>(out);
    uint32_t got = 0;
    while (got < bytes) {
        int section = 0;
        const uint32_t ask = bytes - got;
        const long r =
            ov_read(&state_->file, to + got, int(ask > 0x7FFF'0000u ? 0x7FFF'0000u : ask), 0, 2, 1, &section);
        // 0 is the end; a negative count is a hole or damage.
        if (r <= 0) break;
        got += uint32_t(r);
    }
    return got;
}

bool OggDecoder::SeekTime(double seconds) { return state_ && ov_time_seek(&state_->file, seconds) == 0; }

}  // namespace platform::sound
