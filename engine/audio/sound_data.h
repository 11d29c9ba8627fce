#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/bin_data.h"
#include "platform/sound/ogg_decoder.h"

namespace qor::audio {

// PCM source of the sound buffers: interleaved little-endian samples,
// 16-bit signed or 8-bit unsigned (silence 0x80).
class ISoundData {
public:
    virtual ~ISoundData() = default;
    virtual uint32_t GetDataSize() = 0;
    virtual uint32_t GetChannels() = 0;
    virtual uint32_t GetSamplesPerSec() = 0;
    virtual uint32_t GetBitsPerSample() = 0;
    virtual bool LoadFile(const char* path) = 0;
    virtual bool Load(std::shared_ptr<BinData> bytes) = 0;
    virtual bool Close() = 0;
    // Copies from the read position on; fewer bytes than wanted means the end.
    virtual bool Read(void* destination, uint32_t wanted, uint32_t* read) = 0;
    virtual bool Rewind() = 0;
};

// The PCM of a RIFF/WAVE file, used in place.
class WaveData : public ISoundData {
public:
    WaveData() = default;
    ~WaveData() override { Close(); }
    uint32_t GetDataSize() override { return size_; }
    uint32_t GetChannels() override { return channels_; }
    uint32_t GetSamplesPerSec() override { return samplesPerSec_; }
    uint32_t GetBitsPerSample() override { return bitsPerSample_; }
    bool LoadFile(const char* path) override;
    bool Load(std::shared_ptr<BinData> bytes) override { return Load(std::move(bytes), nullptr); }
    // The same, with why the bytes are not PCM RIFF/WAVE (the field and its
    // offset) in `why`.
    bool Load(std::shared_ptr<BinData> bytes, std::string* why);
    bool Close() override;
    bool Read(void* destination, uint32_t wanted, uint32_t* read) override;
    bool Rewind() override {
        position_ = 0;
        return true;
    }

private:
    bool ParseRiff(std::string* why);

    std::shared_ptr<BinData> bytes_;
    const uint8_t* pcm_ = nullptr;
    uint32_t position_ = 0;
    uint32_t size_ = 0;
    uint32_t channels_ = 0;
    uint32_t samplesPerSec_ = 0;
    uint32_t bitsPerSample_ = 0;
};

// Ogg Vorbis kept compressed in memory and decoded on demand.
class OggData : public ISoundData {
public:
    OggData() = default;
    ~OggData() override { Close(); }
    OggData(const OggData&) = delete;
    OggData& operator=(const OggData&) = delete;
    uint32_t GetDataSize() override { return dataSize_; }
    uint32_t GetChannels() override { return channels_; }
    uint32_t GetSamplesPerSec() override { return samplesPerSec_; }
    uint32_t GetBitsPerSample() override { return bitsPerSample_; }
    bool LoadFile(const char* path) override;
    bool Load(std::shared_ptr<BinData> bytes) override { return Load(std::move(bytes), nullptr); }
    // The same, with why the decoder would not open the bytes in `why`.
    bool Load(std::shared_ptr<BinData> bytes, std::string* why);
    bool Close() override;
    bool Read(void* destination, uint32_t wanted, uint32_t* read) override;
    bool Rewind() override;

private:
    bool TakeInfo(std::string* why);

    std::shared_ptr<BinData> bytes_;
    // Borrows bytes_, so it is declared after them and closed first.
    platform::sound::OggDecoder decoder_;
    uint32_t dataSize_ = 0;
    uint32_t channels_ = 0;
    uint32_t samplesPerSec_ = 0;
    uint32_t bitsPerSample_ = 0;
};

// "seNNN." or "seNNN_" at the start gives NNN; any other name gives -1.
int ParseSEName(const char* name);
// '_' right before a four-character extension marks a looping sound.
bool HasLoopMark(const char* name);

}  // namespace qor::audio
