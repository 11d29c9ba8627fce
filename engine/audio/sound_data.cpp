#include "engine/audio/sound_data.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "engine/system/file.h"

namespace qor::audio {

namespace {
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

bool WaveData::LoadFile(const char* path) {
    Close();
    qor::system::File file;
    if (!path || !file.Open(path)) return false;
    const int64_t size = file.GetSize();
    if (size < 0 || size > 0x7FFF'FFFF) return false;
    auto bytes = std::make_shared<BinData>(uint32_t(size), nullptr);
    if (size > 0 && file.Read(bytes->GetData(), size_t(size)) != size_t(size)) return false;
    return Load(bytes);
}

bool WaveData::Load(std::shared_ptr<BinData> bytes) {
    Close();
    bytes_ = std::move(bytes);
    return ParseRiff();
}

bool WaveData::Close() {
    bytes_.reset();
    pcm_ = nullptr;
    position_ = size_ = channels_ = samplesPerSec_ = bitsPerSample_ = 0;
    return true;
}

bool WaveData::ParseRiff() {
    if (!bytes_ || !bytes_->GetCurrentPointer()) return false;
    const uint8_t* d = bytes_->GetCurrentPointer();
    const uint32_t length = bytes_->GetRemaining();
    if (length < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return false;
    const uint8_t* fmt = nullptr;
    uint32_t fmtSize = 0;
    uint32_t at = 12;
    // Every header and every chunk is checked against what is left; chunks
    // of odd size are followed by a pad byte.
    while (length - at >= 8) {
        const uint8_t* header = d + at;
        const uint32_t size = Le32(header + 4);
        const uint32_t left = length - at - 8;
        if (std::memcmp(header, "data", 4) == 0) {
            if (!fmt || fmtSize < 16 || Le16(fmt) != 1) return false;
            if (size > left) return false;
            const uint32_t channels = Le16(fmt + 2);
            const uint32_t rate = Le32(fmt + 4);
            const uint32_t bits = Le16(fmt + 14);
            if (channels == 0 || rate == 0 || bits == 0 || bits % 8 != 0) return false;
            channels_ = channels;
            samplesPerSec_ = rate;
            bitsPerSample_ = bits;
            pcm_ = header + 8;
            size_ = size;
            position_ = 0;
            return true;
        }
        if (size > left) return false;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            fmt = header + 8;
            fmtSize = size;
        }
        const uint64_t next = uint64_t(at) + 8 + size + (size & 1);
        if (next > length) return false;
        at = uint32_t(next);
    }
    return false;
}

bool WaveData::Read(void* destination, uint32_t wanted, uint32_t* read) {
    uint32_t n = wanted;
    if (n > size_ - position_) n = size_ - position_;
    if (n) std::memcpy(destination, pcm_ + position_, n);
    position_ += n;
    if (read) *read = n;
    return true;
}

uint32_t OggData::Length() const {
    if (!bytes_) return 0;
    return bytes_->GetRemaining();
}

size_t OggData::MemRead(void* destination, size_t size, size_t count, void* source) {
    auto* self = static_cast<OggData*>(source);
    if (!self || size == 0 || !self->bytes_) return 0;
    const uint32_t length = self->Length();
    if (self->cursor_ >= length) return 0;
    const size_t left = length - self->cursor_;
    if (count > left / size) count = left / size;
    const size_t bytes = size * count;
    if (bytes) std::memcpy(destination, self->bytes_->GetCurrentPointer() + self->cursor_, bytes);
    self->cursor_ += uint32_t(bytes);
    return count;
}

int OggData::MemSeek(void* source, int64_t offset, int origin) {
    auto* self = static_cast<OggData*>(source);
    if (!self) return -1;
    int64_t target;
    switch (origin) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = int64_t(self->cursor_) + offset; break;
        case SEEK_END: target = int64_t(self->Length()) + offset; break;
        default: return 0;
    }
    // A damaged stream may ask for any place; only places within the bytes exist.
    if (target < 0 || target > int64_t(self->Length())) return -1;
    self->cursor_ = uint32_t(target);
    return 0;
}

int OggData::MemClose(void* source) {
    auto* self = static_cast<OggData*>(source);
    if (!self) return -1;
    self->bytes_.reset();
    self->cursor_ = 0;
    return 0;
}

long OggData::MemTell(void* source) {
    auto* self = static_cast<OggData*>(source);
    return self ? long(self->cursor_) : 0;
}

static int SeekThunk(void* source, ogg_int64_t offset, int origin) { return OggData::MemSeek(source, offset, origin); }

bool OggData::TakeInfo() {
    vorbis_info* info = ov_info(decoder_, -1);
    const ogg_int64_t total = ov_pcm_total(decoder_, -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || total < 0) return false;
    const uint64_t size = uint64_t(total) * uint64_t(info->channels) * 2;
    if (size > 0xFFFF'FFFFull) return false;
    channels_ = uint32_t(info->channels);
    samplesPerSec_ = uint32_t(info->rate);
    dataSize_ = uint32_t(size);
    bitsPerSample_ = 16;
    return true;
}

bool OggData::Load(std::shared_ptr<BinData> bytes) {
    Close();
    if (!bytes) return false;
    bytes_ = std::move(bytes);
    cursor_ = 0;
    decoder_ = new OggVorbis_File();
    ov_callbacks callbacks{&OggData::MemRead, &SeekThunk, &OggData::MemClose, &OggData::MemTell};
    if (ov_open_callbacks(this, decoder_, nullptr, 0, callbacks) != 0) {
        // A failed open leaves nothing to clear in the decoder.
        delete decoder_;
        decoder_ = nullptr;
        return false;
    }
    return TakeInfo();
}

bool OggData::LoadFile(const char* path) {
    Close();
    if (!path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    decoder_ = new OggVorbis_File();
    if (ov_open(f, decoder_, nullptr, 0) != 0) {
        std::fclose(f);
        delete decoder_;
        decoder_ = nullptr;
        return false;
    }
    return TakeInfo();
}

bool OggData::Close() {
    if (decoder_) {
        ov_clear(decoder_);
        delete decoder_;
        decoder_ = nullptr;
    }
    bytes_.reset();
    cursor_ = dataSize_ = channels_ = samplesPerSec_ = bitsPerSample_ = 0;
    return true;
}

bool OggData::Read(void* destination, uint32_t wanted, uint32_t* read) {
    uint32_t got = 0;
    if (decoder_) {
        char* out = static_cast<char*>(destination);
        while (got < wanted) {
            int section = 0;
            const uint32_t ask = wanted - got;
            const long r = ov_read(decoder_, out + got, int(ask > 0x7FFF'0000u ? 0x7FFF'0000u : ask), 0, 2, 1, &section);
            if (r <= 0) break;
            got += uint32_t(r);
        }
    }
    if (read) *read = got;
    return true;
}

bool OggData::Rewind() {
    if (decoder_) ov_time_seek(decoder_, 0);
    return true;
}

int ParseSEName(const char* name) {
    if (!name || name[0] != 's' || name[1] != 'e') return -1;
    int n = 0;
    for (int i = 2; i < 5; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    if (name[5] != '.' && name[5] != '_') return -1;
    return n;
}

bool HasLoopMark(const char* name) {
    if (!name) return false;
    const size_t n = std::strlen(name);
    return n >= 5 && name[n - 5] == '_';
}

}  // namespace qor::audio
