#include "platform/sound/ogg_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/sound/vorbis_headers.h"
#include "tools/sound/ogg_writer.h"

#include <algorithm>
#include <cstring>

namespace {

using platform::sound::MemoryStream;
using platform::sound::OggDecoder;

// Whatever the decoder asks of the bytes, it gets nothing from outside them.
TEST(MemoryStream, ReadsAndSeeksStayWithinTheBytes) {
    enum Op { kRead, kSeek };
    struct Step {
        Op op;
        int64_t a;  // kRead: item size; kSeek: offset
        int64_t b;  // kRead: item count; kSeek: origin
        int64_t result;
        int64_t tell;
        int first;  // kRead: the first byte read, -1 for none
    };
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    const int64_t kMin = std::numeric_limits<int64_t>::min();
    // clang-format off
    struct Case {
        const char* what;
        size_t size;
        std::vector<Step> steps;
    } cases[] = {
        {"whole items only", 10, {{kRead, 4, 4, 2, 8, 1}, {kRead, 4, 1, 0, 8, -1}, {kRead, 1, 4, 2, 10, 9}}},
        {"no items of size zero", 10, {{kRead, 0, 4, 0, 0, -1}}},
        {"a count past the end is cut", 10, {{kRead, 1, int64_t(1) << 40, 10, 10, 1}}},
        {"nothing past the end",
         10,
         {{kSeek, 0, SEEK_END, 0, 10, -1}, {kRead, 1, 8, 0, 10, -1}, {kSeek, 1, SEEK_END, -1, 10, -1}}},
        {"back from the end",
         10,
         {{kSeek, -3, SEEK_END, 0, 7, -1}, {kRead, 2, 4, 1, 9, 8}, {kSeek, -9, SEEK_CUR, 0, 0, -1}}},
        {"nothing before the start", 10, {{kSeek, 4, SEEK_SET, 0, 4, -1}, {kSeek, -5, SEEK_CUR, -1, 4, -1},
                                          {kSeek, -1, SEEK_SET, -1, 4, -1}}},
        {"offsets that would overflow",
         10,
         {{kSeek, 5, SEEK_SET, 0, 5, -1}, {kSeek, kMax, SEEK_CUR, -1, 5, -1}, {kSeek, kMin, SEEK_CUR, -1, 5, -1},
          {kSeek, kMin, SEEK_END, -1, 5, -1}}},
        {"an unknown origin", 10, {{kSeek, 0, 7, -1, 0, -1}}},
        {"no bytes at all", 0, {{kRead, 1, 1, 0, 0, -1}, {kSeek, 0, SEEK_SET, 0, 0, -1}, {kSeek, 1, SEEK_SET, -1, 0, -1}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.size);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i + 1);
        MemoryStream stream(bytes.data(), bytes.size());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            const std::string where = std::string(c.what) + ", step " + std::to_string(i);
            std::vector<uint8_t> out(16, 0);
            if (s.op == kRead) {
                EXPECT_EQ(int64_t(stream.Read(out.data(), size_t(s.a), size_t(s.b))), s.result) << where;
                EXPECT_EQ(out[0], s.first < 0 ? 0 : s.first) << where;
            } else {
                EXPECT_EQ(stream.Seek(s.a, int(s.b)), s.result) << where;
            }
            EXPECT_EQ(stream.Tell(), s.tell) << where;
        }
    }
}

std::vector<int16_t> Sine(uint16_t channels, uint32_t rate, uint32_t frames) {
    std::vector<int16_t> pcm(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            pcm[size_t(i) * channels + c] =
                int16_t(std::lround((c ? -12000 : 12000) * std::sin(2 * M_PI * 441.0 * double(i) / rate)));
    return pcm;
}

TEST(OggDecoder, DecodesWhatWasEncoded) {
    const std::vector<int16_t> pcm = Sine(2, 44100, 44100);
    const std::vector<uint8_t> file = tools::sound::WriteOgg(2, 44100, pcm);
    ASSERT_FALSE(file.empty());
    OggDecoder ogg;
    ASSERT_TRUE(ogg.Open(file.data(), file.size()));
    EXPECT_TRUE(ogg.IsOpen());
    EXPECT_EQ(ogg.GetChannels(), 2);
    EXPECT_EQ(ogg.GetRate(), 44100);
    EXPECT_EQ(ogg.GetPcmLength(), 44100);
    std::vector<int16_t> out(pcm.size() + 100);
    EXPECT_EQ(ogg.Read(out.data(), uint32_t(out.size() * 2)), pcm.size() * 2);
    double err = 0, energy = 0;
    for (size_t i = 2000; i < 88000; ++i) {
        err += std::pow(double(out[i]) - pcm[i], 2);
        energy += std::pow(double(pcm[i]), 2);
    }
    EXPECT_LT(err / energy, 0.01);           // lossy, but the same sound
    EXPECT_EQ(ogg.Read(out.data(), 4), 0u);  // at the end
    // Seeking to the start decodes the same samples again.
    ASSERT_TRUE(ogg.SeekTime(0.0));
    std::vector<int16_t> again(2000);
    EXPECT_EQ(ogg.Read(again.data(), 4000), 4000u);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), out.begin()));

    // Opening another stream lets go of the first.
    const std::vector<uint8_t> mono = tools::sound::WriteOgg(1, 22050, Sine(1, 22050, 2205));
    ASSERT_TRUE(ogg.Open(mono.data(), mono.size()));
    EXPECT_EQ(ogg.GetChannels(), 1);
    EXPECT_EQ(ogg.GetRate(), 22050);
    EXPECT_EQ(ogg.GetPcmLength(), 2205);
}

TEST(OggDecoder, OpensNothingThatIsNotVorbis) {
    const std::vector<uint8_t> good = tools::sound::WriteOgg(2, 44100, Sine(2, 44100, 4410));
    std::vector<uint8_t> noise(500);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"noise", noise},
        {"no bytes", {}},
        {"cut inside the first header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"not an Ogg page", badMagic},
    };
    for (const Case& c : cases) {
        OggDecoder ogg;
        EXPECT_FALSE(ogg.Open(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_FALSE(ogg.IsOpen()) << c.what;
        EXPECT_EQ(ogg.GetChannels(), 0) << c.what;
        EXPECT_EQ(ogg.GetRate(), 0) << c.what;
        EXPECT_LT(ogg.GetPcmLength(), 0) << c.what;
        uint8_t out[8] = {};
        EXPECT_EQ(ogg.Read(out, sizeof out), 0u) << c.what;
        EXPECT_FALSE(ogg.SeekTime(0.0)) << c.what;
    }
    OggDecoder ogg;
    EXPECT_FALSE(ogg.Open(nullptr, 100));
    ASSERT_TRUE(ogg.Open(good.data(), good.size()));
    ogg.Close();
    EXPECT_FALSE(ogg.IsOpen());
    uint8_t out[8] = {};
    EXPECT_EQ(ogg.Read(out, sizeof out), 0u);
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The tone of the fuzz seed stereo.ogg, sample for sample, so the same
// encoder gives the same bytes.
std::vector<int16_t> SeedTone(uint16_t channels, uint32_t rate, uint32_t frames) {
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < channels; ++c)
            samples.push_back(int16_t(12000.0 * std::sin(6.283185307 * (440.0 + 220.0 * c) * i / rate)));
    return samples;
}

// Damage inside a codec header with the page checksums made right again, so
// the pages reach the codec instead of being dropped.
std::vector<uint8_t> Patched(std::vector<uint8_t> file, size_t at, std::vector<uint8_t> was, std::vector<uint8_t> now) {
    EXPECT_TRUE(at + was.size() <= file.size() && std::equal(was.begin(), was.end(), file.begin() + long(at)))
        << "the encoder's output moved; find the byte to damage again";
    std::copy(now.begin(), now.end(), file.begin() + long(at));
    tools::sound::RecomputeOggChecksums(file.data(), file.size());
    return file;
}

// The first codebook sits byte-aligned right after the setup header's
// packet type, "vorbis" and the codebook count: sync pattern, then its
// dimension in 16 bits.
size_t FirstCodebookDimension(const std::vector<uint8_t>& file) {
    const uint8_t tag[] = {5, 'v', 'o', 'r', 'b', 'i', 's'};
    auto it = std::search(file.begin(), file.end(), std::begin(tag), std::end(tag));
    EXPECT_NE(it, file.end());
    return size_t(it - file.begin()) + 7 + 1 + 3;
}

// The file with its second page (the comment and setup headers) flagged as
// the start of a stream again: the library reads it on into the stream it
// began, so the walk must too.
std::vector<uint8_t> SecondPageFlaggedAsStart(std::vector<uint8_t> file) {
    const uint8_t capture[] = {'O', 'g', 'g', 'S'};
    auto first = std::search(file.begin(), file.end(), std::begin(capture), std::end(capture));
    auto second = std::search(first + 1, file.end(), std::begin(capture), std::end(capture));
    EXPECT_NE(second, file.end());
    if (second != file.end()) second[5] |= 0x02;
    tools::sound::RecomputeOggChecksums(file.data(), file.size());
    return file;
}

// A chained file plays as one stream in the format of its first link, so a
// later link in another format is refused, not played at the wrong pitch.
// Headers that would make the decoding library divide by zero or step by
// nothing are refused before it sees them.
TEST(OggDecoder, RefusesChainsThatChangeFormatAndHeadersTheLibraryTrusts) {
    const auto a = tools::sound::WriteOgg(2, 44100, Sine(2, 44100, 4410));
    const auto sameFormat = tools::sound::WriteOgg(2, 44100, Sine(2, 44100, 2205), 0.4f, 2);
    const auto mono = tools::sound::WriteOgg(1, 44100, Sine(1, 44100, 4410), 0.4f, 2);
    const auto slower = tools::sound::WriteOgg(2, 22050, Sine(2, 22050, 2205), 0.4f, 3);
    const auto seed = tools::sound::WriteOgg(2, 44100, SeedTone(2, 44100, 4410), 0.1f);
    const size_t dim = FirstCodebookDimension(a);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int64_t frames;  // -1: refused
        const char* reason;
    } cases[] = {
        {"two links in one format", Concat(a, sameFormat), 4410 + 2205, ""},
        {"a second link in mono", Concat(a, mono), -1, "link 1 has 1 channels at 44100 Hz, link 0 has 2 at 44100 Hz"},
        {"a third link at half the rate", Concat(Concat(a, sameFormat), slower), -1,
         "link 2 has 2 channels at 22050 Hz"},
        // The fuzz seed stereo.ogg with codeword lengths of a residue's book
        // that leave its tree incomplete: libvorbis 1.3.7 refuses the book
        // when decoding is set up, keeps it zeroed, and after a rewind
        // divides by its dimension of 0 in res2_inverse.
        {"a codebook whose lengths leave codewords unused", Patched(seed, 3249, {0x08, 0xA1}, {0xF8, 0x55}), -1,
         "codebook 32 leaves codewords of its lengths unused"},
        {"that codebook behind a second start page of its stream",
         SecondPageFlaggedAsStart(Patched(seed, 3249, {0x08, 0xA1}, {0xF8, 0x55})), -1,
         "codebook 32 leaves codewords of its lengths unused"},
        {"a second start page of its stream in a sound file", SecondPageFlaggedAsStart(a), 4410, ""},
        {"the first codebook of dimension 0", Patched(a, dim, {a[dim], a[dim + 1]}, {0, 0}), -1,
         "codebook 0 has dimension 0"},
        {"a codebook without its sync pattern", Patched(a, dim - 3, {'B', 'C', 'V'}, {'B', 'C', 'W'}), -1,
         "codebook 0 has no sync pattern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OggDecoder ogg;
        std::string why;
        const bool opened = ogg.Open(c.bytes.data(), c.bytes.size(), &why);
        EXPECT_EQ(opened, c.frames >= 0) << why;
        if (opened) {
            EXPECT_EQ(ogg.GetPcmLength(), c.frames);
            std::vector<int16_t> out(size_t(c.frames) * 2 + 64);
            EXPECT_EQ(ogg.Read(out.data(), uint32_t(out.size() * 2)), uint32_t(c.frames) * 4);
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            EXPECT_FALSE(ogg.IsOpen());
        }
    }
}

// The walk refuses nothing our encoder makes, at any rate, channel count and
// quality the game's music could use.
TEST(OggDecoder, HeaderWalkPassesEveryEncoding) {
    for (uint32_t rate : {8000u, 11025u, 22050u, 32000u, 44100u, 48000u, 96000u})
        for (uint16_t channels : {uint16_t(1), uint16_t(2)})
            for (float quality : {-0.1f, 0.4f, 1.0f}) {
                const auto file = tools::sound::WriteOgg(channels, rate, Sine(channels, rate, rate / 10), quality);
                std::string why;
                EXPECT_TRUE(platform::sound::CheckVorbisHeaders(file.data(), file.size(), &why))
                    << rate << " Hz, " << channels << " channels, quality " << quality << ": " << why;
            }
}

}  // namespace
