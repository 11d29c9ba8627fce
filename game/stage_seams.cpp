/*
 * Starts each StageSeams on one shared default player that stays put, is alive and ignores score.
 */
#include "game/stage_seams.h"

namespace game {

Vector2 PlayerSeam::GetPosition() const { return {0.0f, 72.0f}; }
bool PlayerSeam::IsAlive() const { return true; }
void PlayerSeam::AddScore(int64_t) {}

namespace {
PlayerSeam noPlayer;
}  // namespace

StageSeams::StageSeams() : player(&noPlayer) {}

}  // namespace game
