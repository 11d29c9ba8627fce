#pragma once
#include <cstdint>

#include "game/game_base_task.h"

namespace game {

class EnemyGroupManagerTask;

// The parent of every running enemy set.
class EnemySetManagerTask : public GameBaseTask {
public:
    EnemySetManagerTask(AppGame* game, StageTask* stage) : GameBaseTask("EnemySetManagerTask", game, stage) {}
    void HashState(StateHasher& h) const override;
};

// One enemy set of the timeline: a small program that starts enemy groups,
// waits for frames or for a kill slot to be cleared, runs a timer, plays
// sounds, music and an effect, and ends.
class EnemySetTask : public GameBaseTask {
public:
    enum Op : int32_t {
        kEnd = -1,
        kNop = 0,
        kStartGroup = 1,
        kStartCountedGroup = 2,
        kSetTimer = 3,
        kEndIfTimerOut = 4,
        kWaitKills = 5,
        kWait = 6,
        kPlaySound = 7,
        kPlayBgm = 8,
        kFadeOutBgm = 9,
        kPlayEffect = 10,
    };

    // `marker` is the word index of the set's marker (-1) in the timeline.
    EnemySetTask(AppGame* game, StageTask* stage, int32_t marker);

    void Update(qor::GameTime* time) override;
    void HashState(StateHasher& h) const override;

    static void SpawnGroup(EnemyGroupManagerTask* manager, int32_t group);
    static void SpawnCountedGroup(EnemyGroupManagerTask* manager, int32_t group, int32_t slot);

    int32_t GetMarker() const { return marker_; }
    int32_t GetFrameCounter() const { return frameCounter_; }
    int32_t GetIp() const { return ip_; }
    int32_t GetTimer() const { return timer_; }
    int32_t GetWait() const { return wait_; }
    int32_t GetKillWait() const { return killWait_; }
    int32_t GetKillSlot() const { return killSlot_; }

private:
    // Runs the operation at ip; false when the set has ended.
    bool Execute();

    int32_t marker_;
    int32_t frameCounter_ = -1;
    int32_t ip_ = 2;  // the first operation after the marker and the start frame
    int32_t timer_ = 0;
    int32_t wait_ = 0;
    int32_t killWait_ = 0;
    int32_t killSlot_ = 0;
};

}  // namespace game
