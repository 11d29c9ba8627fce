#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::sound {

// Bytes in memory read as a file: a read stops at the end and a seek goes
// only to places within the bytes, whatever a damaged stream asks for.
class MemoryStream {
public:
    MemoryStream() = default;
    MemoryStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Whole items only, as fread does; the count of items read.
    size_t Read(void* out, size_t itemSize, size_t count);
    // SEEK_SET, SEEK_CUR or SEEK_END; 0 on success, -1 (cursor unmoved) for
    // a place outside the bytes or an unknown origin.
    int Seek(int64_t offset, int origin);
    int64_t Tell() const { return int64_t(position_); }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t position_ = 0;
};

// An Ogg Vorbis stream decoded on demand from bytes in memory.
class OggDecoder {
public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // The bytes are not copied: they must stay as they are until Close.
    // False for anything that is not a Vorbis stream, for headers the
    // decoding library would trust to its harm, and for a chained file
    // whose links differ in channels or rate (it has one format to give);
    // nothing stays open, and `why` says what was wrong.
    bool Open(const uint8_t* data, size_t size, std::string* why = nullptr);
    void Close();
    bool IsOpen() const;

    // As the stream's headers give them (unchecked); 0 when none is open.
    int GetChannels() const;
    long GetRate() const;
    // Sample frames of the whole stream; negative when it cannot be known.
    int64_t GetPcmLength() const;

    // Up to `bytes` bytes of interleaved 16-bit signed little-endian PCM;
    // fewer at the end of the stream or at damage it cannot decode past.
    uint32_t Read(void* out, uint32_t bytes);
    // Seconds from the start; false when the stream cannot go there.
    bool SeekTime(double seconds);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::sound
