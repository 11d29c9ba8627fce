/*
 * Fires the ship's ordinary shots from a preallocated pool and moves them until they leave the
 * keep area or are released. The patterns are built once, in the constructor; a volley walks them
 * and puts a shot in flight for each one whose slot has room, raising that slot's counter. Release
 * lowers the counter again, so every shot taken out of flight has to go through it or its slot
 * stays partly blocked. Shots point into the pattern vector, which therefore must not change while
 * they fly.
 */
#include "game/player/player_shot_manager_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/sound_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/math/deterministic.h"
#include "game/state_hash.h"

namespace game {

PlayerShotPattern PlayerShotPattern::Make(int32_t slot, int32_t group, int32_t damage, float radius, float offsetX,
                                          float offsetY, int32_t angle) {
    PlayerShotPattern p;
    p.slot = slot;
    p.spriteGroup = group;
    p.damage = damage;
    p.radius = radius;
    p.offsetX = offsetX;
    p.offsetY = offsetY;
    p.angle = angle;
    // Positive angles lean right. Angle 0 gives (0, 34); 8 degrees gives about (4.7, 33.7).
    const float r = qor::math::AngleToRadians(angle);
    p.vx = qor::math::Sin(r) * kSpeed;
    p.vy = qor::math::Cos(r) * kSpeed;
    return p;
}

std::vector<PlayerShotPattern> PlayerShotPatternsFor(int32_t playerType,
                                                     const std::function<int32_t(int32_t row)>& readParam) {
    using qor::math::DegreesToAngle;
    std::vector<PlayerShotPattern> out;
    if (playerType == 0) {
        const int32_t d1 = readParam(GPARAM_SHOT_DAMAGE_1), d2 = readParam(GPARAM_SHOT_DAMAGE_2);
        out.push_back(PlayerShotPattern::Make(0, 0, d1, 10.0f, -14.0f, 0.0f, 0));
        out.push_back(PlayerShotPattern::Make(1, 0, d1, 10.0f, 14.0f, 0.0f, 0));
        out.push_back(PlayerShotPattern::Make(2, 1, d2, 8.0f, -36.0f, -12.0f, DegreesToAngle(-8.0f)));
        out.push_back(PlayerShotPattern::Make(3, 1, d2, 8.0f, 36.0f, -12.0f, DegreesToAngle(8.0f)));
    } else if (playerType == 1) {
        const int32_t d1 = readParam(GPARAM_WIDE_SHOT_DAMAGE_1), d2 = readParam(GPARAM_WIDE_SHOT_DAMAGE_2),
                      d3 = readParam(GPARAM_WIDE_SHOT_DAMAGE_3);
        // Listed in spawn order, which is not slot order. The slots must still run from 0 to the
        // pattern count less one, because the counters are sized by that count.
        out.push_back(PlayerShotPattern::Make(0, 0, d1, 10.0f, 0.0f, 0.0f, 0));
        out.push_back(PlayerShotPattern::Make(3, 2, d2, 10.0f, -18.0f, -6.0f, DegreesToAngle(-12.0f)));
        out.push_back(PlayerShotPattern::Make(4, 2, d2, 10.0f, 18.0f, -6.0f, DegreesToAngle(12.0f)));
        out.push_back(PlayerShotPattern::Make(1, 1, d3, 8.0f, -36.0f, -24.0f, DegreesToAngle(-24.0f)));
        out.push_back(PlayerShotPattern::Make(2, 1, d3, 8.0f, 36.0f, -24.0f, DegreesToAngle(24.0f)));
    }
    return out;
}

PlayerShotManagerTask::PlayerShotManagerTask(AppGame* game, StageTask* stage, int32_t playerType)
    : GameBaseTask("PlayerShotManagerTask", game, stage) {
    patterns_ = PlayerShotPatternsFor(playerType, [this](int32_t row) { return GetGameParam(row); });
    slotCounters_.assign(patterns_.size(), 0);
    // Sized before any shot is linked and not resized afterwards: a reallocation would move the
    // elements the lists thread through.
    pool_.resize(kPoolSize);
    for (PlayerShot& s : pool_) free_.PushBack(s);
}

PlayerShotManagerTask::~PlayerShotManagerTask() {
    // The hooks live inside the pool's elements, so both lists let go of them while the pool still
    // exists.
    active_.UnlinkAll();
    free_.UnlinkAll();
}

void PlayerShotManagerTask::Start() { texture_ = app::GetTexture(GetAppGame(), "player01.png"); }

bool PlayerShotManagerTask::Fire(bool rapidPressed, bool shotHeld, Vector2 ship, bool canFire) {
    // Starts at -1, so the first call is frame 0, an even one.
    ++frameCounter_;
    ship_ = ship;
    canFire_ = canFire;
    // Holding keeps the timer at 2, which always spans an even frame: a one-frame tap on an odd
    // frame still fires on the next. A press sets 10, enough for five volleys over ten frames if
    // the slots have room.
    if (shotHeld && fireTimer_ < 2) fireTimer_ = 2;
    if (rapidPressed) fireTimer_ = 10;
    // Volleys on even frames only: holding fire gives one every other frame.
    const bool fireNow = canFire && (frameCounter_ & 1) == 0;
    // Comes after the button tests and before the timer is read, so a ship that can't fire loses
    // the rest of its burst instead of resuming it later.
    if (!canFire) fireTimer_ = 0;
    const int32_t t = fireTimer_;
    if (t > 0) fireTimer_ = t - 1;
    if (fireNow && t > 0 && SpawnShots()) PlaySEForTask(kVolleySound, this);
    // New shots move in the frame they spawn, so a straight one is already 34 pixels up when first
    // drawn. The callback may release the shot it is visiting, so it relies on ForEach allowing
    // that.
    active_.ForEach([this](PlayerShot& s) {
        s.x += s.pattern->vx;
        s.y += s.pattern->vy;
        if (!kKeepArea.Contains(s.x, s.y)) Release(s);
    });
    return fireTimer_ > 0;
}

bool PlayerShotManagerTask::SpawnShots() {
    bool spawned = false;
    for (const PlayerShotPattern& p : patterns_) {
        // A slot outside the counters (never from the tables) spawns nothing.
        if (p.slot < 0 || static_cast<size_t>(p.slot) >= slotCounters_.size()) continue;
        int32_t& alive = slotCounters_[static_cast<size_t>(p.slot)];
        // A full slot skips just its own pattern, and the others can still spawn. With six shots
        // of slot 0 in flight, slot 1 goes on firing.
        if (alive >= p.maxAlive || free_.Empty()) continue;
        PlayerShot& s = free_.Front();
        s.pattern = &p;
        s.x = ship_.x + p.offsetX;
        s.y = ship_.y + p.offsetY;
        ++alive;
        active_.PushBack(s);
        spawned = true;
    }
    return spawned;
}

void PlayerShotManagerTask::Release(PlayerShot& shot) {
    active_.Remove(shot);
    const int32_t slot = shot.pattern ? shot.pattern->slot : -1;
    if (slot >= 0 && static_cast<size_t>(slot) < slotCounters_.size()) {
        int32_t& alive = slotCounters_[static_cast<size_t>(slot)];
        if (alive > 0) --alive;
    }
    // Goes to the front, so the next shot spawned reuses this one; its place in the pool says
    // nothing about its age.
    free_.PushFront(shot);
}

void PlayerShotManagerTask::SpriteRect(int32_t group, float* x, float* y, float* w, float* h) {
    switch (group) {
        case 1: *x = 32.0f, *y = 96.0f, *w = 16.0f, *h = 56.0f; return;
        case 2: *x = 1.0f, *y = 96.0f, *w = 30.0f, *h = 56.0f; return;
        default: *x = 64.0f, *y = 96.0f, *w = 24.0f, *h = 72.0f; return;
    }
}

void PlayerShotManagerTask::DrawShots() {
    if (qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame())) DrawSprites(*batch);
}

void PlayerShotManagerTask::DrawSprites(qor::graphics::SpriteBatch& batch) const {
    batch.Begin();
    for (const PlayerShot& s : active_) {
        float x, y, w, h;
        SpriteRect(s.pattern->spriteGroup, &x, &y, &w, &h);
        const qor::graphics::RectangleF source{x, y, w, h};
        // The low 16 bits as unsigned: -8 degrees turns as 352.
        const float turn = static_cast<float>(static_cast<uint16_t>(s.pattern->angle)) * qor::math::kPi / 32768.0f;
        // From playfield to screen: y is flipped about 640, so a shot at (0, 600) is drawn at
        // (240, 40). The origin is the middle of the rectangle, so the sprite turns about the
        // shot's own position.
        batch.Draw(texture_.get(), {s.x + 240.0f, 640.0f - s.y}, &source, 0xFFFFFFFFu, turn, {w / 2.0f, h / 2.0f},
                   {1.0f, 1.0f}, 0.0f, qor::graphics::kBlendAlpha, qor::graphics::kFilterPoint);
    }
    batch.End();
}

void PlayerShotManagerTask::HashState(StateHasher& h) const {
    h.Add(frameCounter_);
    h.Add(fireTimer_);
    // The count goes in ahead of the shots, which follow in list order. The ship position and the
    // fire flag are left out, as each Fire overwrites them.
    h.Add(static_cast<int32_t>(active_.Size()));
    for (const PlayerShot& s : active_) {
        h.Add(s.pattern ? s.pattern->slot : -1);
        h.Add(s.x);
        h.Add(s.y);
    }
    for (int32_t c : slotCounters_) h.Add(c);
}

}  // namespace game
