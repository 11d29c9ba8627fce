/*
 * Walks the bytes of an Ogg file page by page with libogg, rebuilds the packets of each logical
 * stream and checks the headers that a Vorbis stream opens with. CheckVorbisHeaders drives it: it
 * feeds the bytes in chunks, keeps one Stream per serial number, takes the channel count from the
 * first packet and hands the third to SetupWalk. SetupWalk steps through that packet field by
 * field with a BitReader, and the counts found by earlier sections bound the numbers that later
 * ones may name. The first refusal ends the whole run.
 */
#include "platform/sound/vorbis_headers.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace platform::sound {

namespace {

// Bits of a packet, least significant first within each byte. A read past
// the end gives 0 and marks the reader short, so a walk checks once per
// step instead of after every field.
class BitReader {
public:
    // `startByte` must not exceed `size`. pos_ then never passes bits_, and bits_ - pos_ in Read
    // and Skip cannot wrap. SetupWalk starts at 7, a length IsHeader has already made sure of.
    BitReader(const uint8_t* data, size_t size, size_t startByte)
        : data_(data), bits_(uint64_t(size) * 8), pos_(uint64_t(startByte) * 8) {}

    // `count` may be 0 to 32. The first bit read becomes the lowest of the value: on the byte
    // 0xB4, Read(3) gives 4 and Read(5) after it gives 22. A field lying partly past the end gives
    // 0 as a whole, and the cursor stays before it.
    uint32_t Read(int count) {
        if (short_ || uint64_t(count) > bits_ - pos_) {
            short_ = true;
            return 0;
        }
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++pos_) value |= uint32_t((data_[pos_ >> 3] >> (pos_ & 7)) & 1) << i;
        return value;
    }
    // Compares with what is left instead of adding first, so a huge count cannot wrap the cursor.
    void Skip(uint64_t count) {
        if (short_ || count > bits_ - pos_)
            short_ = true;
        else
            pos_ += count;
    }
    bool Short() const { return short_; }
    size_t Byte() const { return size_t(pos_ >> 3); }

private:
    const uint8_t* data_;
    uint64_t bits_;
    uint64_t pos_;
    bool short_ = false;
};

// The number of bits needed to write v: 0 gives 0, 7 gives 3, 8 gives 4.
int ILog(uint32_t v) {
    int n = 0;
    for (; v; v >>= 1) ++n;
    return n;
}

// base^exponent, or anything above `limit` once it passes it.
uint64_t PowerUpTo(uint64_t base, uint32_t exponent, uint64_t limit) {
    if (base <= 1) return base;
    uint64_t v = 1;
    // The limit is tested before each product, so v is at most `limit` when it is multiplied; with
    // 24-bit entry counts the result stays far inside 64 bits.
    for (uint32_t i = 0; i < exponent && v <= limit; ++i) v *= base;
    return v;
}

// The largest r with r^dimensions <= entries (the values of a lookup of
// type 1). `dimensions` is at least 1 here.
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions) {
    // pow may land just beside a whole root, so the loops below settle the answer in integers. For
    // 81 entries of dimension 4 it is 3, since 3^4 = 81 and 4^4 = 256; had floor given 2, the
    // first loop would raise it.
    uint64_t r = uint64_t(std::floor(std::pow(double(entries), 1.0 / dimensions)));
    while (PowerUpTo(r + 1, dimensions, entries) <= entries) ++r;
    while (r > 0 && PowerUpTo(r, dimensions, entries) > entries) --r;
    return r;
}

// One pass over a setup header. It reads the packet in place, so the packet must stay alive until
// Run returns. `channels` must be at least 1, because Mappings takes the width of channels_ - 1 as
// unsigned.
class SetupWalk {
public:
    SetupWalk(const ogg_packet& p, int link, int channels, std::string* why)
        : bits_(p.packet, size_t(p.bytes), 7), link_(link), channels_(channels), why_(why) {}

    // The sections carry no lengths or offsets: each must be read to its exact last bit for the
    // next to start in the right place. The order also fills books_, floors_, residues_ and
    // mappings_ before they are compared with.
    bool Run() {
        return Codebooks() && TimeTransforms() && Floors() && Residues() && Mappings() && Modes() && Framing();
    }

private:
    // Returns false so that a check can end in `return Fail(...)`. The byte reported is where the
    // reader stands after the last field read, which may lie past the field at fault.
    bool Fail(const std::string& what) {
        if (why_)
            *why_ = "ogg: link " + std::to_string(link_) + ", Vorbis setup header byte " +
                    std::to_string(bits_.Byte()) + ": " + what;
        return false;
    }
    // True (with the reason) when the header ran out inside `where`.
    bool Ended(const std::string& where) {
        if (bits_.Short()) Fail("ends inside " + where);
        return bits_.Short();
    }
    // A bad value read past the end is the end's fault, not the value's.
    bool Refuse(const std::string& where, const std::string& what) { return Ended(where) ? false : Fail(what); }
    std::string Item(const char* kind, uint32_t index) { return std::string(kind) + " " + std::to_string(index); }

    bool Codebooks() {
        books_ = bits_.Read(8) + 1;
        for (uint32_t b = 0; b < books_; ++b) {
            const std::string where = Item("codebook", b);
            if (bits_.Read(24) != 0x564342) return Refuse(where, where + " has no sync pattern");
            const uint32_t dimensions = bits_.Read(16);
            const uint32_t entries = bits_.Read(24);
            // A short read gives 0, so without this test a header cut off here would be blamed on
            // its dimension.
            if (Ended(where)) return false;
            // The decoder divides by it, or steps through vectors by it.
            if (dimensions == 0) return Fail(where + " has dimension 0");
            // Codeword lengths: the Kraft sum of the used entries in units
            // of 2^-32, which a complete prefix code brings to exactly 1.
            uint64_t kraft = 0, used = 0;
            // `length` must be 1 to 32 or the shift is out of range. Lengths 1, 2 and 2 add 2^31 +
            // 2^30 + 2^30 = 2^32, a complete code.
            auto take = [&](uint32_t length, uint64_t count) {
                kraft += count << (32 - length);
                used += count;
            };
            if (bits_.Read(1) == 0) {
                // In a sparse book a bit before each entry says whether it is used; an unused
                // entry has no length and adds nothing to the sum.
                const bool sparse = bits_.Read(1) != 0;
                for (uint32_t e = 0; e < entries && !bits_.Short(); ++e)
                    if (!sparse || bits_.Read(1)) take(bits_.Read(5) + 1, 1);
            } else {
                uint32_t length = bits_.Read(5) + 1;
                // Ordered book: each round says how many entries have the current length, then the
                // length grows by one. The count's width follows the entries left: 8 left take 4
                // bits, 3 left take 2. Four bits can say 15, hence the test that e stays within
                // the entries.
                for (uint64_t e = 0; e < entries && !bits_.Short(); ++length) {
                    const uint32_t count = bits_.Read(ILog(uint32_t(entries - e)));
                    e += count;
                    if (e > entries) return Fail(where + " gives lengths to more entries than it has");
                    // Rounds without entries may run past 32, but take must not be called there.
                    if (count && length > 32) return Fail(where + " has codewords longer than 32 bits");
                    if (count) take(length, count);
                }
            }
            if (Ended(where)) return false;
            // The library refuses such a book only when it sets up decoding,
            // and leaves it zeroed behind: the next set-up (after a seek)
            // then decodes with it. One used entry of length 1 is allowed.
            if (used > 0 && kraft != (uint64_t(1) << 32) && !(used == 1 && kraft == (uint64_t(1) << 31)))
                return Fail(where + (kraft > (uint64_t(1) << 32) ? " has more codewords than its lengths allow"
                                                                 : " leaves codewords of its lengths unused"));
            const uint32_t lookup = bits_.Read(4);
            if (lookup == 1 || lookup == 2) {
                bits_.Skip(64);  // minimum and delta
                const uint32_t valueBits = bits_.Read(4) + 1;
                bits_.Skip(1);
                // Type 1 shares one short list among the dimensions, type 2 stores a number for
                // every dimension of every entry: 81 entries of dimension 4 need 3 values or 324.
                const uint64_t values =
                    lookup == 1 ? Lookup1Values(entries, dimensions) : uint64_t(entries) * dimensions;
                bits_.Skip(values * valueBits);
            } else if (lookup != 0) {
                return Refuse(where, where + " has lookup type " + std::to_string(lookup));
            }
            if (Ended(where)) return false;
        }
        return true;
    }

    bool TimeTransforms() {
        const uint32_t count = bits_.Read(6) + 1;
        for (uint32_t i = 0; i < count; ++i)
            if (bits_.Read(16) != 0) return Refuse("the time transforms", Item("time transform", i) + " is not 0");
        return !Ended("the time transforms");
    }

    // Expects a number that was just read. The end is tested first because a short read gives 0,
    // which would pass as codebook 0.
    bool Book(uint32_t book, const std::string& where) {
        if (Ended(where)) return false;
        return book < books_ ||
               Fail(where + " names codebook " + std::to_string(book) + " of " + std::to_string(books_));
    }

    bool Floors() {
        floors_ = bits_.Read(6) + 1;
        for (uint32_t f = 0; f < floors_; ++f) {
            const std::string where = Item("floor", f);
            const uint32_t type = bits_.Read(16);
            if (type == 0) {
                bits_.Skip(8 + 16 + 16 + 6 + 8);
                const uint32_t count = bits_.Read(4) + 1;
                for (uint32_t i = 0; i < count; ++i)
                    if (!Book(bits_.Read(8), where)) return false;
            } else if (type == 1) {
                const uint32_t partitions = bits_.Read(5);
                // The 5-bit partition count reaches 31 and a 4-bit class 15, so the arrays of 32
                // and 16 hold whatever the header says.
                uint32_t classOf[32] = {};
                uint32_t classes = 0;
                for (uint32_t i = 0; i < partitions; ++i) {
                    classOf[i] = bits_.Read(4);
                    // Classes are described up to the highest one named, used or not: partitions
                    // of classes 0 and 3 are followed by four descriptions.
                    classes = std::max(classes, classOf[i] + 1);
                }
                uint32_t classDimensions[16] = {};
                for (uint32_t c = 0; c < classes; ++c) {
                    classDimensions[c] = bits_.Read(3) + 1;
                    const uint32_t subclasses = bits_.Read(2);
                    if (subclasses && !Book(bits_.Read(8), where)) return false;
                    for (uint32_t j = 0; j < (1u << subclasses); ++j) {
                        // Stored one higher than the codebook's number: 0 means no book, 1 means
                        // codebook 0.
                        const uint32_t book = bits_.Read(8);
                        if (book != 0 && !Book(book - 1, where)) return false;
                    }
                }
                bits_.Skip(2);
                const uint32_t rangeBits = bits_.Read(4);
                // A partition has one position for each dimension of its class: 3 dimensions at 7
                // range bits skip 21 bits.
                for (uint32_t i = 0; i < partitions; ++i) bits_.Skip(uint64_t(classDimensions[classOf[i]]) * rangeBits);
            } else {
                return Refuse(where, where + " has type " + std::to_string(type));
            }
            if (Ended(where)) return false;
        }
        return true;
    }

    bool Residues() {
        residues_ = bits_.Read(6) + 1;
        for (uint32_t r = 0; r < residues_; ++r) {
            const std::string where = Item("residue", r);
            const uint32_t type = bits_.Read(16);
            if (type > 2) return Refuse(where, where + " has type " + std::to_string(type));
            const uint32_t begin = bits_.Read(24);
            const uint32_t end = bits_.Read(24);
            if (end < begin) return Refuse(where, where + " ends before it begins");
            bits_.Skip(24);
            const uint32_t classifications = bits_.Read(6) + 1;
            if (!Book(bits_.Read(8), where)) return false;
            uint32_t cascade[64] = {};
            for (uint32_t i = 0; i < classifications; ++i) {
                const uint32_t low = bits_.Read(3);
                const uint32_t high = bits_.Read(1) ? bits_.Read(5) : 0;
                // Each set bit asks for one codebook. A low part of 5 and a high part of 1 give
                // 13, binary 1101, so three book numbers follow for this classification.
                cascade[i] = high * 8 + low;
            }
            // The book numbers come only after the cascades of all classifications, so this cannot
            // be joined with the loop above.
            for (uint32_t i = 0; i < classifications; ++i)
                for (int j = 0; j < 8; ++j)
                    if ((cascade[i] >> j) & 1)
                        if (!Book(bits_.Read(8), where)) return false;
            if (Ended(where)) return false;
        }
        return true;
    }

    bool Mappings() {
        mappings_ = bits_.Read(6) + 1;
        // Two channels take 1 bit, six take 3; three bits reach 7, so the range test below is
        // still needed. For one channel the width is 0: both numbers read as 0, and any coupling
        // is refused as a channel paired with itself.
        const int channelBits = ILog(uint32_t(channels_ - 1));
        for (uint32_t m = 0; m < mappings_; ++m) {
            const std::string where = Item("mapping", m);
            if (bits_.Read(16) != 0) return Refuse(where, where + " is not of type 0");
            const uint32_t submaps = bits_.Read(1) ? bits_.Read(4) + 1 : 1;
            if (bits_.Read(1)) {
                const uint32_t steps = bits_.Read(8) + 1;
                for (uint32_t s = 0; s < steps; ++s) {
                    const uint32_t magnitude = bits_.Read(channelBits);
                    const uint32_t angle = bits_.Read(channelBits);
                    if (Ended(where)) return false;
                    if (magnitude == angle || magnitude >= uint32_t(channels_) || angle >= uint32_t(channels_))
                        return Fail(where + " couples channels " + std::to_string(magnitude) + " and " +
                                    std::to_string(angle) + " of " + std::to_string(channels_));
                }
            }
            if (bits_.Read(2) != 0) return Refuse(where, where + " has reserved bits set");
            // With a single submap the header holds no per-channel numbers, and reading them would
            // shift every field after.
            if (submaps > 1)
                for (int c = 0; c < channels_; ++c)
                    if (bits_.Read(4) >= submaps) return Refuse(where, where + " names a submap it lacks");
            for (uint32_t s = 0; s < submaps; ++s) {
                bits_.Skip(8);
                const uint32_t floor = bits_.Read(8);
                const uint32_t residue = bits_.Read(8);
                if (Ended(where)) return false;
                if (floor >= floors_ || residue >= residues_)
                    return Fail(where + " names floor " + std::to_string(floor) + " and residue " +
                                std::to_string(residue));
            }
        }
        return true;
    }

    bool Modes() {
        const uint32_t count = bits_.Read(6) + 1;
        for (uint32_t i = 0; i < count; ++i) {
            const std::string where = Item("mode", i);
            bits_.Skip(1);
            const uint32_t window = bits_.Read(16);
            const uint32_t transform = bits_.Read(16);
            const uint32_t mapping = bits_.Read(8);
            if (Ended(where)) return false;
            if (window != 0 || transform != 0) return Fail(where + " has an unknown window or transform");
            if (mapping >= mappings_) return Fail(where + " names mapping " + std::to_string(mapping));
        }
        return true;
    }

    // A short read gives 0 here too, and Refuse then reports the early end instead of a missing
    // bit.
    bool Framing() { return bits_.Read(1) == 1 || Refuse("the framing bit", "has no framing bit"); }

    BitReader bits_;
    int link_;
    int channels_;
    std::string* why_;
    uint32_t books_ = 0, floors_ = 0, residues_ = 0, mappings_ = 0;
};

// The length is tested first so that the seven bytes compared exist.
bool IsHeader(const ogg_packet& p, uint8_t type) {
    return p.bytes >= 7 && p.packet[0] == type && std::memcmp(p.packet + 1, "vorbis", 6) == 0;
}

// What is known of one logical stream. Once `done` is set its pages are passed over, until a start
// page uses the serial number again. `link` counts start pages from 0, whatever kind of stream
// they open.
struct Stream {
    ogg_stream_state state;
    int link = 0;
    int packets = 0;  // header packets taken so far
    int channels = 0;
    bool done = false;
};

}  // namespace

// True means that nothing was refused, not that a Vorbis stream was found.
bool CheckVorbisHeaders(const uint8_t* data, size_t size, std::string* why) {
    if (!data) return size == 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::map<int, Stream> streams;
    int links = 0;
    bool ok = true;
    size_t fed = 0;
    constexpr size_t kChunk = 65536;
    while (ok) {
        ogg_page page;
        const int got = ogg_sync_pageout(&sync, &page);
        if (got < 0) continue;  // bytes skipped to the next page
        if (got == 0) {
            if (fed == size) break;
            const size_t n = std::min(kChunk, size - fed);
            char* to = ogg_sync_buffer(&sync, long(n));
            if (!to) break;
            std::memcpy(to, data + fed, n);
            ogg_sync_wrote(&sync, long(n));
            fed += n;
            continue;
        }
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) {
            // A start page for a stream whose headers are not all in yet
            // goes on into that stream, as the library's stream takes it:
            // starting again there would skip the setup header it decodes with.
            auto old = streams.find(serial);
            if (old != streams.end() && old->second.done) {
                // libogg's memory for the old stream has to be freed before the erase drops the
                // only handle to it.
                ogg_stream_clear(&old->second.state);
                streams.erase(old);
                old = streams.end();
            }
            if (old == streams.end()) {
                Stream& s = streams[serial];
                ogg_stream_init(&s.state, serial);
                s.link = links++;
            }
        }
        auto it = streams.find(serial);
        // A page whose start page was not seen belongs to no known stream and is passed over.
        if (it == streams.end() || it->second.done) continue;
        Stream& s = it->second;
        ogg_stream_pagein(&s.state, &page);
        ogg_packet packet;
        int r;
        // `packet` points into memory held by s.state and is good only until the next call on that
        // state, so each packet is dealt with fully inside its round.
        while (ok && !s.done && (r = ogg_stream_packetout(&s.state, &packet)) != 0) {
            if (r < 0) continue;  // a hole; the library finds it too
            if (s.packets == 0) {
                // Another kind of stream, or no Vorbis at all: not ours to check.
                if (!IsHeader(packet, 1) || packet.bytes < 12) {
                    s.done = true;
                    break;
                }
                // Byte 11 follows the type byte, "vorbis" and four version bytes, which is why the
                // test above asks for 12 bytes.
                s.channels = packet.packet[11];
                if (s.channels == 0) {
                    if (why)
                        *why = "ogg: link " + std::to_string(s.link) + ", identification header byte 11: 0 channels";
                    // Ends both loops, so SetupWalk never runs with 0 channels.
                    ok = false;
                }
            } else if (s.packets == 2) {
                // The setup header is the last packet of interest; the second packet is only
                // counted.
                s.done = true;
                if (IsHeader(packet, 5)) ok = SetupWalk(packet, s.link, s.channels, why).Run();
            }
            ++s.packets;
        }
    }
    // Refusals leave the loop through `ok` instead of returning, so libogg's memory is freed here
    // for them as well.
    for (auto& [serial, s] : streams) ogg_stream_clear(&s.state);
    ogg_sync_clear(&sync);
    return ok;
}

}  // namespace platform::sound
