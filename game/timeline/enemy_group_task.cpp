#include "game/timeline/enemy_group_task.h"

#include <algorithm>
#include <limits>

#include "game/enemy/enemy_manager_task.h"
#include "game/stage_data.h"
#include "game/stage_task.h"

namespace game {

namespace {
bool IsCountedSlot(int32_t slot) { return slot >= 1 && slot < EnemyGroupManagerTask::kKillSlots; }
}  // namespace

int32_t EnemyGroupManagerTask::GetKillCounter(int32_t slot) const {
    return slot >= 0 && slot < kKillSlots ? killCounters_[static_cast<size_t>(slot)] : 0;
}

void EnemyGroupManagerTask::AddToKillCounter(int32_t slot, int32_t count) {
    if (!IsCountedSlot(slot) || count <= 0) return;
    int32_t& counter = killCounters_[static_cast<size_t>(slot)];
    // Saturates rather than wrapping into a count that is already cleared.
    counter =
        counter > std::numeric_limits<int32_t>::max() - count ? std::numeric_limits<int32_t>::max() : counter + count;
}

void EnemyGroupManagerTask::CountKill(int32_t slot) {
    if (slot < 0 || slot >= kKillSlots) return;
    int32_t& counter = killCounters_[static_cast<size_t>(slot)];
    if (counter > std::numeric_limits<int32_t>::min()) --counter;
}

void EnemyGroupManagerTask::HashState(StateHasher& h) const {
    for (int32_t counter : killCounters_) h.Add(counter);
    const auto groups = GetChildren();
    h.Add(static_cast<int32_t>(groups.size()));
    for (const auto& child : groups) static_cast<const EnemyGroupTask*>(child.get())->HashState(h);
}

EnemyGroupTask::EnemyGroupTask(AppGame* game, StageTask* stage, int32_t group)
    : GameBaseTask("EnemyGroupTask", game, stage), group_(group) {}

EnemyGroupTask::EnemyGroupTask(StageTask* stage, AppGame* game, int32_t group, int32_t slot)
    : GameBaseTask("EnemyGroupTask", game, stage), group_(group), killSlot_(slot) {}

void EnemyGroupTask::Start() {
    StageTask* stage = GetStageTask();
    const StageData* data = stage ? stage->GetStageData().get() : nullptr;
    const std::optional<EnemyGroup> row = data ? data->GetGroup(group_) : std::nullopt;
    if (!row) return;  // no members: the first update ends the group
    firstMember_ = row->firstMember;
    // Only the members the file holds: a count reaching past them would be
    // read from outside the table.
    const int32_t available = firstMember_ >= 0 && firstMember_ < data->GetGroupMemberCount()
                                  ? data->GetGroupMemberCount() - firstMember_
                                  : 0;
    memberCount_ = std::clamp(row->memberCount, 0, available);
    if (killSlot_ != 0) {
        if (auto groups = stage->GetEnemyGroupManager()) groups->AddToKillCounter(killSlot_, memberCount_);
    }
}

void EnemyGroupTask::Update(qor::GameTime*) {
    ++frameCounter_;
    // An empty group has nothing to make: it ends in its first update.
    if (nextMember_ >= memberCount_) {
        SetDead();
        return;
    }
    StageTask* stage = GetStageTask();
    const StageData* data = stage ? stage->GetStageData().get() : nullptr;
    if (!data) return;
    EnemyManagerTask* enemies = stage->GetEnemyManagerTask();
    // A member listed out of order is made as soon as its offset has come,
    // not skipped for ever.
    while (nextMember_ < memberCount_) {
        const std::optional<GroupMember> member = data->GetGroupMember(firstMember_ + nextMember_);
        if (!member || member->frameOffset > frameCounter_) break;
        if (enemies)
            enemies->CreateEnemy(data->GetSpawnRecord(member->spawn), Vector2{member->x, member->y}, killSlot_);
        ++nextMember_;
    }
    if (nextMember_ >= memberCount_) SetDead();
}

void EnemyGroupTask::HashState(StateHasher& h) const {
    h.Add(group_);
    h.Add(killSlot_);
    h.Add(frameCounter_);
    h.Add(nextMember_);
}

}  // namespace game
