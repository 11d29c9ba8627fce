#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace game {

// Folds a stage's state into one 64-bit value per frame, so two runs of the
// same input can be compared frame by frame. Each stage task adds its own
// part (GameBaseTask::HashState); only what play and playback share goes in.
// FNV-1a over the values' bytes: fixed, and the same in every build.
class StateHasher {
public:
    void AddBytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    void Add(int32_t v) { AddBytes(&v, sizeof v); }
    void Add(uint32_t v) { AddBytes(&v, sizeof v); }
    void Add(uint64_t v) { AddBytes(&v, sizeof v); }
    void Add(bool v) { Add(static_cast<int32_t>(v)); }
    // By its bits: -0 and 0, or two NaNs, are different states.
    void Add(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(bits);
    }

    uint64_t Get() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace game
