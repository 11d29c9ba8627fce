#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/rig/stage_rig.h"

namespace stage_rig {

// The rig's stage in training, its failing steps failing the test, with
// what the stage tests count.
class StageRig : public rig::StageRig {
public:
    // `withServices` runs the application's Initialize (in a folder of its
    // own) for the texture accessor that models and effects need.
    explicit StageRig(bool withServices = false);

    int32_t LiveEnemies() const;
    int32_t EnemiesMade() const;
    uint64_t Hash() const;
};

// The word index of the timeline chunk's first word in the file, for tests
// that put words there that the assembler refuses to write.
uint32_t TimelineOffset(const std::vector<uint8_t>& bytes);
uint32_t BodyOffset(const std::vector<uint8_t>& bytes, int chunk);
void PutWord(std::vector<uint8_t>* bytes, uint32_t offset, int32_t value);
int32_t GetWord(const std::vector<uint8_t>& bytes, uint32_t offset);

// A spawn record "s" whose enemy waits long and has no model, for stages
// that only count their enemies.
extern const char* const kIdleEnemySource;

}  // namespace stage_rig
