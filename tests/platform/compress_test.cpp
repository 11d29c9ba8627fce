/*
 * Round-trips generated text through DeflateZlib and InflateZlib and checks that inflating
 * succeeds only when the stream is whole and the caller's output size is exact. Text makes
 * compressible input and Deflate turns it into a stream; a table of cases then damages that stream
 * or shifts the expected size. Separate tests cover empty and null buffers, inflating on several
 * threads at once, and an output buffer too small for deflating.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/compress/deflate.h"
#include "platform/compress/inflate.h"

namespace {

using platform::compress::DeflateZlib;
using platform::compress::DeflateZlibBound;
using platform::compress::InflateZlib;

// The seed shifts the row numbers, so texts of different seeds differ from their first line:
// Text(2, 1) gives rows 1 and 8, Text(2) gives rows 0 and 7.
std::vector<uint8_t> Text(int lines, int seed = 0) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "row " + std::to_string(i * 7 + seed) + "\tvalue " + std::to_string(i) + "\n";
    return {text.begin(), text.end()};
}

// The buffer starts at the bound and is cut to the count DeflateZlib returns. A failure returns 0,
// so it shows up as an empty vector, which is why callers assert that the stream is not empty.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(DeflateZlibBound(bytes.size()));
    const size_t n = DeflateZlib(bytes.data(), bytes.size(), out.data(), out.size());
    out.resize(n);
    return out;
}

// Every way the stream and the expected size can disagree. Only the exact
// stream with the exact size inflates; the rest fail without touching
// anything outside the output buffer (the sanitizer build checks that).
struct InflateCase {
    const char* what;
    void (*change)(std::vector<uint8_t>& stream);
    // Added to the text's real length to give the size the caller claims to expect.
    long outSizeDelta;
    bool inflates;
};

// clang-format off
const InflateCase kInflateCases[] = {
    {"whole stream, exact size", [](std::vector<uint8_t>&) {}, 0, true},
    {"room for one byte less than the stream gives", [](std::vector<uint8_t>&) {}, -1, false},
    {"expects one byte more than the stream gives", [](std::vector<uint8_t>&) {}, +1, false},
    {"last byte of the stream missing", [](std::vector<uint8_t>& s) { s.pop_back(); }, 0, false},
    {"stream cut in half", [](std::vector<uint8_t>& s) { s.resize(s.size() / 2); }, 0, false},
    {"one byte of garbage after the stream", [](std::vector<uint8_t>& s) { s.push_back(0x7F); }, 0, false},
    {"a zero byte after the stream", [](std::vector<uint8_t>& s) { s.push_back(0); }, 0, false},
    {"a second stream after the first", [](std::vector<uint8_t>& s) {
         // The copy is needed because insert may not take its range from the vector it grows: a
         // reallocation would invalidate the iterators.
         const auto again = s;
         s.insert(s.end(), again.begin(), again.end());
     }, 0, false},
    {"checksum wrong", [](std::vector<uint8_t>& s) { s.back() ^= 1; }, 0, false},
    {"wrapper header not zlib", [](std::vector<uint8_t>& s) { s[0] = 0x1F; }, 0, false},
    {"bytes flipped in the middle", [](std::vector<uint8_t>& s) {
         // Starting at 4 spares the two-byte zlib header, and the upper bound spares the four
         // checksum bytes at the end, so only compressed data is damaged. Writing i + 4 on the
         // left keeps a short stream from wrapping the unsigned subtraction.
         for (size_t i = 4; i + 4 < s.size(); i += 5) s[i] ^= 0xA5;
     }, 0, false},
    {"no input at all", [](std::vector<uint8_t>& s) { s.clear(); }, 0, false},
};
// clang-format on

class InflateZlibTest : public ::testing::TestWithParam<InflateCase> {};

TEST_P(InflateZlibTest, InflatesOnlyTheExactWholeStream) {
    const auto text = Text(300);
    auto stream = Deflate(text);
    ASSERT_FALSE(stream.empty());
    GetParam().change(stream);
    // The sum is done in signed long so that a delta of -1 subtracts one before the result becomes
    // a size_t.
    const size_t outSize = static_cast<size_t>(static_cast<long>(text.size()) + GetParam().outSizeDelta);
    std::vector<uint8_t> out(outSize);
    const uint8_t dummy = 0;
    // data() of an emptied vector may be null. The dummy keeps the pointer valid, so this case
    // tests zero length and not a null input.
    const bool ok = InflateZlib(stream.empty() ? &dummy : stream.data(), stream.size(), out.data(), out.size());
    EXPECT_EQ(ok, GetParam().inflates);
    if (GetParam().inflates) {
        EXPECT_EQ(out, text);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, InflateZlibTest, ::testing::ValuesIn(kInflateCases), [](const auto& test) {
    std::string name;
    // Test names may hold only letters, digits and underscores and must be unique, so two
    // descriptions may not differ in punctuation alone. The cast matters because isalnum is
    // undefined for negative char values.
    for (const char* c = test.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(InflateZlib, EmptyPayloadInflatesToNothingAndNullBuffersAreRefused) {
    const auto stream = Deflate({});
    ASSERT_FALSE(stream.empty());
    // A null output is accepted here because nothing is to be written; the same null with a
    // nonzero size is refused below.
    EXPECT_TRUE(InflateZlib(stream.data(), stream.size(), nullptr, 0));
    uint8_t one = 0;
    EXPECT_FALSE(InflateZlib(stream.data(), stream.size(), &one, 1));
    EXPECT_FALSE(InflateZlib(nullptr, 0, &one, 1));
    const auto text = Text(10);
    const auto full = Deflate(text);
    EXPECT_FALSE(InflateZlib(full.data(), full.size(), nullptr, text.size()));
}

// Each thread has its own decompressor: streams inflated side by side on
// several threads all come out whole.
TEST(InflateZlib, ThreadsInflateSideBySide) {
    constexpr int kThreads = 4;
    std::vector<std::vector<uint8_t>> texts, streams;
    for (int t = 0; t < kThreads; ++t) {
        texts.push_back(Text(2000 + 500 * t, t));
        streams.push_back(Deflate(texts.back()));
    }
    // One slot for each thread, allocated before they start, so the counters need no lock. They
    // are read only after the joins.
    std::vector<int> good(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([&, t] {
            std::vector<uint8_t> out(texts[t].size());
            for (int i = 0; i < 40; ++i) {
                // Without the clearing, the right bytes left by an earlier round could hide a call
                // that reports success but writes nothing.
                std::fill(out.begin(), out.end(), 0);
                if (InflateZlib(streams[t].data(), streams[t].size(), out.data(), out.size()) && out == texts[t])
                    ++good[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(good, std::vector<int>(kThreads, 40));
}

TEST(DeflateZlib, FailsWhenTheStreamDoesNotFitAndRoundTripsWhenItDoes) {
    const auto text = Text(100);
    std::vector<uint8_t> small(8);
    EXPECT_EQ(DeflateZlib(text.data(), text.size(), small.data(), small.size()), 0u);
    EXPECT_EQ(DeflateZlib(nullptr, 4, small.data(), small.size()), 0u);
    const auto stream = Deflate(text);
    ASSERT_FALSE(stream.empty());
    EXPECT_LT(stream.size(), text.size());
    std::vector<uint8_t> out(text.size());
    ASSERT_TRUE(InflateZlib(stream.data(), stream.size(), out.data(), out.size()));
    EXPECT_EQ(out, text);
}

}  // namespace
