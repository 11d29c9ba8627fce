// Until the circle is built: a circle that stays idle.
#include "game/player/air_circle_task.h"
#include "engine/models/sa_model.h"
namespace game {
AirCircleTask::AirCircleTask(AppGame* game, StageTask* stage) : GameBaseTask("AirCircleTask", game, stage) {}
AirCircleTask::~AirCircleTask() = default;
void AirCircleTask::Start() {}
void AirCircleTask::Update(qor::GameTime*) {}
void AirCircleTask::Draw(qor::GameTime*, int) {}
void AirCircleTask::HashState(StateHasher&) const {}
void AirCircleTask::LockOnEnemy(int32_t) {}
}
