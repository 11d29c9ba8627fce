/*
 * Checks how sound data is loaded and read, and how sound file names are interpreted. WAVE files
 * are assembled chunk by chunk and then spoiled in single bytes, while Vorbis files come from the
 * project's own Ogg writer. Both classes follow the same course: Load accepts or refuses the data,
 * Read hands out PCM bytes and reports how many, and Rewind goes back to the start. A refused load
 * must leave a data size of zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/sound_data.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/sound_fixtures.h"
#include "tools/file_bytes.h"
#include "tools/sound/ogg_writer.h"

using fixtures::Chunk;
using fixtures::FmtChunkData;
using fixtures::RiffFile;
using fixtures::ToBinData;
using qor::audio::OggData;
using qor::audio::WaveData;

namespace {
// The values count up from start and wrap after 255, so a byte's value tells its position in short
// buffers: Bytes(40) holds 1 to 40.
std::vector<uint8_t> Bytes(size_t n, uint8_t start = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(start + i);
    return v;
}
}  // namespace

TEST(WaveData, ParsesOnlySoundPcmFiles) {
    const auto fmt = FmtChunkData(1, 2, 22050, 16);
    const auto pcm = Bytes(40);
    auto truncated = RiffFile({{"fmt ", fmt}, {"data", pcm}});
    // The data chunk still claims 40 bytes, but only 39 are left.
    truncated.resize(truncated.size() - 1);
    auto oversized = RiffFile({{"fmt ", fmt}, {"data", pcm}});
    // The chunk's size field is the four bytes just before its contents, lowest byte first, so
    // this turns 40 into 41. It works because data is the last chunk and has an even length, with
    // no pad byte behind it.
    oversized[oversized.size() - pcm.size() - 4] = 41;  // data size one past the file
    // Fourteen bytes end just before the bits-per-sample field of a PCM format chunk.
    std::vector<uint8_t> shortFmt(fmt.begin(), fmt.begin() + 14);
    auto notWave = RiffFile({{"fmt ", fmt}, {"data", pcm}});
    // Byte 8 is the first letter of the WAVE tag.
    notWave[8] = 'X';
    auto pastEnd = RiffFile({{"LIST", Bytes(4)}, {"fmt ", fmt}, {"data", pcm}});
    // The first chunk's tag is at 12 and its size at 16, so the claimed length goes from 4 to 255.
    pastEnd[16] = 0xFF;  // LIST claims far more than there is
    // Unknown chunks are skipped wherever they stand, and a 3-byte chunk takes up 4 bytes because
    // of its padding. The format must come before the data. The header-only case has 11 bytes, one
    // less than a full RIFF header.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool ok;
        uint32_t size;
    } cases[] = {
        {"plain", RiffFile({{"fmt ", fmt}, {"data", pcm}}), true, 40},
        {"LIST between fmt and data", RiffFile({{"fmt ", fmt}, {"LIST", Bytes(10)}, {"data", pcm}}), true, 40},
        {"odd chunk with pad byte", RiffFile({{"fmt ", fmt}, {"junk", Bytes(3)}, {"data", pcm}}), true, 40},
        {"data before fmt", RiffFile({{"data", pcm}, {"fmt ", fmt}}), false, 0},
        {"float format tag", RiffFile({{"fmt ", FmtChunkData(3, 2, 22050, 32)}, {"data", pcm}}), false, 0},
        {"no data chunk", RiffFile({{"fmt ", fmt}}), false, 0},
        {"truncated data", truncated, false, 0},
        {"oversized data", oversized, false, 0},
        {"short fmt chunk", RiffFile({{"fmt ", shortFmt}, {"data", pcm}}), false, 0},
        {"no channels", RiffFile({{"fmt ", FmtChunkData(1, 0, 22050, 16)}, {"data", pcm}}), false, 0},
        {"not WAVE", notWave, false, 0},
        {"header only", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, false, 0},
        {"chunk past the end", pastEnd, false, 0},
    };
    for (const Case& c : cases) {
        WaveData w;
        EXPECT_EQ(w.Load(ToBinData(c.file)), c.ok) << c.name;
        EXPECT_EQ(w.GetDataSize(), c.size) << c.name;
        if (c.ok) {
            EXPECT_EQ(w.GetChannels(), 2u);
            EXPECT_EQ(w.GetSamplesPerSec(), 22050u);
            EXPECT_EQ(w.GetBitsPerSample(), 16u);
            std::vector<uint8_t> got(40);
            uint32_t n = 0;
            w.Read(got.data(), 40, &n);
            EXPECT_EQ(got, pcm) << c.name;
        }
    }
}

TEST(WaveData, ParsesFromTheBufferOffset) {
    auto file = RiffFile({{"fmt ", FmtChunkData(1, 1, 8000, 8)}, {"data", Bytes(6)}});
    // Eight foreign bytes now precede the RIFF tag, so loading succeeds only if parsing begins at
    // the buffer's offset instead of its first byte.
    file.insert(file.begin(), 8, 0xEE);
    auto bytes = ToBinData(file);
    bytes->SetOffset(8);
    WaveData w;
    ASSERT_TRUE(w.Load(bytes));
    EXPECT_EQ(w.GetDataSize(), 6u);
}

TEST(WaveData, ReadStopsAtTheEndAndRewinds) {
    WaveData w;
    ASSERT_TRUE(w.Load(ToBinData(RiffFile({{"fmt ", FmtChunkData(1, 1, 8000, 8)}, {"data", Bytes(10)}}))));
    uint8_t buf[4];
    std::vector<uint32_t> reads;
    for (int i = 0; i < 4; ++i) {
        uint32_t n = 99;
        // Read returns true even when nothing is left, so a caller has to look at the count to
        // notice the end. Ten bytes in steps of four give 4, 4, 2 and 0.
        EXPECT_TRUE(w.Read(buf, 4, &n));
        reads.push_back(n);
    }
    EXPECT_EQ(reads, (std::vector<uint32_t>{4, 4, 2, 0}));
    w.Rewind();
    uint32_t n = 0;
    w.Read(buf, 4, &n);
    // The buffer last received the bytes 9 and 10, so a 1 here proves that reading began again at
    // the first byte.
    EXPECT_EQ(buf[0], 1);
    w.Close();
    EXPECT_EQ(w.GetDataSize(), 0u);
    EXPECT_EQ(w.GetChannels(), 0u);
}

TEST(OggData, RoundTripOfAGeneratedPiece) {
    // One second of a 441 Hz sine, stereo.
    std::vector<int16_t> pcm(44100 * 2);
    for (size_t i = 0; i < 44100; ++i) {
        const int16_t v = int16_t(std::lround(12000 * std::sin(2 * M_PI * 441.0 * double(i) / 44100.0)));
        pcm[2 * i] = v;
        // The right channel is the left one negated, so swapped or merged channels would show up
        // as a large error.
        pcm[2 * i + 1] = int16_t(-v);
    }
    const auto file = tools::sound::WriteOgg(2, 44100, pcm);
    ASSERT_FALSE(file.empty());
    OggData ogg;
    ASSERT_TRUE(ogg.Load(ToBinData(file)));
    // 44,100 frames of two 16-bit samples make 176,400 bytes.
    EXPECT_EQ(ogg.GetDataSize(), 176400u);
    EXPECT_EQ(ogg.GetChannels(), 2u);
    EXPECT_EQ(ogg.GetSamplesPerSec(), 44100u);
    EXPECT_EQ(ogg.GetBitsPerSample(), 16u);
    // There is room for 100 samples more than the piece has, so the count shows that Read stops at
    // the end of the sound.
    std::vector<int16_t> out(44100 * 2 + 100);
    uint32_t got = 0;
    ASSERT_TRUE(ogg.Read(out.data(), uint32_t(out.size() * 2), &got));
    EXPECT_EQ(got, 176400u);
    double err = 0, energy = 0;
    // The first 1,000 frames and the last 100 are left out of the comparison. The limit is one
    // percent of the signal's energy; pure silence would score 1.
    for (size_t i = 2000; i < 88000; ++i) {
        err += std::pow(double(out[i]) - pcm[i], 2);
        energy += std::pow(double(pcm[i]), 2);
    }
    EXPECT_LT(err / energy, 0.01);  // lossy, but the same sound
    // Rewind starts the decode over.
    ogg.Rewind();
    std::vector<int16_t> again(2000);
    ogg.Read(again.data(), 4000, &got);
    EXPECT_EQ(got, 4000u);
    // The second decode is compared with the first and not with the source, because only the
    // decoder's own output can match exactly.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), out.begin()));
}

TEST(OggData, RejectsDataThatIsNotVorbis) {
    OggData ogg;
    EXPECT_FALSE(ogg.Load(ToBinData(Bytes(500))));
    EXPECT_FALSE(ogg.Load(ToBinData({})));
    EXPECT_FALSE(ogg.Load(nullptr));
    EXPECT_EQ(ogg.GetDataSize(), 0u);
    uint32_t got = 7;
    // One variable serves as both target and count, which works because its four bytes are enough
    // for the request. With nothing loaded, Read succeeds and reports zero.
    EXPECT_TRUE(ogg.Read(&got, 4, &got));
    EXPECT_EQ(got, 0u);
}

// A file on disk reads as the same bytes in memory would.
TEST(OggData, LoadsFromAFile) {
    fixtures::TempDir dir;
    const std::string path = dir.File("tone.ogg");
    ASSERT_TRUE(tools::WriteFileBytes(path, tools::sound::WriteOgg(1, 22050, std::vector<int16_t>(2205, 0))));
    ASSERT_TRUE(tools::WriteFileBytes(dir.File("junk.ogg"), Bytes(300)));
    OggData ogg;
    ASSERT_TRUE(ogg.LoadFile(path.c_str()));
    // 2,205 mono samples of two bytes each, a tenth of a second.
    EXPECT_EQ(ogg.GetDataSize(), 4410u);
    EXPECT_EQ(ogg.GetChannels(), 1u);
    EXPECT_EQ(ogg.GetSamplesPerSec(), 22050u);
    EXPECT_FALSE(ogg.LoadFile(dir.File("missing.ogg").c_str()));
    // A failed load also drops the piece that was loaded before it.
    EXPECT_EQ(ogg.GetDataSize(), 0u);
    EXPECT_FALSE(ogg.LoadFile(dir.File("junk.ogg").c_str()));
    EXPECT_FALSE(ogg.LoadFile(nullptr));
}

// An effect number needs "se" and exactly three digits, optionally followed by the loop mark, an
// underscore right before the extension. The two answers are independent: "title_.ogg" loops
// without having a number. Zero is a valid number, as in "se000.wav", so -1 stands for none.
TEST(SoundNames, EffectNumbersAndLoopMarks) {
    struct Case {
        const char* name;
        int number;
        bool loop;
    } cases[] = {
        {"se012.wav", 12, false}, {"se012_.wav", 12, true}, {"se999_.wav", 999, true}, {"se000.wav", 0, false},
        {"se12.wav", -1, false},  {"sf012.wav", -1, false}, {"se012a.wav", -1, false}, {"se01", -1, false},
        {"title_.ogg", -1, true}, {"title.ogg", -1, false}, {"_.ab", -1, false},       {"", -1, false},
        {"a_.ogg", -1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qor::audio::ParseSEName(c.name), c.number) << c.name;
        EXPECT_EQ(qor::audio::HasLoopMark(c.name), c.loop) << c.name;
    }
    EXPECT_EQ(qor::audio::ParseSEName(nullptr), -1);
    EXPECT_FALSE(qor::audio::HasLoopMark(nullptr));
}
