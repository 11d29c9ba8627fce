#include "platform/sound/ogg_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "tools/sound/ogg_writer.h"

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
    EXPECT_LT(err / energy, 0.01);  // lossy, but the same sound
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

}  // namespace
