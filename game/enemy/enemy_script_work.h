#pragma once
#include <cstdint>
#include <vector>

#include "game/enemy/enemy_mover.h"
#include "game/state_hash.h"

namespace game {

class EnemyTask;
class StageData;

// One thread of an enemy's script: a program counter into the stage's code
// (chunk C4), a wait, a call stack and its own motion. Step runs it for one
// frame: instructions until one makes it wait, then the motion step.
//
// Code from a foreign stage file cannot run away: an opcode that cannot be
// executed, a pc or an operand outside the code, a call stack past
// kMaxCallDepth, or more than kInstructionBudget instructions in one frame
// (a loop without a wait) ends the thread.
class EnemyScriptWork {
public:
    static constexpr int32_t kMaxCallDepth = 256;
    static constexpr int32_t kInstructionBudget = 16384;

    // `code` outlives the thread (the enemy holds the stage data).
    EnemyScriptWork(EnemyTask* owner, int32_t slot, const StageData* code, int32_t entry);
    virtual ~EnemyScriptWork();
    EnemyScriptWork(const EnemyScriptWork&) = delete;
    EnemyScriptWork& operator=(const EnemyScriptWork&) = delete;

    // One frame of the thread. The motion step runs also while the motion
    // holds the thread and after it has finished. Inline where the enemy
    // steps its threads.
    void Step() {
        ++frameCounter_;
        // A waiting thread, most of them in most frames, only counts down:
        // what the first turn of RunInstructions' loop would do.
        if (wait_ > 0 && !motion_.IsHolding() && !finished_ && !released_)
            --wait_;
        else
            RunInstructions();
        if (!released_) motion_.Step();
    }

    // A thread whose slot was given to a new thread in the middle of its
    // step: it executes nothing more and the enemy lets it go after the step.
    void Release() { released_ = true; }
    bool IsReleased() const { return released_; }

    EnemyTask* GetOwner() const { return owner_; }
    int32_t GetSlot() const { return slot_; }
    int32_t GetFrameCounter() const { return frameCounter_; }
    int32_t GetPc() const { return pc_; }
    void SetPc(int32_t pc) { pc_ = pc; }
    int32_t GetIp() const { return ip_; }
    int32_t GetWait() const { return wait_; }
    void SetWait(int32_t wait) { wait_ = wait; }
    bool IsWaitingForScreen() const { return waitScreenIn_; }
    bool IsFinished() const { return finished_; }
    int32_t GetSyncNode() const { return syncNode_; }
    const std::vector<int32_t>& GetCallStack() const { return callStack_; }
    EnemyMover& GetMotion() { return motion_; }
    const EnemyMover& GetMotion() const { return motion_; }

    void HashState(StateHasher& h) const;

private:
    // The frame's instructions, until one makes the thread wait.
    void RunInstructions();
    // Runs the instruction at ip_ whose operands were checked to be in the code.
    void Execute(int32_t op);
    int32_t Int(int32_t operand) const;
    float Float(int32_t operand) const;
    bool Bool(int32_t operand) const;
    const char* String(int32_t operand) const;
    // Script variable i, or null outside 0..15.
    float* Var(int32_t operand) const;
    void Call(int32_t target);

    EnemyTask* owner_;
    int32_t slot_;
    const StageData* code_;
    int32_t frameCounter_ = 0;
    int32_t pc_;
    int32_t ip_;
    int32_t wait_ = 0;
    bool waitScreenIn_ = false;
    bool finished_ = false;
    bool released_ = false;
    int32_t syncNode_ = -1;
    std::vector<int32_t> callStack_;
    EnemyMover motion_;
};

}  // namespace game
