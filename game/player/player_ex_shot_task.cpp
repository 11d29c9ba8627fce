// Until the EX shot is built: a shot that never flies.
#include "game/player/player_ex_shot_task.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_model_data.h"
namespace game {
PlayerExShotTask::PlayerExShotTask(AppGame* game, StageTask* stage, int32_t playerType) : GameBaseTask("PlayerExShotTask", game, stage), playerType_(playerType) {}
PlayerExShotTask::~PlayerExShotTask() = default;
void PlayerExShotTask::Start() {}
void PlayerExShotTask::Update(Vector2) {}
bool PlayerExShotTask::OnEnemyHit(EnemyTask*) { return false; }
void PlayerExShotTask::PushHitShape(debug::HitShapeOverlay&) const {}
void PlayerExShotTask::DrawModel() {}
void PlayerExShotTask::HashState(StateHasher&) const {}
PlayerEffectTask::PlayerEffectTask(AppGame* game, PlayerTask* player, std::shared_ptr<qor::sa::SAModelData> data) : AppGameTask("PlayerEffectTask", game), player_(player), data_(data) {}
PlayerEffectTask::~PlayerEffectTask() = default;
void PlayerEffectTask::Start() {}
void PlayerEffectTask::Update(qor::GameTime*) {}
void PlayerEffectTask::Draw(qor::GameTime*, int) {}
}
