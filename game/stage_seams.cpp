#include "game/stage_seams.h"

#include "game/enemy/enemy_bullet_generator.h"

namespace game {

std::unique_ptr<EnemyBulletGenerator> BulletSeam::StartGenerator(EnemyTask&, int32_t, int32_t, int32_t) {
    return nullptr;
}
void BulletSeam::RaiseCancelCountdown(int32_t) {}

Vector2 PlayerSeam::GetPosition() const { return {0.0f, 72.0f}; }
void PlayerSeam::AddScore(int64_t) {}

void GemSeam::DropForEnemy(EnemyTask&) {}

void ItemSeam::SpawnItem(Vector2, int32_t) {}

namespace {
BulletSeam noBullets;
PlayerSeam noPlayer;
GemSeam noGems;
ItemSeam noItems;
}  // namespace

StageSeams::StageSeams() : bullet(&noBullets), player(&noPlayer), gem(&noGems), item(&noItems) {}

}  // namespace game
