/*
 * Keeps the stage's enemy bullets from spawn to release in one pool. Spawn fills a node with
 * velocity and acceleration along its angle; Update ages each bullet, applies its owner's current
 * flags, moves it and releases it when it is spent or out of the area. A bullet that starts to
 * vanish changes its type but stays on the list it was spawned into, so code that walks the lists
 * must test IsVanishing. The drawing methods only read this state.
 */
#include "game/bullet/bullet_manager_task.h"

#include <algorithm>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "debug/hit_shape_overlay.h"
#include "debug/profile_scope.h"
#include "engine/graphics/colors.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"
#include "engine/math/deterministic.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/gem/gem_manager_task.h"

namespace game {

namespace {

// Where each type sits on "bullet.png", and how it animates: a spin, or
// three frames `step` apart, each held two frames. Types 8..15 are 0..7
// again 128 pixels lower.
struct SheetEntry {
    // The first frame's rectangle in pixels; later frames lie to its right.
    float x, y, width, height;
    float step;  // 0 for a spinning type
};
constexpr SheetEntry kSheet[BulletManagerTask::kTypeCount] = {
    {0, 0, 32, 32, 0},     {36, 0, 32, 32, 0},    {0, 64, 8, 32, 8},      {72, 0, 16, 16, 20},
    {24, 80, 16, 24, 16},  {72, 64, 24, 40, 24},  {144, 64, 16, 24, 16},  {200, 64, 8, 24, 12},
    {0, 128, 32, 32, 0},   {36, 128, 32, 32, 0},  {0, 192, 8, 32, 8},     {72, 128, 16, 16, 20},
    {24, 208, 16, 24, 16}, {72, 192, 24, 40, 24}, {144, 192, 16, 24, 16}, {200, 192, 8, 24, 12},
};
// The vanish strips: eight 32 x 32 frames from x 0, one strip per half.
constexpr float kVanishSize = 32.0f;
// The strips are 128 pixels apart, like the two halves of the type table.
constexpr float kVanishLowY = 32.0f;
constexpr float kVanishHighY = 160.0f;
// A slowed bullet's look is the same sheet 256 pixels to the right.
constexpr float kSlowedRight = 256.0f;

}  // namespace

BulletManagerTask::BulletManagerTask(AppGame* game, StageTask* stage, int32_t poolSize)
    : GameBaseTask("BulletManagerTask", game, stage), pool_(poolSize) {
    // Area and radii are read once here, so a later change to the parameters does not reach a
    // living manager. The radius parameters must be numbered consecutively in type order.
    spawnArea_ = FloatRect::FromEdgesViaSize(
        GetGameParamReal(GPARAM_BULLET_AREA_LEFT), GetGameParamReal(GPARAM_BULLET_AREA_TOP),
        GetGameParamReal(GPARAM_BULLET_AREA_RIGHT), GetGameParamReal(GPARAM_BULLET_AREA_BOTTOM));
    for (int32_t t = 0; t < kTypeCount; ++t)
        radii_[static_cast<size_t>(t)] = GetGameParamReal(GPARAM_BULLET_RADIUS_00 + t);
}

BulletManagerTask::~BulletManagerTask() = default;

void BulletManagerTask::Start() {
    RegisterDraw(kDrawKey);
    RegisterDraw(kHitShapeKey);
    texture_ = app::GetTexture(GetAppGame(), "bullet.png");
}

bool BulletManagerTask::Spawn(const BulletSpawnDesc& desc, int32_t owner, Vector2 position) {
    // A type below 0 would index the lists, radii and sheet as badly as one
    // of 16 or more.
    if (!Pool::IsType(desc.type)) return false;
    // Reported as success, so true alone does not tell a caller that a bullet exists. This comes
    // before the area test, so a position outside also returns true during the countdown.
    if (noFireCountdown_ > 0) return true;
    if (!spawnArea_.Contains(position.x, position.y)) return false;
    BulletNode* node = pool_.Acquire(desc.type);
    if (!node) return false;
    BulletNode& b = *node;
    // Sine goes to x and cosine to y, so angle 0 points up the playfield: speed 4 gives a velocity
    // of (0, 4). The acceleration lies along the same line and changes the speed, not the heading,
    // until a negative one reverses the bullet.
    const float a = qor::math::AngleToRadians(desc.angle);
    const float s = qor::math::Sin(a);
    const float c = qor::math::Cos(a);
    b.owner = owner;
    // Update adds 1 before it uses the age, so the first update sees age 0.
    b.age = -1;
    b.type = desc.type;
    b.angle = desc.angle;
    b.x = position.x;
    b.y = position.y;
    b.vx = s * desc.speed;
    b.vy = c * desc.speed;
    b.ax = s * desc.acceleration;
    b.ay = c * desc.acceleration;
    // Nodes are reused, and the last bullet may have left this set.
    b.slowed = 0;
    return true;
}

void BulletManagerTask::ExtendCancel(int32_t frames) { cancelCountdown_ = std::max(cancelCountdown_, frames); }

void BulletManagerTask::Release(BulletNode& b) {
    // The owner is cleared only when the pool reports that it took the node back.
    if (pool_.Release(b)) b.owner = -1;
}

void BulletManagerTask::Update(qor::GameTime*) {
    debug::ProfileScope scope(GetAppGame(), "BulletManagerTask::Update", qor::graphics::Colors::Black);
    // Tested before the decrement, so a countdown of 1 still cancels during this one update.
    const bool cancelAll = cancelCountdown_ > 0;
    if (cancelAll) --cancelCountdown_;
    if (noFireCountdown_ > 0) --noFireCountdown_;

    StageTask* stage = GetStageTask();
    const EnemyManagerTask* enemies = stage ? stage->GetEnemyManagerTask() : nullptr;
    GemManagerTask* gems = stage ? stage->GetGemManager() : nullptr;
    for (NodeList<BulletNode>& list : pool_.Lists()) {
        // The body may release the node it is given, so the walk has to allow for the current node
        // leaving the list.
        list.ForEach([&](BulletNode& b) {
            // An owner that names no table entry (no generator makes one)
            // reads as flags 0.
            const EnemyTableEntry* entry = enemies ? enemies->GetEntry(b.owner) : nullptr;
            // Looked up anew in each update, so a change in the owner's flags also reaches bullets
            // already in flight.
            const uint32_t flags = entry ? entry->flags : 0u;
            // Wrapping: a bullet parked in the field for years must not overflow.
            b.age = static_cast<int32_t>(static_cast<uint32_t>(b.age) + 1u);
            bool remove = false;
            if (!IsVanishing(b)) {
                const uint32_t tier = flags & EnemyTableEntry::kGoldTierMask;
                // Gold goes before cancel: a bullet with both flags becomes a gem at once. One
                // already vanishing gives no gold. The masked bits are passed on unshifted, so
                // tier 1 spawns with 3 and tier 2 with 4.
                if (tier != 0) {
                    // Gold where the bullet was before this frame's move.
                    if (gems) gems->Spawn(static_cast<int32_t>(tier) + 2, {b.x, b.y});
                    remove = true;
                } else if (cancelAll || (flags & EnemyTableEntry::kCancel)) {
                    StartVanish(b);
                }
            }
            // StartVanish sets the age to 0 after this update's increment, so ages 0 to 7 each get
            // a frame and the bullet goes when it reaches 8. Until then it keeps moving.
            if (IsVanishing(b) && b.age >= kVanishFrames) remove = true;
            b.slowed = (flags & EnemyTableEntry::kHalfSpeed) ? 1 : 0;
            // Half speed halves the step, not the stored velocity: the bullet
            // is back at full speed once its owner lets go.
            if (b.slowed) {
                // The acceleration is halved for good, the velocity only for the step. With vx 4
                // and ax 1, a slowed bullet gets vx 4.5 and moves 2.25; at full speed it gets vx 5
                // and moves 5.
                b.vx = b.vx + 0.5f * b.ax;
                b.vy = b.vy + 0.5f * b.ay;
                b.x = b.x + 0.5f * b.vx;
                b.y = b.y + 0.5f * b.vy;
            } else {
                b.vx = b.vx + b.ax;
                b.vy = b.vy + b.ay;
                b.x = b.x + b.vx;
                b.y = b.y + b.vy;
            }
            // Tested after the move. A bullet that leaves the area goes at once, without a vanish.
            if (remove || !kKeepArea.Contains(b.x, b.y)) Release(b);
        });
    }
}

void BulletManagerTask::Draw(qor::GameTime*, int relativeKey) { OnDraw(relativeKey); }

void BulletManagerTask::OnDraw(int key) {
    if (key == kDrawKey)
        Draw();
    else if (key == kHitShapeKey)
        DrawHitShapes();
}

BulletManagerTask::Sprite BulletManagerTask::SpriteOf(const BulletNode& b) {
    // Drawing only: the turn feeds nothing in play.
    const float turn = static_cast<float>(b.angle) * qor::math::kPi / 32768.0f;
    Sprite s;
    if (b.type >= 0 && b.type < kTypeCount) {
        const SheetEntry& e = kSheet[b.type];
        // Ages 0 and 1 show frame 0, 2 and 3 frame 1, 4 and 5 frame 2: type 2, with a step of 8,
        // reads from x 0, 8 and 16. Spinning types have step 0 and stay on one picture; their 32
        // ages make one full turn, so the spin repeats without a jump.
        const int32_t frame = (b.age % 6) / 2;
        s = {e.x + static_cast<float>(frame) * e.step, e.y, e.width, e.height, e.width / 2.0f, e.height / 2.0f, turn};
        // The spinning types turn a sixteenth of a half turn a frame.
        if (e.step == 0.0f) s.rotation = turn + static_cast<float>(b.age % 32) * qor::math::kPi / 16.0f;
    } else {
        // Age 3 reads from x 96; the remainder keeps the source inside the eight frames.
        s = {kVanishSize * static_cast<float>(b.age % kVanishFrames),
             b.type == kVanishLow ? kVanishLowY : kVanishHighY,
             kVanishSize,
             kVanishSize,
             kVanishSize / 2.0f,
             kVanishSize / 2.0f,
             turn};
    }
    // Applies to the vanish strips too. Nothing in the normal half reaches past x 256, so the two
    // looks do not overlap.
    if (b.slowed) s.x += kSlowedRight;
    return s;
}

void BulletManagerTask::Draw() {
    debug::ProfileScope scope(GetAppGame(), "BulletManagerTask::Draw", qor::graphics::Colors::Black);
    if (qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame())) DrawSprites(*batch);
}

void BulletManagerTask::DrawSprites(qor::graphics::SpriteBatch& batch) const {
    pool_.DrawInPasses(batch, [&](const BulletNode& b) {
        const Sprite s = SpriteOf(b);
        const qor::graphics::RectangleF source{s.x, s.y, s.width, s.height};
        // Playfield x is centred and y points up, while the screen counts from the top left:
        // (-240, 640) lands on (0, 0) and (0, 320) on (240, 320).
        batch.Draw(texture_.get(), {b.x + 240.0f, 640.0f - b.y}, &source, 0xFFFFFFFFu, s.rotation,
                   {s.originX, s.originY}, {1.0f, 1.0f}, 0.0f, qor::graphics::kBlendAlpha, qor::graphics::kFilterPoint);
    });
}

void BulletManagerTask::DrawHitShapes() {
    StageTask* stage = GetStageTask();
    debug::HitShapeOverlay* overlay = stage ? stage->BeginHitShapes() : nullptr;
    if (!overlay) return;
    // The list index gives the radius, since a vanishing bullet's own type, 17 or 18, lies outside
    // the radius table.
    for (int32_t t = 0; t < kTypeCount; ++t)
        for (const BulletNode& b : pool_.List(t))
            if (!IsVanishing(b)) overlay->Push({debug::kShapeBullet, b.x, b.y, GetRadius(t)});
    overlay->Draw();
}

void BulletManagerTask::HashState(StateHasher& h) const {
    h.Add(pool_.ActiveCount());
    h.Add(pool_.PeakCount());
    h.Add(cancelCountdown_);
    h.Add(noFireCountdown_);
    for (const NodeList<BulletNode>& list : pool_.Lists()) {
        // The size goes in ahead of the bullets, so the hash also depends on how they are divided
        // among the lists. Their order within a list counts as well.
        h.Add(static_cast<uint32_t>(list.Size()));
        for (const BulletNode& b : list) {
            h.Add(b.owner);
            h.Add(b.type);
            h.Add(b.age);
            h.Add(static_cast<uint32_t>(b.angle));
            h.Add(b.x);
            h.Add(b.y);
            h.Add(b.vx);
            h.Add(b.vy);
            h.Add(b.slowed != 0);
        }
    }
}

}  // namespace game
