/*
 * Supplies PCM to the sound buffers from two kinds of source. WaveData checks a RIFF file once and
 * then copies straight out of the loaded bytes, while OggData keeps the compressed bytes and
 * decodes on each Read. In both, LoadFile reads the whole file and passes it to Load, which closes
 * the old sound first and publishes the format figures only after they pass their checks.
 * ParseSEName and HasLoopMark read a sound's number and looping from its file name.
 */
#include "engine/audio/sound_data.h"

#include <cstdio>
#include <cstring>

#include "engine/system/file.h"

namespace qor::audio {

namespace {
// Builds the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters: 44 AC 00 00 gives 44100.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// A chunk id as text, its unprintable bytes escaped.
std::string Printable(const uint8_t* id) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", id[i]);
        out += id[i] >= 0x20 && id[i] < 0x7F ? std::string(1, char(id[i])) : std::string(hex);
    }
    return out;
}
}  // namespace

bool WaveData::LoadFile(const char* path) {
    Close();
    qor::system::File file;
    if (!path || !file.Open(path)) return false;
    const int64_t size = file.GetSize();
    // Rejects a failed size query and anything that would not fit the 32-bit length given to
    // BinData.
    if (size < 0 || size > 0x7FFF'FFFF) return false;
    auto bytes = std::make_shared<BinData>(uint32_t(size), nullptr);
    if (size > 0 && file.Read(bytes->GetData(), size_t(size)) != size_t(size)) return false;
    return Load(bytes);
}

bool WaveData::Load(std::shared_ptr<BinData> bytes, std::string* why) {
    Close();
    bytes_ = std::move(bytes);
    // When parsing fails the bytes stay held, but Close has zeroed size_, so Read delivers
    // nothing.
    return ParseRiff(why);
}

bool WaveData::Close() {
    bytes_.reset();
    // pcm_ points into bytes_, so the two must be dropped together.
    pcm_ = nullptr;
    position_ = size_ = channels_ = samplesPerSec_ = bitsPerSample_ = 0;
    return true;
}

bool WaveData::ParseRiff(std::string* why) {
    // The fail lambda captures this by reference, so it has to be set to the offset of the field
    // under test before each check.
    uint32_t at = 0;
    auto fail = [&](const std::string& what) {
        if (why) *why = "wav: " + what + " (offset " + std::to_string(at) + ")";
        return false;
    };
    if (!bytes_ || !bytes_->GetCurrentPointer()) return fail("no bytes");
    const uint8_t* d = bytes_->GetCurrentPointer();
    const uint32_t length = bytes_->GetRemaining();
    // The RIFF header's own length at offset 4 is not read; the bounds come from the bytes
    // actually held.
    if (length < 12 || std::memcmp(d, "RIFF", 4) != 0) return fail("no \"RIFF\" tag");
    at = 8;
    if (std::memcmp(d + 8, "WAVE", 4) != 0) return fail("a RIFF file, but not \"WAVE\"");
    const uint8_t* fmt = nullptr;
    uint32_t fmtSize = 0, fmtAt = 0;
    at = 12;
    // Every header and every chunk is checked against what is left; chunks
    // of odd size are followed by a pad byte.
    while (length - at >= 8) {
        const uint8_t* header = d + at;
        const uint32_t size = Le32(header + 4);
        // The loop condition guarantees 8 bytes here, so this cannot wrap. Sizes are compared with
        // what is left rather than added to the offset first, since a claimed size near 4 GiB
        // would overflow 32 bits.
        const uint32_t left = length - at - 8;
        if (std::memcmp(header, "data", 4) == 0) {
            if (!fmt) return fail("the \"data\" chunk comes before any \"fmt \" chunk");
            // The format is judged only once the data chunk is reached, so the reported offset
            // goes back to the format chunk for these checks and returns to the data header after
            // them.
            at = fmtAt;
            if (fmtSize < 16) return fail("the \"fmt \" chunk has " + std::to_string(fmtSize) + " bytes, not 16");
            const uint16_t tag = Le16(fmt);
            if (tag != 1) {
                // WAVE_FORMAT_EXTENSIBLE wraps PCM too, but the game reads only the plain tag.
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%04X", unsigned(tag));
                const char* kind = tag == 0xFFFE ? " (extensible)" : tag == 3 ? " (float)" : "";
                return fail(std::string("format tag ") + hex + kind + ": only PCM (1) is read");
            }
            const uint32_t channels = Le16(fmt + 2);
            const uint32_t rate = Le32(fmt + 4);
            const uint32_t bits = Le16(fmt + 14);
            if (channels == 0) return fail("0 channels");
            if (rate == 0) return fail("0 samples per second");
            if (bits == 0 || bits % 8 != 0) return fail(std::to_string(bits) + " bits per sample");
            at = uint32_t(header - d);
            if (size > left)
                return fail("the \"data\" chunk claims " + std::to_string(size) + " bytes, " + std::to_string(left) +
                            " follow");
            // The fields are written only after every check has passed. Parsing ends at the first
            // data chunk, so whatever follows it is ignored.
            channels_ = channels;
            samplesPerSec_ = rate;
            bitsPerSample_ = bits;
            pcm_ = header + 8;
            size_ = size;
            position_ = 0;
            return true;
        }
        if (size > left)
            return fail("chunk \"" + Printable(header) + "\" claims " + std::to_string(size) + " bytes, " +
                        std::to_string(left) + " follow");
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // A later format chunk replaces an earlier one, as long as it comes before the data.
            fmt = header + 8;
            fmtSize = size;
            fmtAt = at + 8;
        }
        // An odd size adds one pad byte: a chunk at 12 with 5 bytes puts the next header at 12 + 8
        // + 5 + 1 = 26.
        const uint64_t next = uint64_t(at) + 8 + size + (size & 1);
        if (next > length) return fail("chunk's pad byte lies past the end");
        at = uint32_t(next);
    }
    return fail("no \"data\" chunk");
}

bool WaveData::Read(void* destination, uint32_t wanted, uint32_t* read) {
    uint32_t n = wanted;
    // position_ never passes size_, so the subtraction cannot wrap. With 100 bytes, position 90
    // and 32 wanted, 10 are copied; at the end the call still succeeds with a count of 0.
    if (n > size_ - position_) n = size_ - position_;
    if (n) std::memcpy(destination, pcm_ + position_, n);
    position_ += n;
    if (read) *read = n;
    return true;
}

// Every check of the stream's own figures is made here: a damaged header
// may claim any channel count, rate or length.
bool OggData::TakeInfo(std::string* why) {
    auto fail = [why](const std::string& what) {
        if (why) *why = "ogg: " + what;
        return false;
    };
    const int channels = decoder_.GetChannels();
    const long rate = decoder_.GetRate();
    const int64_t total = decoder_.GetPcmLength();
    if (channels <= 0) return fail(std::to_string(channels) + " channels");
    if (rate <= 0 || uint64_t(rate) > 0xFFFF'FFFFull) return fail(std::to_string(rate) + " samples per second");
    if (total < 0) return fail("its length cannot be found (no final granule position)");
    // The length is in sample frames and the output is 16-bit, so 44100 stereo frames make 176400
    // bytes.
    const uint64_t size = uint64_t(total) * uint64_t(channels) * 2;
    if (size > 0xFFFF'FFFFull) return fail(std::to_string(total) + " sample frames, more than 4 GiB of PCM");
    channels_ = uint32_t(channels);
    samplesPerSec_ = uint32_t(rate);
    dataSize_ = uint32_t(size);
    bitsPerSample_ = 16;
    return true;
}

bool OggData::Load(std::shared_ptr<BinData> bytes, std::string* why) {
    Close();
    if (!bytes) {
        if (why) *why = "ogg: no bytes";
        return false;
    }
    bytes_ = std::move(bytes);
    // TakeInfo queries the decoder, so it runs only after a successful Open. Whichever step fails,
    // Close also releases the bytes, leaving the object empty.
    if (!decoder_.Open(bytes_->GetCurrentPointer(), bytes_->GetRemaining(), why) || !TakeInfo(why)) {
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
    // The decoder reads from bytes_, so it lets go before they are released.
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

// "se012.wav" gives 12, while "se12.wav" gives -1 because the dot stands where the third digit
// belongs. The characters are tested in order and the terminator fails each test, so a short name
// is not read past its end.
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
    // The four characters include the dot: "bgm_.wav" has 8 characters and its mark at index 3.
    // The length test comes first because n - 5 would wrap for shorter names.
    return n >= 5 && name[n - 5] == '_';
}

}  // namespace qor::audio
