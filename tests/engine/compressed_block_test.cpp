/*
 * Checks the packed block format and the buffer class that packs and unpacks itself in place.
 * Blocks come from the tool-side packer or from Compress, are changed by table entries where a
 * test needs that, and then go through both BinData::Decompress and the free function
 * DecompressBlock. The tables mark the border between what is tolerated, such as a short zero pad
 * or a wrong recorded total, and what must fail without altering the buffer. Several tests also
 * pin down the zero padding to whole words that readers depend on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/content/bin_data.h"
#include "engine/content/compressed_block.h"
#include "tools/content/packed_block_writer.h"

namespace {

// Turns a description into a legal GoogleTest case name, so the descriptions within one table must
// stay distinct after other characters become underscores.
template <class Info>
std::string CaseName(const Info& info) {
    std::string name;
    for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Little-endian read without alignment needs. The caller must supply four readable bytes.
uint32_t U32At(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The buffer keeps the exact byte count: 15 bytes in give a size of 15, with no rounding to words.
qor::BinData BufferOf(const std::vector<uint8_t>& bytes) {
    qor::BinData b;
    b.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return b;
}

// Returns a copy, so a snapshot taken before an operation can be compared with the buffer after
// it.
std::vector<uint8_t> Bytes(const qor::BinData& b) { return {b.GetData(), b.GetData() + b.GetSize()}; }

// Five bytes occupy two words, so eight are readable although the size says five. Append writes
// from byte 5, over the pad, and brings the size to 8.
TEST(BinDataTest, SizeFiveHoldsTwoZeroWordsAndAppendKeepsThem) {
    qor::BinData b(5, nullptr);
    ASSERT_NE(b.GetData(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(b.GetData(), b.GetData() + 8), std::vector<uint8_t>(8, 0));
    const uint8_t more[3] = {1, 2, 3};
    EXPECT_TRUE(b.Append(more, 3));
    EXPECT_EQ(b.GetSize(), 8u);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 2, 3}));
}

TEST(BinDataTest, AppendIsRefusedForPackedBufferAndNullSource) {
    std::vector<uint8_t> text(100, 'a');
    qor::BinData b = BufferOf(text);
    EXPECT_FALSE(b.Append(nullptr, 4));
    EXPECT_EQ(b.GetSize(), 100u);
    ASSERT_TRUE(b.Compress());
    // Taken after packing, to show that the refused Append leaves the packed bytes alone.
    const auto packed = Bytes(b);
    EXPECT_FALSE(b.Append("x", 1));
    EXPECT_EQ(Bytes(b), packed);
}

// The tag's first four letters without the rest of the header must not count as packed.
TEST(BinDataTest, FourBytesOfTagAloneAreNotPacked) { EXPECT_FALSE(BufferOf({'C', 'O', 'M', 'P'}).IsCompressed()); }

// The 16-byte header holds the tag, the total length at byte 8 and the unpacked size at byte 12,
// with the stream behind it. The buffer's size is the total rounded up to a word: a total of 29
// would give 32.
TEST(BinDataTest, PackingHundredZerosWritesTheHeaderAndRoundTrips) {
    qor::BinData b(100, nullptr);
    ASSERT_TRUE(b.Compress());
    const uint8_t* d = b.GetData();
    EXPECT_EQ(std::memcmp(d, "COMP0100", 8), 0);
    EXPECT_EQ(U32At(d + 12), 100u);
    const uint32_t total = U32At(d + 8);
    EXPECT_GT(total, 16u);
    EXPECT_EQ(b.GetSize(), (total + 3) / 4 * 4);
    EXPECT_FALSE(b.Compress()) << "a packed buffer is not packed again";
    ASSERT_TRUE(b.Decompress());
    EXPECT_EQ(Bytes(b), std::vector<uint8_t>(100, 0));
}

TEST(BinDataTest, UnpackingTenBytesGivesTwelveWithZeroPad) {
    const std::string text = "0123456789";
    // Uses the tool's packer because Compress refuses inputs this short.
    qor::BinData b = BufferOf(tools::PackBlock(text.data(), text.size()));
    ASSERT_TRUE(b.IsCompressed());
    ASSERT_TRUE(b.Decompress());
    ASSERT_EQ(b.GetSize(), 12u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), 10), text);
    EXPECT_EQ(b.GetData()[10], 0);
    EXPECT_EQ(b.GetData()[11], 0);
}

TEST(BinDataTest, PackingFailsAndKeepsBytesWhenSmallOrIncompressible) {
    // Fifteen equal bytes would pack well, but the block header alone takes 16.
    std::vector<uint8_t> small(15, 7);
    qor::BinData a = BufferOf(small);
    EXPECT_FALSE(a.Compress());
    EXPECT_EQ(Bytes(a), small);

    std::vector<uint8_t> noise(256);
    uint32_t x = 1;
    // Unsigned arithmetic wraps, which the generator relies on, and the fixed start value gives
    // the same noise in each run. The top byte is used because the low bits of such a generator
    // repeat quickly.
    for (auto& v : noise) v = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    qor::BinData b = BufferOf(noise);
    EXPECT_FALSE(b.Compress());
    EXPECT_EQ(Bytes(b), noise);
}

// Copies share the storage but keep their own offsets, so unpacking through a changes what b sees,
// while b still points four bytes in.
TEST(BinDataTest, CopiesWithOtherOffsetsShareTheUnpackedBytes) {
    const std::string text(64, 'q');
    qor::BinData a = BufferOf(tools::PackBlock(text.data(), text.size()));
    qor::BinData b(a);
    b.SetOffset(4);
    ASSERT_TRUE(a.Decompress());
    EXPECT_EQ(b.GetSize(), 64u);
    EXPECT_EQ(b.GetCurrentPointer(), a.GetData() + 4);
    EXPECT_EQ(b.GetCurrentPointer()[0], 'q');
}

// Damaged blocks: each must fail, leave the buffer packed and unchanged,
// and never read or write outside it (the sanitizer build checks that).
struct DamagedBlock {
    const char* what;
    // A plain function pointer suffices because the lambdas capture nothing. The vector may change
    // its length, but the 16 header bytes must remain, as the test reads the claimed size without
    // a length check.
    void (*damage)(std::vector<uint8_t>&);
};

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// clang-format off
const DamagedBlock kDamagedBlocks[] = {
    {"stream cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
    {"header only", [](std::vector<uint8_t>& b) { b.resize(16); }},
    {"unpacked size zero", [](std::vector<uint8_t>& b) { PutU32(b, 12, 0); }},
    {"unpacked size larger than the stream can hold", [](std::vector<uint8_t>& b) { PutU32(b, 12, 0xFFFF'FFF0u); }},
    {"unpacked size larger than what the stream gives", [](std::vector<uint8_t>& b) { PutU32(b, 12, 5000); }},
    {"unpacked size smaller than the stream", [](std::vector<uint8_t>& b) { PutU32(b, 12, 100); }},
    {"stream bytes flipped", [](std::vector<uint8_t>& b) {
         // Starts at 18 to spare the 16-byte block header and the two-byte zlib header, so the
         // damage is met in the compressed data.
         for (size_t i = 18; i < b.size(); i += 3) b[i] ^= 0x5A;
     }},
    {"adler checksum wrong", [](std::vector<uint8_t>& b) { b.back() ^= 1; }},
    {"garbage after the stream", [](std::vector<uint8_t>& b) { b.insert(b.end(), {'j', 'u', 'n', 'k'}); }},
    {"more zero bytes after the stream than any chunk pads", [](std::vector<uint8_t>& b) { b.resize(b.size() + 16); }},
    {"word pad after the stream not zero", [](std::vector<uint8_t>& b) { b.insert(b.end(), {0, 0, 1}); }},
    {"a second stream after the first", [](std::vector<uint8_t>& b) {
         // Copied first, because a vector may not insert a range of its own elements.
         const std::vector<uint8_t> again(b.begin() + 16, b.end());
         b.insert(b.end(), again.begin(), again.end());
     }},
    {"zero pad past a recorded total that cuts the stream", [](std::vector<uint8_t>& b) {
         // The last checksum byte now looks like padding and the recorded total agrees with that,
         // so only the unfinished stream gives the damage away.
         PutU32(b, 8, static_cast<uint32_t>(b.size() - 1));
         b.back() = 0;
     }},
};
// clang-format on

class DamagedBlockTest : public ::testing::TestWithParam<DamagedBlock> {};

TEST_P(DamagedBlockTest, FailsAndLeavesTheBufferPacked) {
    std::string text;
    // Makes 70 + 720 + 900 = 1,690 bytes. The false sizes 5,000 and 100 in the table lie on either
    // side of this.
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    auto block = tools::PackBlock(text.data(), text.size());
    GetParam().damage(block);
    qor::BinData b = BufferOf(block);
    const auto before = Bytes(b);
    EXPECT_FALSE(b.Decompress());
    EXPECT_EQ(Bytes(b), before);
    // The same block into a caller's buffer as large as the header asks
    // (within reason) fails as well.
    const uint32_t claimed = qor::GetCompressedBlockSize(block.data());
    // The limit of 65,536 keeps a false claim from causing a huge allocation. The extra byte means
    // that for smaller claims the failure is not due to lack of room, and that a claim of 0 still
    // gives a usable buffer.
    std::vector<uint8_t> out(std::min<uint32_t>(claimed, 1u << 16) + 1);
    EXPECT_EQ(qor::DecompressBlock(out.data(), static_cast<uint32_t>(out.size()), block.data(),
                                   static_cast<uint32_t>(block.size())),
              0u);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedBlockTest, ::testing::ValuesIn(kDamagedBlocks),
                         [](const auto& test) { return CaseName(test); });

// What a reader meets in intact files: the block exactly as long as the
// archive entry, packed in place and padded to a whole word, or padded to
// the 16 bytes of a replay chunk, with the
// recorded total right or (since it is never trusted) anything at all.
struct IntactBlock {
    const char* what;
    void (*change)(std::vector<uint8_t>&);
};

// Up to 15 zero bytes may follow the stream; the damage table shows that 16 are refused.
const IntactBlock kIntactBlocks[] = {
    {"exact length", [](std::vector<uint8_t>&) {}},
    {"one zero pad byte", [](std::vector<uint8_t>& b) { b.push_back(0); }},
    {"three zero pad bytes", [](std::vector<uint8_t>& b) { b.resize(b.size() + 3); }},
    {"fifteen zero bytes of a replay chunk's padding", [](std::vector<uint8_t>& b) { b.resize(b.size() + 15); }},
    {"recorded total zero", [](std::vector<uint8_t>& b) { PutU32(b, 8, 0); }},
    {"recorded total past the end", [](std::vector<uint8_t>& b) { PutU32(b, 8, 0xFFFF'FFFFu); }},
};

class IntactBlockTest : public ::testing::TestWithParam<IntactBlock> {};

TEST_P(IntactBlockTest, UnpacksToTheRecordedSize) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    auto block = tools::PackBlock(text.data(), text.size());
    GetParam().change(block);
    qor::BinData b = BufferOf(block);
    ASSERT_TRUE(b.Decompress());
    // Compares only the text's 1,690 bytes, as the unpacked buffer is rounded up to whole words.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), text.size()), text);
    // Exactly as large as the recorded size, so an unpacker that needed spare room or wrote the
    // pad here would fail.
    std::string out(text.size(), '\0');
    EXPECT_EQ(qor::DecompressBlock(out.data(), static_cast<uint32_t>(out.size()), block.data(),
                                   static_cast<uint32_t>(block.size())),
              text.size());
    EXPECT_EQ(out, text);
}

INSTANTIATE_TEST_SUITE_P(Table, IntactBlockTest, ::testing::ValuesIn(kIntactBlocks),
                         [](const auto& test) { return CaseName(test); });

TEST(CompressedBlockTest, PackedInPlaceRoundTripsForEveryPadLength) {
    // Sizes whose packed stream ends at each offset within a word.
    int seen = 0;
    // Tries lengths until the packed totals have shown each remainder modulo 4, with a limit of
    // 400 so that the loop ends.
    for (uint32_t n = 64; n < 400 && seen != 0xF; ++n) {
        std::string text;
        uint32_t x = n;
        // The top four bits choose one of 16 letters, 'a' to 'p', so the text looks random yet can
        // still be packed.
        for (uint32_t i = 0; i < n; ++i) text += static_cast<char>('a' + ((x = x * 1664525u + 1013904223u) >> 28));
        qor::BinData b = BufferOf(std::vector<uint8_t>(text.begin(), text.end()));
        if (!b.Compress()) continue;
        // Sets one bit per remainder: a total of 57 gives 57 % 4 = 1 and sets bit 1. All four bits
        // make 0xF.
        seen |= 1 << (U32At(b.GetData() + 8) % 4);
        ASSERT_TRUE(b.Decompress()) << n;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), n), text);
    }
    // Without this check the test could pass with lengths that failed to pack and were skipped.
    EXPECT_EQ(seen, 0xF) << "every pad length was tried";
}

TEST(CompressedBlockTest, RecordedSizeAboveCapacityFailsWithoutInflating) {
    const std::string text(300, 'z');
    auto block = tools::PackBlock(text.data(), text.size());
    // One byte short of the 300 recorded. The 0xEE fill shows that nothing was written before the
    // refusal.
    std::vector<uint8_t> small(299, 0xEE);
    EXPECT_EQ(qor::DecompressBlock(small.data(), 299, block.data(), static_cast<uint32_t>(block.size())), 0u);
    EXPECT_EQ(small, std::vector<uint8_t>(299, 0xEE));
}

TEST(CompressedBlockTest, FreeFunctionsRefuseNullAndShortInput) {
    uint8_t out[64];
    const auto block = tools::PackBlock("abc", 3);
    EXPECT_FALSE(qor::IsCompressedBlock(nullptr));
    // The literal is as long as a full header, so it is the wrong tag that gives 0.
    EXPECT_EQ(qor::GetCompressedBlockSize("PACK0100xxxxxxxx"), 0u);
    EXPECT_EQ(qor::GetCompressedBlockSize(block.data()), 3u);
    EXPECT_EQ(qor::DecompressBlock(nullptr, 64, block.data(), static_cast<uint32_t>(block.size())), 0u);
    // Both 15s are one byte less than the block header, first as input length and then as output
    // capacity.
    EXPECT_EQ(qor::DecompressBlock(out, 64, block.data(), 15), 0u);
    EXPECT_EQ(qor::CompressBlock(out, 15, "abc", 3), 0u);
    // The same block and buffer succeed with proper lengths, so the refusals above came from the
    // arguments.
    EXPECT_EQ(qor::DecompressBlock(out, 64, block.data(), static_cast<uint32_t>(block.size())), 3u);
}

}  // namespace
