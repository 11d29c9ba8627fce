/*
 * Steps one enemy through a frame: its script threads run first, their motions are summed into a
 * position, the model is evaluated there, and hit circles and bullet generators then work from the
 * result. Damage arrives between updates and mostly leaves flags behind, which the next update
 * turns into phase jumps, flashing and table entry bits. Scripts act back on the enemy through the
 * same object, adding generators, threads, phases and further enemies while they are being
 * stepped. Removal is a flag as well, acted on as the last step of Update, so the earlier steps
 * can rely on the enemy staying in place.
 */
#include "game/enemy/enemy_task.h"

#include <algorithm>
#include <cstring>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/sound_manager.h"
#include "debug/hit_shape_overlay.h"
#include "engine/content/content_manager.h"
#include "engine/math/deterministic.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"
#include "game/background/bg_task.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/common/float_rect.h"
#include "game/draw_keys.h"
#include "game/effect/effect_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_sa_callbacks.h"
#include "game/enemy/enemy_script_work.h"
#include "game/gem/gem_manager_task.h"
#include "game/item/item_task.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "game/timeline/enemy_group_task.h"

namespace game {

namespace {

// Where an enemy counts as on screen (it has entered once it was inside).
constexpr FloatRect kScreen{-240.0f, 56.0f, 240.0f, 640.0f};
// The model's origin for a playfield position.
constexpr float kModelOffsetX = 240.0f;
// Both offsets are added on the way into the model and subtracted again in GetNodePosition, so the
// two directions must change together. Playfield (0, 640) becomes model (240, 0).
constexpr float kModelOffsetY = -640.0f;
constexpr char kBulletNodePrefix[] = "bullet";

// The number after "bullet" in a node name; 0 without digits, -1 for
// another name or a number too large for any model.
int32_t BulletSlotOfName(const char* name) {
    // sizeof counts the terminating null, hence the minus one: six characters are compared.
    const size_t prefix = sizeof kBulletNodePrefix - 1;
    if (!name || std::strncmp(name, kBulletNodePrefix, prefix) != 0) return -1;
    // Held in 64 bits so that the digit that passes 0x7FFFFFFF is still computed without overflow
    // and then rejected. "bullet12" gives 1, then 12; "bullet3b" stops at 3.
    int64_t n = 0;
    for (const char* p = name + prefix; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > 0x7FFFFFFF) return -1;
    }
    return static_cast<int32_t>(n);
}

}  // namespace

EnemyTask::EnemyTask(Vector2 position, AppGame* game, StageTask* stage, int32_t tableIndex, const SpawnRecord& spawn,
                     int32_t killSlot)
    : GameBaseTask("EnemyTask", game, stage),
      stageData_(stage ? stage->GetStageData() : nullptr),
      spawn_(spawn),
      tableIndex_(tableIndex),
      killSlot_(killSlot),
      spawnPosition_(position),
      threadOffset_(position),
      mapPosition_(position),
      position_(position) {
    // Must come first: hit points, shapes, model name and the ground test below all read type_. A
    // type that is not found leaves a default row.
    if (stageData_) type_ = stageData_->GetEnemyType(spawn.type).value_or(EnemyType{});
    hitPoints_ = type_.hitPoints;
    // size_ starts at 1, so radii of 0.5 and 24 give 24, and radii below 1 leave it at 1. A slot
    // of kind 0 still counts toward the size but makes no shape. The centres stay at 0 until
    // PlaceHitShapes moves them.
    for (const EnemyHitSlot& slot : type_.slots) {
        size_ = std::max(size_, slot.radius);
        if (slot.kind != 0) shapes_.push_back({slot.node, HitCircle{slot.kind, 0.0f, 0.0f, slot.radius}});
    }
    // The main thread lives in slot 0. The death thread also carries slot number 0 but is held
    // outside threads_, so the loops over the slots do not reach it.
    threads_[0] = std::make_unique<EnemyScriptWork>(this, 0, stageData_.get(), spawn.mainEntry);
    deathThread_ = std::make_unique<EnemyScriptWork>(this, 0, stageData_.get(), spawn.deathEntry);

    if (std::shared_ptr<qor::sa::SAModelData> data = FindModelData(type_.modelName)) {
        auto model = std::make_unique<qor::sa::SAModel>();
        // A model without nodes has nothing to place: as good as none.
        if (model->SetData(game ? game->GetTexAccessor() : nullptr, data) && model->GetInstance()->GetNodeCount() > 0)
            model_ = std::move(model);
    }
    if (model_) {
        const qor::sa::SAModelImage* image = model_->GetData()->GetImage();
        const int32_t nodes = static_cast<int32_t>(image->GetNodeCount());
        // Filled with 0 so that a slot no node is named for falls back to node 0.
        nodeSlots_.assign(static_cast<size_t>(nodes), 0);
        for (int32_t i = 0; i < nodes; ++i) {
            // Node 5 named "bullet2" makes nodeSlots_[2] = 5. "bullet" and "bullet0" both mean
            // slot 0, and of two nodes with the same number the later one wins.
            const int32_t n = BulletSlotOfName(image->GetNodeName(i));
            // A number past the node count names no slot.
            if (n >= 0 && n < nodes) nodeSlots_[static_cast<size_t>(n)] = i;
        }
    }

    if (type_.ground) {
        // manager_ is still null during construction, so the scroll comes from the background
        // itself. A ground enemy at map (10, 900) with scroll (0, 500) starts at playfield (10,
        // 400).
        const Vector2 scroll = BackgroundScroll();
        position_ = {position.x - scroll.x, position.y - scroll.y};
    }
    // Evaluated now so that what reads nodes before the first update (an
    // enemy made at one of them, a bullet aimed from one) finds them here.
    if (model_) {
        qor::sa::SATransform transform;
        transform.x = position_.x + kModelOffsetX;
        transform.y = position_.y + kModelOffsetY;
        model_->UpdateAnimation(0.0f, &transform, nullptr);
    }
}

// The list holds raw objects released from their unique_ptr in AddBulletGenerator, so they have to
// be deleted explicitly.
EnemyTask::~EnemyTask() { DeleteBulletGenerators(); }

int32_t EnemyTask::GetDrawKey() const { return enemy_layer::DrawKey(type_.ground, type_.drawLayer); }

// Registers the enemy under two keys. Draw tells the calls apart by relativeKey: kHitShapeKey
// draws the circles, any other key the model.
void EnemyTask::Start() {
    RegisterDraw(GetDrawKey());
    RegisterDraw(kHitShapeKey);
}

EnemyTableEntry* EnemyTask::Entry() const { return manager_ ? manager_->GetEntry(tableIndex_) : nullptr; }

const EnemyParams& EnemyTask::Params() const {
    // Static, so the returned reference stays valid for an enemy without a manager.
    static const EnemyParams none;
    return manager_ ? manager_->GetParams() : none;
}

Vector2 EnemyTask::BackgroundScroll() const {
    // Without a background ground and playfield coordinates coincide.
    StageTask* stage = GetStageTask();
    const std::shared_ptr<BGTask> bg = stage ? stage->GetBGTask() : nullptr;
    return bg ? Vector2{bg->GetScrollTotalX(), bg->GetScrollTotalY()} : Vector2{};
}

void EnemyTask::CountKill() {
    StageTask* stage = GetStageTask();
    if (const auto groups = stage ? stage->GetEnemyGroupManager() : nullptr) groups->CountKill(killSlot_);
}

void EnemyTask::DeleteBulletGenerators() {
    generators_.DisposeAll([](EnemyBulletGenerator* g) { delete g; });
}

const EnemyScriptWork* EnemyTask::GetThread(int32_t slot) const {
    return slot >= 0 && slot < kThreadSlots ? threads_[static_cast<size_t>(slot)].get() : nullptr;
}

EnemyScriptWork* EnemyTask::GetThread(int32_t slot) {
    return slot >= 0 && slot < kThreadSlots ? threads_[static_cast<size_t>(slot)].get() : nullptr;
}

void EnemyTask::Update(qor::GameTime*) {
    ++frameCounter_;
    PassFlagsToEntry();
    TurnOverFrameFlags();
    // Without either flag AdvancePhase has nothing to do.
    if (flags_ & (kFlagPhaseEndedBefore | kFlagForcedPhaseEnd)) AdvancePhase();
    // Asked once per update, because the call also records that the enemy has run. It comes before
    // the threads step, so an exclusive flag a script changes now counts from the next update.
    const bool mayFire = MayFireThisUpdate();
    StepThreads();
    // Taken before UpdatePosition overwrites it. A ground enemy is compared in map coordinates, so
    // that scrolling alone does not count as a move.
    const Vector2 before = type_.ground ? mapPosition_ : position_;
    UpdatePosition();
    EvaluateModel();
    UpdateScreenState();
    PlaceHitShapes();
    // The heading of the move is a long chain of dependent steps. Worked out
    // here, long after the position it needs, it overlaps the work that
    // follows instead of holding up the model's evaluation; the model takes
    // it afterwards, which gives the same bits (nothing before reads a
    // node's angle).
    FaceMotion(before);
    UpdateBulletGenerators(mayFire && position_.y >= Params().canShootMinY);
    if (hitPoints_ < 1) ReleaseEntry();
    if (flags_ & kFlagRemove) LeaveStage();
}

void EnemyTask::PassFlagsToEntry() {
    // What the table entry says of this enemy's bullets.
    if (EnemyTableEntry* entry = Entry()) {
        if (hitPoints_ >= 1) entry->flags &= ~EnemyTableEntry::kEnemyOwned;
        if (flags_ & kFlagSwordLocked) {
            entry->flags |= EnemyTableEntry::kHalfSpeed | EnemyTableEntry::kSwordLocked;
            flags_ &= ~kFlagSwordLocked;
        }
        // The tier is replaced, not merged: one set by OnDefeated stays in the entry until the
        // next update writes 0 over it.
        entry->flags = (entry->flags & ~EnemyTableEntry::kGoldTierMask) |
                       (static_cast<uint32_t>(pendingGoldTier_) & EnemyTableEntry::kGoldTierMask);
    } else {
        // The request is used up without an entry too, so it cannot take effect later.
        flags_ &= ~kFlagSwordLocked;
    }
    // Cleared after the entry was written, so a sword hit counts only for defeats that happen
    // before the next update.
    swordTier_ = 0;
    pendingGoldTier_ = 0;
}

void EnemyTask::TurnOverFrameFlags() {
    // Moves the phase end on by one update: Damage sets kFlagPhaseEnded, this update sees it as
    // kFlagPhaseEndedBefore, and the following one clears it unless another phase ended.
    SetFlag(kFlagPhaseEndedBefore, (flags_ & kFlagPhaseEnded) != 0);
    flags_ &= ~kFlagPhaseEnded;
    // Hits in successive updates toggle the flash bit, off, on, off when it was set before; an
    // update without a hit sets it again.
    if (flags_ & kFlagHit)
        flags_ ^= kFlagFlash;
    else
        flags_ |= kFlagFlash;
    flags_ &= ~kFlagHit;
}

void EnemyTask::AdvancePhase() {
    const bool phaseEnds = (flags_ & (kFlagPhaseEndedBefore | kFlagForcedPhaseEnd)) != 0;
    if (phaseIndex_ < GetPhaseCount() && phaseEnds) {
        if (EnemyScriptWork* main = threads_[0].get()) {
            // The main thread is redirected in place: with its wait at 0 it executes from the
            // phase's entry in this same update, and its old movement is stopped first.
            main->SetPc(phases_[static_cast<size_t>(phaseIndex_)].entry);
            main->SetWait(0);
            main->GetMotion().ClearMovement();
        }
        ++phaseIndex_;
        // Using up the forced flag here keeps the test below from firing in the same call. With
        // one phase, the first forced end jumps to that phase's entry and the second one finds no
        // phase left and ends the enemy.
        flags_ &= ~kFlagForcedPhaseEnd;
        DeleteBulletGenerators();
    }
    // Sets the hit points directly, without the score, drops and kill count of Damage.
    // StepThreads, later in this update, then runs the death thread.
    if (phaseIndex_ >= GetPhaseCount() && (flags_ & kFlagForcedPhaseEnd)) hitPoints_ = 0;
}

bool EnemyTask::MayFireThisUpdate() {
    // Not on its first update, nor while another enemy attacks alone.
    bool mayFire = (flags_ & kFlagHasRun) != 0;
    // Set after it was read, so only the first call is refused for this reason.
    flags_ |= kFlagHasRun;
    if (manager_ && manager_->IsExclusive() && !(flags_ & kFlagExclusive)) mayFire = false;
    return mayFire;
}

void EnemyTask::FaceMotion(Vector2 before) {
    if (flags_ & kFlagFaceMotion) {
        const Vector2 now = type_.ground ? mapPosition_ : position_;
        // The same 0x8000 is added to the sync nodes' angles in EvaluateModel; the two must agree.
        modelRotation_ = qor::math::AddAngle(0x8000, HeadingOfMove(now.x - before.x, now.y - before.y));
    } else {
        modelRotation_ = 0;
    }
    qor::sa::SAModelInstance* instance = model_ ? model_->GetInstance() : nullptr;
    if (instance && modelRotation_ != 0) instance->TurnEvaluated(static_cast<uint32_t>(modelRotation_));
}

// Reads evaluated nodes, so it has to follow EvaluateModel. Without a model all the circles sit at
// the enemy's position.
void EnemyTask::PlaceHitShapes() {
    for (EnemyHitShape& shape : shapes_) {
        const Vector2 at = GetNodePosition(shape.node);
        shape.circle.x = at.x;
        shape.circle.y = at.y;
    }
}

void EnemyTask::UpdateBulletGenerators(bool mayFire) {
    generators_.ForEach([mayFire](EnemyBulletGenerator& g) {
        g.Update(mayFire);
        // Deletes the element the walk stands on, so this depends on ForEach coping with the
        // removal of its current node. A plain loop in its place would have to fetch the next node
        // first.
        if (g.IsFinished()) delete &g;
    });
}

void EnemyTask::ReleaseEntry() {
    if (EnemyTableEntry* entry = Entry()) entry->flags &= ~EnemyTableEntry::kEnemyOwned;
}

void EnemyTask::LeaveStage() {
    // A type of kind 3 ends the stage however it leaves: after its death thread, by its main
    // thread finishing, or by staying off screen.
    if (type_.kind == 3)
        if (StageTask* stage = GetStageTask()) stage->BeginStageEnd();
    // Needed for an enemy that leaves with hit points remaining, since Update releases the entry
    // only below 1.
    ReleaseEntry();
    SetDead();
    // Out of the manager's live list as the task tree unlinks it now.
    NodeListHook::Unlink();
}

void EnemyTask::StepThreads() {
    // Drops the vector kept from the last update; the first thread that asks for the ship fetches
    // a new one for the rest.
    stepShip_ = kShipToAsk;
    // A dead enemy's ordinary threads are no longer stepped but stay in their slots.
    // UpdatePosition still adds their motions, so the enemy does not jump back to its spawn point
    // when it dies.
    if (hitPoints_ < 1) {
        deathThread_->Step();
        if (deathThread_->IsFinished()) flags_ |= kFlagRemove;
        // Whatever the death thread started has no time to fire.
        DeleteBulletGenerators();
    } else {
        // A thread started in a later slot is stepped in this same pass: one that slot 1 starts in
        // slot 3 runs now, one it starts in slot 0 waits for the next update.
        for (auto& slot : threads_) {
            EnemyScriptWork* thread = slot.get();
            if (!thread) continue;
            thread->Step();
            // A thread that gave its slot away is in released_ by now.
            if (slot.get() == thread && thread->IsFinished()) slot.reset();
        }
        // The main thread decides the enemy's life: once slot 0 is empty the enemy goes, even if
        // other threads are still running.
        if (!threads_[0]) flags_ |= kFlagRemove;
    }
    // Only here is no thread's Step on the call stack any more, so the replaced threads can be
    // destroyed.
    released_.clear();
    stepShip_ = kShipNotStepping;
}

// Rebuilds the position from the spawn point each update instead of accumulating it. Spawn (0,
// 600) with motions at (10, -50) and (5, 0) gives (15, 550). A thread that has left its slot no
// longer contributes.
void EnemyTask::UpdatePosition() {
    float x = 0.0f, y = 0.0f;
    for (const auto& thread : threads_) {
        if (!thread) continue;
        x = x + thread->GetMotion().GetX();
        y = y + thread->GetMotion().GetY();
    }
    if (!deathThread_->IsFinished()) {
        x = x + deathThread_->GetMotion().GetX();
        y = y + deathThread_->GetMotion().GetY();
    }
    threadOffset_ = {x, y};
    const Vector2 scroll = manager_ ? manager_->GetScroll() : BackgroundScroll();
    // In both branches the map position equals the playfield position plus the scroll; the type
    // decides which of the two the motion drives and which is derived.
    if (type_.ground) {
        mapPosition_ = {spawnPosition_.x + x, spawnPosition_.y + y};
        position_ = {mapPosition_.x - scroll.x, mapPosition_.y - scroll.y};
    } else {
        position_ = {spawnPosition_.x + x, spawnPosition_.y + y};
        mapPosition_ = {position_.x + scroll.x, position_.y + scroll.y};
    }
}

void EnemyTask::EvaluateModel() {
    if (!model_) return;
    // Rebuilt each update, so the node of a thread that has gone is no longer turned. One pair per
    // slot at most, which the static_assert on kThreadSlots keeps within the callback's room.
    syncCallback_.Clear();
    for (const auto& thread : threads_) {
        if (thread && thread->GetSyncNode() >= 0)
            syncCallback_.Add(thread->GetSyncNode(), qor::math::AddAngle(thread->GetMotion().GetAngle(), 0x8000));
    }
    qor::sa::SATransform transform;
    transform.x = position_.x + kModelOffsetX;
    transform.y = position_.y + kModelOffsetY;
    // The model turns with its motion once FaceMotion knows the heading.
    model_->UpdateAnimation(1.0f, &transform, nullptr, syncCallback_.Pairs());
}

void EnemyTask::UpdateScreenState() {
    if (!(flags_ & kFlagEnteredScreen) && kScreen.Contains(position_.x, position_.y)) flags_ |= kFlagEnteredScreen;
    // Until it has been inside once, an enemy is not counted as off screen, so it may spawn
    // outside and take its time to arrive.
    if (!(flags_ & kFlagEnteredScreen)) return;
    const float margin = Params().screenOutScale * size_;
    // Coming back inside the margin restarts the count. With screenOutFrames at 60 the enemy is
    // removed on its 61st consecutive frame outside.
    if (kScreen.Grown(margin).Contains(position_.x, position_.y)) {
        offScreenFrames_ = 0;
    } else if (++offScreenFrames_ > Params().screenOutFrames) {
        flags_ |= kFlagRemove;
    }
}

void EnemyTask::Draw(qor::GameTime*, int relativeKey) {
    if (relativeKey == kHitShapeKey) {
        DrawHitShapes();
        return;
    }
    AppGame* app = GetAppGame();
    qor::sa::SpriteBatchSink* sink = app ? app->GetModelSink() : nullptr;
    if (!model_ || !sink) return;
    model_->DrawIfVisible(sink);
    uint32_t colour = 0;
    // The flash is a second draw of the model on top of the normal one, with the callback
    // supplying the colour.
    if (EnemyFlashColour(flags_, frameCounter_, &colour)) {
        EnemySADrawCallback flash(colour);
        model_->Draw(sink, &flash);
    }
}

void EnemyTask::DrawHitShapes() {
    StageTask* stage = GetStageTask();
    debug::HitShapeOverlay* overlay = stage ? stage->BeginHitShapes() : nullptr;
    if (!overlay) return;
    // Each shape in its kind's colour (the kinds are the overlay's indices 1 to 4).
    for (const EnemyHitShape& shape : shapes_) overlay->Push(ToHitShape(shape.circle));
    overlay->Draw();
}

void EnemyTask::Damage(int32_t damage) {
    // Keeps a defeat from being rewarded twice: further hits on an enemy at 0 end here.
    if (hitPoints_ <= 0) return;
    // Tests the upper edge and the sides only; an enemy below the lower edge still takes damage.
    if (position_.y >= 640.0f || position_.x <= -240.0f || position_.x >= 240.0f) return;
    // Subtracted as unsigned because signed overflow would be undefined for extreme values.
    hitPoints_ = static_cast<int32_t>(static_cast<uint32_t>(hitPoints_) - static_cast<uint32_t>(damage));
    const int32_t floor = phaseIndex_ < GetPhaseCount() ? phases_[static_cast<size_t>(phaseIndex_)].floor : 0;
    // Damage does not carry over into the next phase. At 100 hit points with a floor of 60, a hit
    // of 70 leaves 60, not 30. After the last phase the floor is 0.
    if (hitPoints_ <= floor) hitPoints_ = floor;
    flags_ |= kFlagHit;
    // With a floor of 60 and moribundHitPoints of 20 the flag is set from 79 down. An enemy still
    // at full hit points is excluded, however few it has. The sum is made in 64 bits so that it
    // cannot overflow.
    if (hitPoints_ != type_.hitPoints &&
        static_cast<int64_t>(hitPoints_) < static_cast<int64_t>(floor) + Params().moribundHitPoints)
        flags_ |= kFlagLowHitPoints;
    if (hitPoints_ < 1) {
        if (StageTask* stage = GetStageTask()) stage->AddPlayerScore(type_.score);
        OnDefeated();
        CountKill();
    } else if (hitPoints_ == floor) {
        EndPhase();
    }
}

void EnemyTask::EndPhase() {
    // phaseIndex_ moves only in the next update, so further hits in this frame land on the same
    // floor and come here again. Returning keeps the drops to one per phase end.
    if (flags_ & kFlagPhaseEnded) return;
    flags_ = (flags_ & ~kFlagLowHitPoints) | kFlagPhaseEnded;
    OnDefeated();
}

void EnemyTask::OnDefeated() {
    // Serves both a phase end and a death. A sword defeat leaves a tier for the table entry
    // instead of dropping gems, so the tier must be set before the damage is dealt.
    if (swordTier_ > 0)
        pendingGoldTier_ = swordTier_;
    else if (StageTask* stage = GetStageTask(); GemManagerTask* gems = stage ? stage->GetGemManager() : nullptr)
        gems->DropForEnemy(*this);
    if (type_.bulletCancelFrames > 0) ExtendBulletCancel();
}

void EnemyTask::ExtendBulletCancel() {
    StageTask* stage = GetStageTask();
    if (BulletManagerTask* bullets = stage ? stage->GetBulletManager() : nullptr)
        bullets->ExtendCancel(type_.bulletCancelFrames);
}

void EnemyTask::ShowHitPointGauge() {
    if (manager_) manager_->SetGaugeEnemy(tableIndex_);
}

float* EnemyTask::GetVar(int32_t i) { return i >= 0 && i < kVariableCount ? &vars_[static_cast<size_t>(i)] : nullptr; }

Vector2 EnemyTask::GetNodePosition(int32_t node) const {
    // Without a model the enemy is its only node.
    if (!model_) return position_;
    const qor::sa::SANodeState* state = model_->GetInstance()->GetNodeState(node);
    if (!state) return {};
    return {state->x - kModelOffsetX, state->y - kModelOffsetY};
}

// Scripts name bullet slots, the model has node indices. Without a model nodeSlots_ is empty and
// the result is 0. PlayEffectAtNode takes a node index directly and skips this step.
int32_t EnemyTask::NodeOfSlot(int32_t slot) const {
    return slot >= 0 && slot < static_cast<int32_t>(nodeSlots_.size()) ? nodeSlots_[static_cast<size_t>(slot)] : 0;
}

void EnemyTask::AddBulletGenerator(int32_t pattern, int32_t nodeSlot, int32_t baseAngle) {
    if (!stageData_) return;
    const std::optional<BulletPattern> p = stageData_->GetBulletPattern(pattern);
    const std::optional<BulletDefinition> d = p ? stageData_->GetBulletDefinition(p->definition) : std::nullopt;
    // A damaged file's pattern, or one naming no definition, starts nothing.
    if (!d) return;
    auto g = std::make_unique<EnemyBulletGenerator>(this, *p, *d, NodeOfSlot(nodeSlot), baseAngle);
    // Initialised before it is linked; from PushBack on, the list owns it. Threads step before the
    // generators do, so one started by a living enemy's script gets its first update in the same
    // frame.
    g->Init();
    generators_.PushBack(*g.release());
}

void EnemyTask::CreateAtNode(int32_t spawn, int32_t nodeSlot) {
    if (!manager_ || !stageData_) return;
    // The new enemy shares this one's kill slot. While threads step, the node position is still
    // that of the previous evaluation.
    manager_->CreateEnemy(stageData_->GetSpawnRecord(spawn), GetNodePosition(NodeOfSlot(nodeSlot)), killSlot_);
}

void EnemyTask::CreateEnemyAtNode(int32_t spawn, int32_t nodeSlot) { CreateAtNode(spawn, nodeSlot); }

void EnemyTask::CreateChildAtNode(int32_t spawn, int32_t nodeSlot) { CreateAtNode(spawn, nodeSlot); }

void EnemyTask::PlayEffectAtNode(float dx, float dy, int32_t node, int32_t effect, float scale) {
    const Vector2 at = GetNodePosition(node);
    // dy is subtracted: a node at (10, 400) with dx 5 and dy 20 puts the effect at (15, 380).
    const Vector2 position{at.x + dx, at.y - dy};
    StageTask* stage = GetStageTask();
    EffectManagerTask::CreateEffect(Vector2{scale, scale}, effect, stage ? stage->GetEffectManager() : nullptr,
                                    EffectManagerTask::kEnemyEffectKey, 1, position, 0.0f);
}

void EnemyTask::PlaySound(int32_t id) { PlaySEForTask(id, this); }

void EnemyTask::DropItem(int32_t kind) {
    StageTask* stage = GetStageTask();
    if (ItemManagerTask* items = stage ? stage->GetItemManager() : nullptr) items->SpawnItem(position_, kind);
}

void EnemyTask::SetMotionActive(int32_t motion, bool active) {
    // A missing model or motion makes this and the two setters below do nothing.
    if (qor::sa::SAMotionHandle* m = model_ ? model_->GetMotion(motion) : nullptr) m->SetActive(active);
}

void EnemyTask::SetMotionSpeed(int32_t motion, float speed) {
    if (qor::sa::SAMotionHandle* m = model_ ? model_->GetMotion(motion) : nullptr) m->SetSpeed(speed);
}

void EnemyTask::SetMotionFrame(int32_t motion, float frame) {
    if (qor::sa::SAMotionHandle* m = model_ ? model_->GetMotion(motion) : nullptr) m->SetFrame(frame);
}

void EnemyTask::DebugOut(const char* text, bool explicitFilter, int32_t filterValue) {
    AppGame* app = GetAppGame();
    if (!text || !app || !app->IsDebugMode() || !manager_) return;
    const int32_t filter = explicitFilter ? filterValue : app->GetParam(PARAM_DEBUG_LOG_ENEMY_DATA_NO);
    // The filter is matched against the spawn record's index, not the enemy's table index.
    if (IsDebugOutSelected(filter, spawn_.index)) manager_->GetDebugSink()->Write(*this, text);
}

void EnemyTask::CreateSubTask(int32_t slot, int32_t entry, EnemyScriptWork* running) {
    if (slot < 0 || slot >= kThreadSlots) return;
    std::unique_ptr<EnemyScriptWork>& place = threads_[static_cast<size_t>(slot)];
    if (place) {
        // Only a thread that replaces itself is told to stop; one replaced by another thread is
        // not executing at this moment.
        if (place.get() == running) running->Release();
        // Moved aside rather than destroyed, because the thread making this call may be the one
        // replaced. The move leaves the slot null, ready for the new thread.
        released_.push_back(std::move(place));
    }
    place = std::make_unique<EnemyScriptWork>(this, slot, stageData_.get(), entry);
}

Vector2 EnemyTask::GetPlayerPosition() const {
    const StageTask* stage = GetStageTask();
    return stage ? stage->GetPlayerPosition() : StageTask::kNoPlayerPosition;
}

Vector2 EnemyTask::AskVectorToPlayer() const {
    const Vector2 player = GetPlayerPosition();
    return {player.x - position_.x, player.y - position_.y};
}

int32_t EnemyTask::HeadingToPlayer() {
    const Vector2 v = VectorToPlayer();
    // While threads step, VectorToPlayer returns one kept vector, so aim_ is asked with equal
    // inputs each time.
    return aim_.Of(v.x, v.y);
}

uint32_t EnemyTask::NextRandom() {
    StageTask* stage = GetStageTask();
    StageContext* context = stage ? stage->GetStageContext().get() : nullptr;
    // Draws from the stage's shared generator, so an added or reordered call changes what later
    // callers receive. Without a context the result is 0.
    return context ? static_cast<uint32_t>(context->random()) : 0u;
}

std::shared_ptr<qor::sa::SAModelData> EnemyTask::FindModelData(const char* name) const {
    qor::content::ContentManager* content = app::GetContentManager(GetAppGame());
    if (!content || !name || !*name) return nullptr;
    return content->Get<qor::sa::SAModelData>(name);
}

void EnemyTask::HashState(StateHasher& h) const {
    h.Add(tableIndex_);
    h.Add(frameCounter_);
    h.Add(position_.x);
    h.Add(position_.y);
    h.Add(mapPosition_.x);
    h.Add(mapPosition_.y);
    h.Add(hitPoints_);
    h.Add(flags_);
    h.Add(phaseIndex_);
    h.Add(offScreenFrames_);
    h.Add(modelRotation_);
    for (float v : vars_) h.Add(v);
    for (const auto& thread : threads_) {
        // Presence is hashed for empty slots too, so the same thread in slot 1 or slot 2 gives
        // different input. The order of the Add calls is part of the result.
        h.Add(thread != nullptr);
        if (thread) thread->HashState(h);
    }
    // Left out while the enemy lives, since the death thread is not stepped before then.
    if (hitPoints_ < 1) deathThread_->HashState(h);
    h.Add(static_cast<uint32_t>(generators_.Size()));
    for (const EnemyBulletGenerator& g : generators_) g.HashState(h);
}

}  // namespace game
