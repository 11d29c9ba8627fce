#include "game/stage_seams.h"

namespace game {

Vector2 PlayerSeam::GetPosition() const { return {0.0f, 72.0f}; }
bool PlayerSeam::IsAlive() const { return true; }
void PlayerSeam::AddScore(int64_t) {}

void ItemSeam::SpawnItem(Vector2, int32_t) {}

namespace {
PlayerSeam noPlayer;
ItemSeam noItems;
}  // namespace

StageSeams::StageSeams() : player(&noPlayer), item(&noItems) {}

}  // namespace game
