/*
 * Interprets one script thread of an enemy: words of the stage's code become calls on the enemy or
 * on the thread's own mover. RunInstructions fetches and checks an instruction, moves pc_ past it
 * and hands it to Execute, which reads operands relative to ip_. It goes on until a wait, a
 * holding movement or the end of the thread stops it. Variables belong to the enemy, while the
 * call stack, the wait and the motion belong to the thread.
 */
#include "game/enemy/enemy_script_work.h"

#include "engine/math/deterministic.h"
#include "game/enemy/enemy_task.h"
#include "game/enemy_script_table.h"
#include "game/stage_data.h"

namespace game {

namespace {

using qor::math::DegreesToAngle;

// Opcodes as the stage's code numbers them (enemy_script_table.h names them).
enum Op : int32_t {
    // Matched against words read from the stage data, so renumbering one changes what existing
    // scripts do.
    kNone = 0,
    kBullet = 2,
    kCreateEnemy = 3,
    kCreateChild = 4,
    kWait = 5,
    kEnd = 6,
    kDebugOut = 7,
    kSetActivePlayerCollision = 9,
    kSetActiveShotCollision = 10,
    kSetActiveCurveFollow = 11,
    kSetExclusiveAttack = 12,
    kSetScreenOutAutoDelete = 13,
    kMovePath = 15,
    kMoveFollow = 16,
    kMoveAbsPos = 17,
    kMoveRelPos = 18,
    kMoveRandAbsPos = 19,
    kMoveRandRelPos = 20,
    kSetAbsVel = 21,
    kSetRelVel = 22,
    kSetAbsAcc = 23,
    kSetRelAcc = 24,
    kSetJerk = 25,
    kSetMaxVel = 26,
    kSetMinVel = 27,
    kSetAngleFollow = 28,
    kSetAbsAngle = 29,
    kSetRelAngle = 30,
    kSetAbsAvel = 31,
    kSetRelAvel = 32,
    kSetAbsAacc = 33,
    kSetRelAacc = 34,
    kSetAjerk = 35,
    kSetMaxAvel = 36,
    kSetMinAvel = 37,
    kSetVar = 39,
    kAddVar = 40,
    kJump = 41,
    kJumpZ = 42,
    kJumpNZ = 43,
    kCall = 44,
    kCallZ = 45,
    kCallNZ = 46,
    kCreateSubTask = 47,
    kSetActiveMotion = 52,
    kSetMotionFrame = 53,
    kSetMotionSpeed = 54,
    kSetSyncNodeRot = 55,
    kPlaySound = 57,
    kPlayEffect = 58,
    kShowHitPointGauge = 59,
    kSetHitPointJump = 60,
    kForceHitPointJump = 61,
    kWaitScreenIn = 62,
    kCreateItem = 63,
};

}  // namespace

// The mover's constructor asks this thread for its owner, so owner_ must be initialized before
// motion_; the declaration order in the class decides that.
EnemyScriptWork::EnemyScriptWork(EnemyTask* owner, int32_t slot, const StageData* code, int32_t entry)
    : owner_(owner), slot_(slot), code_(code), pc_(entry), ip_(entry), motion_(this) {}

EnemyScriptWork::~EnemyScriptWork() = default;

// Operand 1 is the first, as word 0 is the opcode. The base is ip_ because pc_ has already moved
// on when a command executes. A word that cannot be read counts as 0.
int32_t EnemyScriptWork::Int(int32_t operand) const { return code_->GetCodeWord(ip_ + operand).value_or(0); }

float EnemyScriptWork::Float(int32_t operand) const { return code_->GetCodeFloat(ip_ + operand).value_or(0.0f); }

// Only the low byte counts: 0x100 reads as false.
bool EnemyScriptWork::Bool(int32_t operand) const { return (Int(operand) & 0xFF) != 0; }

const char* EnemyScriptWork::String(int32_t operand) const { return code_->GetCodeString(ip_ + operand); }

// The operand is the variable's index, not its value. The result can be null, so callers test it
// before use.
float* EnemyScriptWork::Var(int32_t operand) const { return owner_->GetVar(Int(operand)); }

void EnemyScriptWork::Call(int32_t target) {
    // A call too deep ends the whole thread rather than being skipped, which also bounds runaway
    // recursion.
    if (static_cast<int32_t>(callStack_.size()) >= kMaxCallDepth) {
        finished_ = true;
        return;
    }
    // pc_ already points past the call instruction, so this is the return address.
    callStack_.push_back(pc_);
    pc_ = target;
}

void EnemyScriptWork::RunInstructions() {
    int32_t executed = 0;
    // Holding is tested first, so a wait does not count down while a movement holds the thread. It
    // is tested again after each instruction, so a command that starts a holding movement is the
    // last one run in this call.
    while (!motion_.IsHolding() && !finished_ && !released_) {
        if (wait_ > 0) {
            // Wait 2 leaves 1 in the call that executes it and 0 in the next, and the script goes
            // on in the third. A wait of 0 or less does not pause.
            --wait_;
            break;
        }
        if (waitScreenIn_ && !owner_->HasEnteredScreen()) {
            waitScreenIn_ = false;
            break;
        }
        // A script that loops without waiting would never leave this function; using up the budget
        // ends the thread for good, not just for this call.
        if (!code_ || executed >= kInstructionBudget) {
            finished_ = true;
            break;
        }
        ip_ = pc_;
        const std::optional<int32_t> op = code_->GetCodeWord(ip_);
        // Jump and call targets are not checked when they are taken: a bad one fails here, at the
        // next fetch, and ends the thread, as does an opcode without an operand count. A command
        // with 2 operands at word 10 needs words 10 to 12, so a code size of at least 13.
        const int32_t operands = op ? GetEnemyCommandOperandCount(*op) : -1;
        // The last operand must lie inside the code too.
        if (operands < 0 || static_cast<int64_t>(ip_) + operands >= code_->GetCodeSize()) {
            finished_ = true;
            break;
        }
        // Set before Execute so that jumps can overwrite it and calls can save it. One operand at
        // word 10 gives 12.
        pc_ = ip_ + 1 + operands;
        ++executed;
        Execute(*op);
    }
}

void EnemyScriptWork::Execute(int32_t op) {
    EnemyTask& owner = *owner_;
    EnemyMover& m = motion_;
    switch (op) {
        case kBullet: owner.AddBulletGenerator(Int(1), Int(2), m.GetAngle()); break;
        case kCreateEnemy: owner.CreateEnemyAtNode(Int(1), Int(2)); break;
        case kCreateChild: owner.CreateChildAtNode(Int(1), Int(2)); break;
        case kWait: wait_ = Int(1); break;
        case kEnd:
            // The same opcode returns from a subroutine and, at the outermost level, ends the
            // thread.
            if (callStack_.empty()) {
                finished_ = true;
            } else {
                pc_ = callStack_.back();
                callStack_.pop_back();
            }
            break;
        case kDebugOut:
            if (const char* text = String(1)) owner.DebugOut(text, false, 0);
            break;
        case kSetActivePlayerCollision: owner.SetFlag(EnemyTask::kFlagPlayerCollision, Bool(1)); break;
        case kSetActiveShotCollision: owner.SetFlag(EnemyTask::kFlagShotCollision, Bool(1)); break;
        case kSetActiveCurveFollow: owner.SetFlag(EnemyTask::kFlagFaceMotion, Bool(1)); break;
        case kSetExclusiveAttack: owner.SetFlag(EnemyTask::kFlagExclusive, Bool(1)); break;
        case kSetScreenOutAutoDelete: owner.SetFlag(EnemyTask::kFlagScreenOutAutoDelete, Bool(1)); break;
        case kMovePath: m.StartPath(String(1), Int(2), Bool(3)); break;
        case kMoveFollow: m.StartFollow(DegreesToAngle(Float(1)), Float(2), Int(3), Bool(4)); break;
        case kMoveAbsPos: m.StartMoveTo(Float(1), Float(2), Int(3), Bool(4)); break;
        case kMoveRelPos: m.StartMoveTo(m.GetX() + Float(1), m.GetY() + Float(2), Int(3), Bool(4)); break;
        case kMoveRandAbsPos: m.StartMoveToRandom(Float(1), Float(2), Float(3), Float(4), Int(5), Bool(6)); break;
        case kMoveRandRelPos: m.StartMoveByRandom(Float(1), Float(2), Float(3), Float(4), Int(5), Bool(6)); break;
        case kSetAbsVel: m.RampSpeed(Bool(3), Float(1), Int(2)); break;
        // Relative commands take the current value once, when they start. Speed 2 with +1 over 4
        // frames ramps to 3, an acceleration of 0.25 a frame.
        case kSetRelVel: m.RampSpeed(Bool(3), m.GetSpeed() + Float(1), Int(2)); break;
        case kSetAbsAcc: m.RampAcceleration(Bool(3), Float(1), Int(2)); break;
        case kSetRelAcc: m.RampAcceleration(Bool(3), m.GetAcceleration() + Float(1), Int(2)); break;
        // SetAjerk has always set the linear jerk; stage scripts are written for that.
        case kSetJerk:
        case kSetAjerk: m.SetJerk(Float(1)); break;
        case kSetMaxVel: m.SetMaxSpeed(Float(1)); break;
        case kSetMinVel: m.SetMinSpeed(Float(1)); break;
        case kSetAngleFollow: m.StartAngleFollow(DegreesToAngle(Float(1)), Int(2), Bool(3)); break;
        case kSetAbsAngle: m.RampAngle(DegreesToAngle(Float(1)), Int(2), Bool(3)); break;
        case kSetRelAngle: m.RampAngleBy(Bool(3), DegreesToAngle(Float(1)), Int(2)); break;
        case kSetAbsAvel: m.RampAngularVelocity(Bool(3), Float(1), Int(2)); break;
        case kSetRelAvel: m.RampAngularVelocity(Bool(3), m.GetAngularSpeed() + Float(1), Int(2)); break;
        case kSetAbsAacc: m.RampAngularAcceleration(Float(1), Int(2), Bool(3)); break;
        case kSetRelAacc: m.RampAngularAcceleration(m.GetAngularAcceleration() + Float(1), Int(2), Bool(3)); break;
        case kSetMaxAvel: m.SetMaxAngularSpeed(Float(1)); break;
        case kSetMinAvel: m.SetMinAngularSpeed(Float(1)); break;
        case kSetVar:
            if (float* v = Var(1)) *v = Float(2);
            break;
        case kAddVar:
            if (float* v = Var(1)) *v = *v + Float(2);
            break;
        case kJump: pc_ = Int(1); break;
        case kJumpZ:
            // Operand 1 is the target and operand 2 the variable. When the variable does not
            // exist, neither the zero nor the nonzero form jumps or calls; the script runs on.
            if (const float* v = Var(2); v && *v == 0.0f) pc_ = Int(1);
            break;
        case kJumpNZ:
            if (const float* v = Var(2); v && *v != 0.0f) pc_ = Int(1);
            break;
        case kCall: Call(Int(1)); break;
        case kCallZ:
            if (const float* v = Var(2); v && *v == 0.0f) Call(Int(1));
            break;
        case kCallNZ:
            if (const float* v = Var(2); v && *v != 0.0f) Call(Int(1));
            break;
        case kCreateSubTask: owner.CreateSubTask(Int(1), Int(2), this); break;
        case kSetActiveMotion: owner.SetMotionActive(Int(1), Bool(2)); break;
        case kSetMotionFrame: owner.SetMotionFrame(Int(1), Float(2)); break;
        case kSetMotionSpeed: owner.SetMotionSpeed(Int(1), Float(2)); break;
        case kSetSyncNodeRot: syncNode_ = Int(1); break;
        case kPlaySound: owner.PlaySound(Int(1)); break;
        case kPlayEffect: owner.PlayEffectAtNode(Float(3), Float(4), Int(2), Int(1), Float(5)); break;
        case kShowHitPointGauge: owner.ShowHitPointGauge(); break;
        case kSetHitPointJump: owner.AddPhase(Int(2), Int(1)); break;
        case kForceHitPointJump: owner.SetForcedPhaseEnd(true); break;
        case kWaitScreenIn: waitScreenIn_ = true; break;
        case kCreateItem: owner.DropItem(Int(1)); break;
        // Opcodes that have an operand count but no case above also end here: they do nothing, yet
        // use up budget.
        default: break;  // kNone
    }
}

void EnemyScriptWork::HashState(StateHasher& h) const {
    h.Add(pc_);
    h.Add(wait_);
    h.Add(waitScreenIn_);
    h.Add(finished_);
    h.Add(syncNode_);
    // The depth goes in before the addresses, so stacks of different length feed different
    // sequences. ip_ is left out, being reloaded from pc_ before each instruction.
    h.Add(static_cast<int32_t>(callStack_.size()));
    for (int32_t address : callStack_) h.Add(address);
    motion_.HashState(h);
}

}  // namespace game
