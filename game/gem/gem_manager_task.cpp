/*
 * Runs the stage's gems from spawn to release, in a pool with one list per type. DropForEnemy or a
 * direct Spawn puts gems on the lists, and Step moves them each frame and releases those that
 * leave the area. Attraction is only read and cleared here; it is set from outside through the
 * gem's flag. Drawing and hashing walk the same lists without changing them. The spawn serial and
 * list order are part of the hashed state, so a replay must reproduce both.
 */
#include "game/gem/gem_manager_task.h"

#include <algorithm>
#include <cmath>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "debug/hit_shape_overlay.h"
#include "debug/profile_scope.h"
#include "engine/graphics/colors.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"
#include "game/enemy/enemy_task.h"

namespace game {

namespace {

// Each type's strip on "crystal.png": four frames side by side from x0.
// clang-format off
constexpr GemManagerTask::Frame kStrips[GemManagerTask::kTypeCount] = {
    {0, 0, 32, 32},     {0, 32, 32, 32},    {0, 64, 48, 48},   {256, 0, 32, 32},
    {256, 32, 48, 32},  {192, 96, 48, 48},  {0, 160, 48, 48},  {0, 208, 48, 48},
    {0, 256, 64, 48},   {0, 304, 64, 48},   {0, 352, 64, 64},
};
// clang-format on

// The draws of a crystal's scatter are 32-bit words scaled into [0, 1).
constexpr float kWordScale = 1.0f / 4294967296.0f;

}  // namespace

GemManagerTask::GemManagerTask(AppGame* game, StageTask* stage, int32_t poolSize)
    : GameBaseTask("GemManagerTask", game, stage), pool_(poolSize) {
    area_ =
        FloatRect::FromEdgesViaSize(GetGameParamReal(GPARAM_GEM_AREA_LEFT), GetGameParamReal(GPARAM_GEM_AREA_TOP),
                                    GetGameParamReal(GPARAM_GEM_AREA_RIGHT), GetGameParamReal(GPARAM_GEM_AREA_BOTTOM));
    initialSpeed_ = GetGameParamReal(GPARAM_GEM_INITIAL_VELOCITY);
    speedGrowth_ = GetGameParamReal(GPARAM_GEM_VEL_MAGNI);
    // The radius rows must lie one after another in type order, since type t reads the first row
    // plus t.
    for (int32_t t = 0; t < kTypeCount; ++t)
        radii_[static_cast<size_t>(t)] = GetGameParamReal(GPARAM_GEM_RADIUS_CRYSTAL_00 + t);
}

GemManagerTask::~GemManagerTask() = default;

void GemManagerTask::Start() {
    RegisterDraw(kDrawKey);
    RegisterDraw(kHitShapeKey);
    texture_ = app::GetTexture(GetAppGame(), "crystal.png");
}

bool GemManagerTask::Spawn(int32_t type, Vector2 position) {
    // Refused before a gem is taken, so a failed spawn leaves both the pool and the serial as they
    // were.
    if (!Pool::IsType(type) || !area_.Contains(position.x, position.y)) return false;
    Gem* node = pool_.Acquire(type);
    if (!node) return false;
    Gem& g = *node;
    // Wrapping: the serial only staggers the animation.
    g.age = static_cast<int32_t>(static_cast<uint32_t>(spawnSerial_) * 5u);
    spawnSerial_ = static_cast<int32_t>(static_cast<uint32_t>(spawnSerial_) + 1u);
    g.type = type;
    g.x = position.x;
    g.y = position.y;
    g.speed = initialSpeed_;
    g.attracted = 0;
    return true;
}

int32_t GemManagerTask::CrystalTypeFor(float distance, float near, float far) {
    if (distance < near) return 2;
    if (distance < far) return 1;
    return 0;
}

void GemManagerTask::DropForEnemy(EnemyTask& enemy) {
    StageTask* stage = GetStageTask();
    if (!stage) return;
    const float near = GetGameParamReal(GPARAM_ENEMY_CRYSTAL_NEAR_RANGE);
    const float far = GetGameParamReal(GPARAM_ENEMY_CRYSTAL_FAR_RANGE);
    const HitCircle* first = enemy.GetHitCircle(0);
    // An enemy without a hit circle scatters as if its radius were 1.
    const float r = first ? first->radius : 1.0f;
    const Vector2 at = enemy.GetPosition();
    const Vector2 player = stage->GetPlayerPosition();
    const float dx = at.x - player.x;
    const float dy = at.y - player.y;
    // Measured to the enemy's edge: 100 between centres with radius 20 counts as 80. A ship inside
    // the circle gives a negative distance. All crystals of one drop share this type.
    const int32_t type = CrystalTypeFor(std::sqrt(dx * dx + dy * dy) - r, near, far);
    // A damaged stage file may ask for any count: no more than the pool
    // holds, each costing two draws.
    const int32_t n = std::min(enemy.GetType().crystals, GetPoolSize());
    for (int32_t i = 0; i < n; ++i) {
        // Both draws come before Spawn can refuse, so the generator advances by 2n whatever
        // becomes of the crystals. A zero or negative n draws nothing.
        const float u1 = static_cast<float>(enemy.NextRandom()) * kWordScale;
        const float u2 = static_cast<float>(enemy.NextRandom()) * kWordScale;
        // Spreads over a square around the enemy, not a circle: a draw of 0 gives -r, 0.5 the
        // centre, and values near 1 approach +r.
        Spawn(type, {at.x + (-r + 2.0f * r * u1), at.y + (-r + 2.0f * r * u2)});
    }
}

void GemManagerTask::Update(qor::GameTime*) {
    debug::ProfileScope scope(GetAppGame(), "GemManagerTask::Update", qor::graphics::Colors::Black);
    StageTask* stage = GetStageTask();
    // Without a stage nothing homes and nothing lets go.
    Step(stage ? stage->GetPlayerPosition() : Vector2{}, stage ? stage->IsPlayerAlive() : true);
}

void GemManagerTask::Step(Vector2 player, bool playerAlive) {
    for (NodeList<Gem>& list : pool_.Lists()) {
        list.ForEach([&](Gem& g) {
            g.age = static_cast<int32_t>(static_cast<uint32_t>(g.age) + 1u);
            // Cleared before the move, so gems already fall in the frame that sees the ship dead.
            if (!playerAlive) g.attracted = 0;
            if (g.attracted) {
                float dx = player.x - g.x;
                float dy = player.y - g.y;
                const float d2 = dx * dx + dy * dy;
                // Compares squares to tell whether this step would overshoot; if so the gem lands
                // on the ship instead of swinging past it. With offset (3, 4), speed 6 snaps (36 >
                // 25), while speed 2 moves by (1.2, 1.6).
                if (g.speed * g.speed > d2) {
                    g.x = player.x;
                    g.y = player.y;
                } else if (d2 != 0.0f) {
                    const float d = std::sqrt(d2);
                    dx = dx / d;
                    dy = dy / d;
                    g.x = g.x + dx * g.speed;
                    g.y = g.y + dy * g.speed;
                }
                // Grows after the move, so the first homing step still uses the old speed. The
                // growth multiplies, so a speed of 0 stays 0.
                g.speed = g.speed * speedGrowth_;
            } else {
                // Falls at whatever speed it has: one that lost its
                // attraction keeps the speed it grew to.
                g.y = g.y - g.speed;
            }
            // Release takes the current gem off the list being walked, so ForEach has to allow
            // removal of the node it is visiting.
            if (!area_.Contains(g.x, g.y)) Release(g);
        });
    }
}

GemManagerTask::Frame GemManagerTask::FrameOf(const Gem& gem) {
    const Frame& strip = kStrips[std::clamp(gem.type, 0, kTypeCount - 1)];
    // Each frame lasts 4 ticks and the strip repeats after 16. Type 2 at age 9 gives k = 2, so x =
    // 0 + 2 * 48 = 96. The mask keeps k in 0..3 even after the age wraps to negative.
    const int32_t k = (gem.age >> 2) & 3;
    return {strip.x + static_cast<float>(k) * strip.width, strip.y, strip.width, strip.height};
}

void GemManagerTask::Draw(qor::GameTime*, int relativeKey) {
    if (relativeKey == kDrawKey)
        Draw();
    else if (relativeKey == kHitShapeKey)
        DrawHitShapes();
}

void GemManagerTask::Draw() {
    debug::ProfileScope scope(GetAppGame(), "GemManagerTask::Draw", qor::graphics::Colors::Black);
    if (qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame())) DrawSprites(*batch);
}

void GemManagerTask::DrawSprites(qor::graphics::SpriteBatch& batch) const {
    pool_.DrawInPasses(batch, [&](const Gem& g) {
        const Frame f = FrameOf(g);
        const qor::graphics::RectangleF source{f.x, f.y, f.width, f.height};
        // Playfield y points up and screen y down: a gem at (0, 320) is drawn at (240, 320). The
        // half-size origin centres frames of different sizes on the gem's position.
        batch.Draw(texture_.get(), {g.x + 240.0f, 640.0f - g.y}, &source, 0xFFFFFFFFu, 0.0f,
                   {f.width / 2.0f, f.height / 2.0f}, {1.0f, 1.0f}, 0.0f, qor::graphics::kBlendAlpha,
                   qor::graphics::kFilterPoint);
    });
}

void GemManagerTask::DrawHitShapes() {
    StageTask* stage = GetStageTask();
    // Without a stage or an overlay there is nothing to draw into, and the pass ends here.
    debug::HitShapeOverlay* overlay = stage ? stage->BeginHitShapes() : nullptr;
    if (!overlay) return;
    for (int32_t t = 0; t < kTypeCount; ++t)
        for (const Gem& g : pool_.List(t)) overlay->Push({debug::kShapeGem, g.x, g.y, GetRadius(t)});
    overlay->Draw();
}

void GemManagerTask::HashState(StateHasher& h) const {
    h.Add(pool_.ActiveCount());
    h.Add(spawnSerial_);
    for (const NodeList<Gem>& list : pool_.Lists()) {
        // The size goes in ahead of the gems, so the same gems split differently between lists
        // feed the hash different values.
        h.Add(static_cast<uint32_t>(list.Size()));
        for (const Gem& g : list) {
            h.Add(g.type);
            h.Add(g.age);
            h.Add(g.x);
            h.Add(g.y);
            h.Add(g.speed);
            h.Add(g.attracted != 0);
        }
    }
}

}  // namespace game
