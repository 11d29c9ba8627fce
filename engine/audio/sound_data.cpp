#include "engine/audio/sound_data.h"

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

// Every check of the stream's own figures is made here: a damaged header
// may claim any channel count, rate or length.
bool OggData::TakeInfo() {
    const int channels = decoder_.GetChannels();
    const long rate = decoder_.GetRate();
    const int64_t total = decoder_.GetPcmLength();
    if (channels <= 0 || rate <= 0 || total < 0) return false;
    const uint64_t size = uint64_t(total) * uint64_t(channels) * 2;
    if (size > 0xFFFF'FFFFull || uint64_t(rate) > 0xFFFF'FFFFull) return false;
    channels_ = uint32_t(channels);
    samplesPerSec_ = uint32_t(rate);
    dataSize_ = uint32_t(size);
    bitsPerSample_ = 16;
    return true;
}

bool OggData::Load(std::shared_ptr<BinData> bytes) {
    Close();
    if (!bytes) return false;
    bytes_ = std::move(bytes);
    if (!decoder_.Open(bytes_->GetCurrentPointer(), bytes_->GetRemaining()) || !TakeInfo()) {
        Close();
        return false;
    }
    return true;
}

bool OggData::LoadFile(const char* path) {
    Close();
    qor::system::File file;
    if (!path || !file.Open(path)) return false;
    const int64_t size = file.GetSize();
    if (size < 0 || size > 0x7FFF'FFFF) return false;
    auto bytes = std::make_shared<BinData>(uint32_t(size), nullptr);
    if (size > 0 && file.Read(bytes->GetData(), size_t(size)) != size_t(size)) return false;
    return Load(bytes);
}

bool OggData::Close() {
    decoder_.Close();
    bytes_.reset();
    dataSize_ = channels_ = samplesPerSec_ = bitsPerSample_ = 0;
    return true;
}

bool OggData::Read(void* destination, uint32_t wanted, uint32_t* read) {
    const uint32_t got = decoder_.Read(destination, wanted);
    if (read) *read = got;
    return true;
}

bool OggData::Rewind() {
    decoder_.SeekTime(0.0);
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
