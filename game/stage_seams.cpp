#include "game/stage_seams.h"

namespace game {

Vector2 PlayerSeam::GetPosition() const { return {0.0f, 72.0f}; }
void PlayerSeam::AddScore(int64_t) {}

void GemSeam::DropForEnemy(EnemyTask&) {}
bool GemSeam::Spawn(int32_t, Vector2) { return false; }

namespace {
PlayerSeam noPlayer;
GemSeam noGems;
}  // namespace

StageSeams::StageSeams() : player(&noPlayer), gem(&noGems) {}

}  // namespace game
