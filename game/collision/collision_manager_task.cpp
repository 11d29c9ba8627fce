#include "game/collision/collision_manager_task.h"

#include <cmath>

#include "app/app_game.h"
#include "app/param_table.h"
#include "debug/profile_scope.h"
#include "engine/graphics/colors.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/gem/gem_manager_task.h"
#include "game/item/item_task.h"
#include "game/player/air_circle_task.h"
#include "game/player/player_ex_shot_task.h"
#include "game/player/player_shot_manager_task.h"
#include "game/player/player_task.h"
#include "game/stage_context.h"
#include "game/stage_task.h"

namespace game {
namespace {

// The first of the enemy's shapes in contact with `circle`; null for none.
inline const HitCircle* FirstShapeTouching(const EnemyTask& enemy, const HitCircle& circle) {
    const int32_t n = enemy.GetHitShapeCount();
    for (int32_t i = 0; i < n; ++i) {
        const HitCircle* shape = enemy.GetHitCircle(i);
        if (shape && CirclesIntersect(*shape, circle)) return shape;
    }
    return nullptr;
}

// A box round the centres of the shots in flight and their largest reach,
// taken before the enemies are walked (shots only leave during the walk).
// An enemy whose shapes, grown by their own reach, lie clear of it cannot
// touch a shot: the circle test finds no contact farther apart than the sum
// of the radii times 1 + 2e-7 in single precision, and the margin below is
// wider. Double precision keeps the box itself exact enough; anything not
// finite turns the short cut off.
struct ShotBox {
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    double reach = 0.0;
    bool usable = false;
};

ShotBox BoxOf(NodeList<PlayerShot>& shots) {
    ShotBox box;
    bool first = true, finite = true;
    for (const PlayerShot& s : shots) {
        const double x = s.x, y = s.y, r = std::fabs(s.pattern->radius);
        finite = finite && std::isfinite(x) && std::isfinite(y) && std::isfinite(r);
        box.minX = first || x < box.minX ? x : box.minX;
        box.maxX = first || x > box.maxX ? x : box.maxX;
        box.minY = first || y < box.minY ? y : box.minY;
        box.maxY = first || y > box.maxY ? y : box.maxY;
        box.reach = first || r > box.reach ? r : box.reach;
        first = false;
    }
    box.usable = !first && finite;
    return box;
}

// True when no shot in the box can touch any of the enemy's shapes.
bool ClearOfShots(const EnemyTask& enemy, const ShotBox& box) {
    if (!box.usable) return false;
    const int32_t n = enemy.GetHitShapeCount();
    for (int32_t i = 0; i < n; ++i) {
        const HitCircle& c = *enemy.GetHitCircle(i);
        const double x = c.x, y = c.y, r = std::fabs(c.radius);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return false;
        const double apart = (r + box.reach) * (1.0 + 1e-6) + 1e-6;
        if (x + apart >= box.minX && x - apart <= box.maxX && y + apart >= box.minY && y - apart <= box.maxY)
            return false;
    }
    return true;
}

// Kind 4 counts as armour here and as a ground sensor below; kinds 2 and 3 answer to one test
// each.
bool IsArmour(int32_t kind) {
    return kind == CollisionManagerTask::kArmour || kind == CollisionManagerTask::kArmourGroundSensor;
}

bool IsGroundSensor(int32_t kind) {
    return kind == CollisionManagerTask::kGroundSensor || kind == CollisionManagerTask::kArmourGroundSensor;
}

}  // namespace

PlayerTask* CollisionManagerTask::Player() const {
    StageTask* stage = GetStageTask();
    return stage ? stage->GetPlayerTask() : nullptr;
}

void CollisionManagerTask::Update(qor::GameTime*) {
    debug::ProfileScope scope(GetAppGame(), "CollisionManagerTask::Update", qor::graphics::Colors::Aqua);
    CollideEnemies();
    CollideBullets();
    CollideGems();
    CollideItems();
}

void CollisionManagerTask::CollideEnemies() {
    StageTask* stage = GetStageTask();
    EnemyManagerTask* enemies = stage ? stage->GetEnemyManagerTask() : nullptr;
    PlayerTask* player = Player();
    if (!enemies || !player) return;
    const int32_t shotScore = GetGameParam(GPARAM_SCORE_SHOT_HIT);
    const int32_t exScore = GetGameParam(GPARAM_SCORE_EX_SHOT_HIT);
    const int32_t exDamage = GetGameParam(GPARAM_EX_SHOT_DAMAGE);
    PlayerShotManagerTask* shots = player->GetShotManager();
    PlayerExShotTask* ex = player->GetExShot();
    AirCircleTask* circle = player->GetAirCircle();
    BombTimeline& bomb = player->GetBomb();
    EnemyTask* lastCut = nullptr;
    const ShotBox shotBox = shots ? BoxOf(shots->GetActive()) : ShotBox{};
    // Damage can remove nothing from the list during the walk (enemies
    // leave in their own update), but ForEach keeps the walk safe anyway.
    enemies->GetLiveEnemies().ForEach([&](EnemyTask& e) {
        if (e.GetFlags() & EnemyTask::kFlagShotCollision) {
            if (shots && !ClearOfShots(e, shotBox)) {
                shots->GetActive().ForEach([&](PlayerShot& s) {
                    if (e.IsDead() || e.IsPhaseEnded()) return;
                    const HitCircle shot{0, s.x, s.y, s.pattern->radius};
                    const HitCircle* shape = FirstShapeTouching(e, shot);
                    if (!shape) return;
                    // Armour swallows the shot.
                    if (!IsArmour(shape->colour)) {
                        player->AddScore(shotScore);
                        e.Damage(s.pattern->damage);
                    }
                    shots->Release(s);
                });
            }
            if (e.GetHitPoints() > 0 && !e.IsPhaseEnded()) {
                if (ex && ex->IsActive()) {
                    const HitCircle* shape = FirstShapeTouching(e, ex->GetCircle());
                    // Armour lets the EX shot fly on.
                    if (shape && !IsArmour(shape->colour)) {
                        player->AddScore(exScore);
                        if (exDamage > 0) e.Damage(exDamage);
                        ex->OnEnemyHit(&e);
                        if (!e.IsDead() && !e.IsPhaseEnded() && circle) circle->LockOnEnemy(e.GetTableIndex());
                    }
                }
                // The first of its shapes in the beam's way decides.
                if (e.GetHitPoints() > 0 && bomb.IsBombing() && bomb.CutBy(e)) lastCut = &e;
                if (circle && circle->GetStrikeDamage() > 0 && circle->GetTarget() == e.GetTableIndex() &&
                    !e.IsDead() && !e.IsPhaseEnded()) {
                    const HitCircle* first = e.GetHitShapeCount() > 0 ? e.GetHitCircle(0) : nullptr;
                    if (first && !IsArmour(first->colour)) {
                        // A kill by the swords turns the enemy's bullets into gold.
                        e.SetSwordTier(circle->GetSwordCount());
                        e.Damage(circle->GetStrikeDamage());
                    }
                }
            }
        }
        if (!player->IsDying() && !player->IsOut() && e.GetHitPoints() > 0) {
            if (const HitCircle* shape = FirstShapeTouching(e, player->GetNormalCircle())) {
                const bool hurts = (e.GetFlags() & EnemyTask::kFlagPlayerCollision) &&
                                   (shape->colour == kBody || shape->colour == kArmour);
                if (hurts) {
                    player->Hit();
                    // The enemy flashes as hit without losing hit points.
                    if (shape->colour == kBody) e.Damage(0);
                }
            }
            if (e.GetHitPoints() > 0 && e.GetType().kind == 0) {
                const HitCircle* shape = FirstShapeTouching(e, player->GetGroundCircle());
                // Under the ship a ground enemy holds its fire next update.
                if (shape && IsGroundSensor(shape->colour)) e.SetFlag(EnemyTask::kFlagHasRun, false);
            }
        }
    });
    // Only the last enemy that cut the beam, the lowest, is burnt.
    if (bomb.IsBombing() && lastCut && lastCut->GetHitPoints() >= 1 && !lastCut->IsPhaseEnded())
        lastCut->Damage(bomb.GetDamage());
}

void CollisionManagerTask::CollideBullets() {
    StageTask* stage = GetStageTask();
    BulletManagerTask* bullets = stage ? stage->GetBulletManager() : nullptr;
    PlayerTask* player = Player();
    if (!bullets || !player) return;
    if (player->IsBombing()) {
        const BeamRect& beam = player->GetBomb().GetRect();
        for (int32_t type = 0; type < BulletManagerTask::kTypeCount; ++type)
            bullets->GetList(type).ForEach([&](BulletNode& b) {
                // The beam takes a bullet by its centre, without its radius. Vanishing ones must
                // be skipped: StartVanish would set their age back to 0 and turn type 17 into 18,
                // since 17 is not below 8.
                if (!BulletManagerTask::IsVanishing(b) && beam.Contains(b.x, b.y)) BulletManagerTask::StartVanish(b);
            });
    }
    // Placed after the beam, which therefore still clears bullets while the ship is dying or out.
    if (player->IsDying() || player->IsOut()) return;
    const StageContext* sc = stage->GetStageContext().get();
    const bool barrier = player->GetInvincibleFrames() > 0 || (sc && sc->stageEnd) ||
                         (GetAppGame() && GetAppGame()->IsParamSet(PARAM_DEBUG_INVINCIBILITY));
    // Chosen once for the whole pass, so a Hit during the walk does not switch circles.
    const HitCircle& ship = barrier ? player->GetBarrierCircle() : player->GetNormalCircle();
    for (int32_t type = 0; type < BulletManagerTask::kTypeCount; ++type) {
        NodeList<BulletNode>& list = bullets->GetList(type);
        // The radius goes by list, not by the bullet's own type: a vanishing bullet stays on its
        // old list with type 17 or 18, beyond the 16 radii.
        const float radius = bullets->GetRadius(type);
        // Vanishing bullets hit too. Every bullet touching the ship goes, so
        // a barrier clears all inside it; Hit ignores all but the first.
        list.ForEach([&](BulletNode& b) {
            if (!CirclesIntersect({0, b.x, b.y, radius}, ship)) return;
            bullets->Remove(list, b);
            player->Hit();
        });
    }
}

void CollisionManagerTask::CollideGems() {
    PlayerTask* player = Player();
    StageTask* stage = GetStageTask();
    GemManagerTask* gems = stage ? stage->GetGemManager() : nullptr;
    if (!player || !gems || player->IsDying() || player->IsOut()) return;
    const HitCircle& collect = player->GetNormalCircle();
    const HitCircle& attract = player->GetAttractCircle();
    const float attractSquared = attract.radius * attract.radius;
    for (int32_t type = 0; type < GemManagerTask::kTypeCount; ++type) {
        NodeList<Gem>& list = gems->GetList(type);
        const float radius = gems->GetRadius(type);
        list.ForEach([&](Gem& g) {
            // A collected gem returns at once, so the attraction test never touches a gem already
            // released.
            if (CirclesIntersect({0, g.x, g.y, radius}, collect)) {
                gems->Release(g);
                player->CollectGem(type);
                return;
            }
            // The gem's own radius is not added here.
            const float dx = g.x - attract.x;
            const float dy = g.y - attract.y;
            // The rim counts as inside: with a radius of 50, a gem 30 across and 40 up gives 2500
            // against 2500 and is attracted. Nothing here clears the mark again.
            if (dx * dx + dy * dy <= attractSquared) g.attracted = true;
        });
    }
}

void CollisionManagerTask::CollideItems() {
    PlayerTask* player = Player();
    StageTask* stage = GetStageTask();
    ItemManagerTask* items = stage ? stage->GetItemManager() : nullptr;
    if (!player || !items || player->IsDying() || player->IsOut()) return;
    const HitCircle& ship = player->GetNormalCircle();
    // Items are only marked dead, so the list of children does not change under this loop.
    // Children that are not an ItemTask are passed over.
    for (const auto& child : items->GetChildren()) {
        auto* item = dynamic_cast<ItemTask*>(child.get());
        if (!item || !CirclesIntersect(item->GetShape(), ship)) continue;
        player->ApplyItem(item->GetKind());
        // It leaves the tree at the next update walk.
        item->SetDead();
    }
}

}  // namespace game
