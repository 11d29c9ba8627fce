#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace game {

// A 64-bit FNV-1a over the stage's state, fed field by field by each stage
// task (GameBaseTask::HashState). Floats go in by their bits, so a replay
// that drifts by one rounding changes the value; every value goes in as its
// little-endian bytes, so the value is the same on every machine.
class StateHasher {
public:
    static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr uint64_t kPrime = 0x100000001b3ull;

    void AddBytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= kPrime;
        }
    }
    void Add(uint32_t v) { AddWord(v, 4); }
    void Add(int32_t v) { AddWord(static_cast<uint32_t>(v), 4); }
    void Add(uint64_t v) { AddWord(v, 8); }
    void Add(int64_t v) { AddWord(static_cast<uint64_t>(v), 8); }
    void Add(bool v) { AddWord(v ? 1u : 0u, 1); }
    void Add(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        AddWord(bits, 4);
    }

    uint64_t Value() const { return hash_; }

private:
    void AddWord(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            hash_ ^= static_cast<uint8_t>(v >> (8 * i));
            hash_ *= kPrime;
        }
    }

    uint64_t hash_ = kOffsetBasis;
};

}  // namespace game
