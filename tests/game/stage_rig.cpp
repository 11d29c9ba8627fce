/*
 * Lets tests run a stage and count its enemies, and read or patch single 32-bit words of an
 * assembled stage file. The counts give 0 while there is no stage, but Hash needs one. Offsets are
 * in bytes: a test takes one from TimelineOffset or BodyOffset, adds 4 for each word, and passes
 * it to PutWord or GetWord.
 */
#include "tests/game/stage_rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/enemy/enemy_manager_task.h"
#include "game/state_hash.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/stage_fixtures.h"

namespace stage_rig {

const char* const kIdleEnemySource = R"([enemies]
idle hp=10
[spawns]
s type=idle main=idle_main death=gone
[code]
idle_main:
  Wait 100000
gone:
  End
)";

StageRig::StageRig(bool withServices)
    : rig::StageRig([&] {
          rig::Options options = fixtures::RigOptions();
          options.services = withServices;
          options.playKind = game::GameContext::kTraining;
          return options;
      }()) {}

int32_t StageRig::LiveEnemies() const {
    const game::EnemyManagerTask* enemies = Stage() ? Stage()->GetEnemyManagerTask() : nullptr;
    return enemies ? enemies->GetLiveEnemyCount() : 0;
}

int32_t StageRig::EnemiesMade() const {
    const game::EnemyManagerTask* enemies = Stage() ? Stage()->GetEnemyManagerTask() : nullptr;
    return enemies ? enemies->GetTableSize() : 0;
}

uint64_t StageRig::Hash() const {
    game::StateHasher h;
    Stage()->HashState(h);
    return h.Value();
}

uint32_t BodyOffset(const std::vector<uint8_t>& bytes, int chunk) {
    auto data = game::LoadStageData(fixtures::MakeBinData(bytes));
    EXPECT_TRUE(data);
    return data ? data->GetBodyOffset(chunk) : 0;
}

uint32_t TimelineOffset(const std::vector<uint8_t>& bytes) { return BodyOffset(bytes, game::stage_file::kTimeline); }

void PutWord(std::vector<uint8_t>* bytes, uint32_t offset, int32_t value) {
    // ASSERT_LE returns on failure, so a word crossing the end fails the test and is not written.
    ASSERT_LE(offset + 4, bytes->size());
    std::memcpy(bytes->data() + offset, &value, 4);
}

int32_t GetWord(const std::vector<uint8_t>& bytes, uint32_t offset) {
    int32_t v = 0;
    // Out of range reads as 0 without failing the test, just like a stored zero.
    if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

}  // namespace stage_rig
