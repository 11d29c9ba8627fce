#pragma once
#include <array>
#include <cstdint>

#include "game/game_base_task.h"

namespace game {

// The parent of every running enemy group, and the kill counters through
// which sets wait for groups to be destroyed. Slot 0 counts nothing: it
// only falls.
class EnemyGroupManagerTask : public GameBaseTask {
public:
    static constexpr int32_t kKillSlots = 256;

    EnemyGroupManagerTask(AppGame* game, StageTask* stage) : GameBaseTask("EnemyGroupManagerTask", game, stage) {}

    void HashState(StateHasher& h) const override;

    // 0 for a slot outside 0..255, which a set's wait takes as cleared.
    int32_t GetKillCounter(int32_t slot) const;
    // A counted group's members; slot 0 and slots outside 1..255 are not
    // counted.
    void AddToKillCounter(int32_t slot, int32_t count);
    // An enemy of the slot destroyed; nothing for a slot outside 0..255.
    void CountKill(int32_t slot);

private:
    std::array<int32_t, kKillSlots> killCounters_{};
};

// One enemy group: creates its members through the enemy manager once their
// frame offsets are reached, and dies after the last.
class EnemyGroupTask : public GameBaseTask {
public:
    EnemyGroupTask(AppGame* game, StageTask* stage, int32_t group);
    // A group counted in a kill slot.
    EnemyGroupTask(StageTask* stage, AppGame* game, int32_t group, int32_t slot);

    void Start() override;
    void Update(qor::GameTime* time) override;
    void HashState(StateHasher& h) const override;

    int32_t GetGroup() const { return group_; }
    int32_t GetKillSlot() const { return killSlot_; }
    int32_t GetFirstMember() const { return firstMember_; }
    int32_t GetMemberCount() const { return memberCount_; }
    int32_t GetFrameCounter() const { return frameCounter_; }
    int32_t GetNextMember() const { return nextMember_; }

private:
    int32_t firstMember_ = 0;
    int32_t group_;
    int32_t killSlot_ = 0;
    int32_t memberCount_ = 0;
    int32_t frameCounter_ = -1;
    int32_t nextMember_ = 0;
};

}  // namespace game
