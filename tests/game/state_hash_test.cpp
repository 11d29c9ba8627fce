/*
 * Pins the state hasher to standard FNV-1a 64 and to a fixed byte order, and checks that floats
 * are hashed by their bits and not by their value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/state_hash.h"

namespace {

TEST(StateHasher, Fnv1a64OverLittleEndianBytes) {
    // The published FNV-1a 64 values.
    struct Case {
        const char* text;
        uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const Case& c : cases) {
        game::StateHasher h;
        h.AddBytes(c.text, std::strlen(c.text));
        EXPECT_EQ(h.Value(), c.hash) << c.text;
    }
    // A word goes in low byte first, whatever the machine.
    game::StateHasher word, bytes;
    // Low byte first, 0x64636261 is 61 62 63 64, the letters abcd.
    word.Add(static_cast<uint32_t>(0x64636261u));
    bytes.AddBytes("abcd", 4);
    EXPECT_EQ(word.Value(), bytes.Value());
}

TEST(StateHasher, FloatsCountByTheirBits) {
    auto of = [](float f) {
        game::StateHasher h;
        h.Add(f);
        return h.Value();
    };
    EXPECT_NE(of(0.0f), of(-0.0f)) << "equal floats of different bits are different states";
    EXPECT_NE(of(1.0f), of(std::nextafter(1.0f, 2.0f)));
    // A NaN is not equal to itself, but the same bits must still give the same hash.
    EXPECT_EQ(of(NAN), of(NAN));
}

}  // namespace
