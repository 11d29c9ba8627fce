/*
 * Builds the front end's scenes once and hands them out by id. InstallScenes puts the manager
 * under the root task, records it in the game and pushes the set-up scene. Start fills one slot
 * per SceneId, and the typed getters read those same slots back, relying on the slot order to know
 * the real type. Scenes that hand over to another one reach the manager through GetSceneManager
 * and push the raw pointer it gives them.
 */
#include "scene/scene_manager_task.h"

#include "app/app_game.h"
#include "app/scene_kit/scene_stack.h"
#include "scene/advertise/advertise_scene_task.h"
#include "scene/ending/ending_scene_task.h"
#include "scene/logo/logo_scene_task.h"
#include "scene/main_menu/main_menu_scene_task.h"
#include "scene/mode_select/mode_select_scene_task.h"
#include "scene/name_entry/name_entry_scene_task.h"
#include "scene/now_loading/now_loading_scene_task.h"
#include "scene/play/continue_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/play/pause_scene_task.h"
#include "scene/ranking/ranking_scene_task.h"
#include "scene/replay_save/replay_name_scene_task.h"
#include "scene/replay_save/replay_save_scene_task.h"
#include "scene/setup/setup_scene_task.h"
#include "scene/test/test_scene_task.h"
#include "scene/title/title_scene_task.h"

namespace scene {

SceneManagerTask::~SceneManagerTask() {
    // Drops the manager's share of the scenes from the last slot to the first, while the manager's
    // own members are still alive. A scene that another shared_ptr holds lives on past this.
    for (int i = kSceneCount - 1; i >= 0; --i) scenes_[i].reset();
}

void SceneManagerTask::Start() {
    AppGame* g = GetAppGame();
    // The entries must stand in the order of SceneId: the title scene is the sixth here and
    // kTitleScene is 5. Two swapped entries would still compile, and the getters would then cast
    // to the wrong class. One entry too few leaves a null pointer in the last place.
    SceneTask* made[kSceneCount] = {
        new now_loading::NowLoadingSceneTask(g),
        new setup::SetupSceneTask(g),
        new test::TestSceneTask(g),
        new advertise::AdvertiseSceneTask(g),
        new logo::LogoSceneTask(g),
        new title::TitleSceneTask(g),
        new main_menu::MainMenuSceneTask(g),
        new ranking::RankingSceneTask(g),
        new mode_select::ModeSelectSceneTask(g),
        new play::PauseSceneTask(g),
        new play::ContinueSceneTask(g),
        new play::ReplayMenuSceneTask(g),
        new play::GameSceneTask(g),
        new ending::EndingSceneTask(g),
        new name_entry::NameEntrySceneTask(g),
        new replay_save::ReplaySaveSceneTask(g),
        new replay_save::ReplayNameSceneTask(g),
    };
    // AddChild turns the raw pointer into the shared one that the slot keeps, so a scene is a
    // child task and can also be found by id.
    for (int i = 0; i < kSceneCount; ++i) scenes_[i] = AddChild(made[i]);
}

SceneTask* SceneManagerTask::GetScene(int id) const {
    // kSceneCount itself is refused: with seventeen scenes, 16 is the last good id and 17 gives
    // null.
    if (id < 0 || id >= kSceneCount) return nullptr;
    return scenes_[id].get();
}

// The cast is not checked at run time; it holds because Start put that very class in the slot. An
// empty slot comes out as null, so callers that may run before Start have to test the result.
template <class T>
static T* As(const std::shared_ptr<SceneTask>& p) {
    return static_cast<T*>(p.get());
}

now_loading::NowLoadingSceneTask* SceneManagerTask::GetNowLoadingScene() const {
    return As<now_loading::NowLoadingSceneTask>(scenes_[kNowLoadingScene]);
}
setup::SetupSceneTask* SceneManagerTask::GetSetupScene() const {
    return As<setup::SetupSceneTask>(scenes_[kSetupScene]);
}
advertise::AdvertiseSceneTask* SceneManagerTask::GetAdvertiseScene() const {
    return As<advertise::AdvertiseSceneTask>(scenes_[kAdvertiseScene]);
}
logo::LogoSceneTask* SceneManagerTask::GetLogoScene() const { return As<logo::LogoSceneTask>(scenes_[kLogoScene]); }
title::TitleSceneTask* SceneManagerTask::GetTitleScene() const {
    return As<title::TitleSceneTask>(scenes_[kTitleScene]);
}
main_menu::MainMenuSceneTask* SceneManagerTask::GetMainMenuScene() const {
    return As<main_menu::MainMenuSceneTask>(scenes_[kMainMenuScene]);
}
ranking::RankingSceneTask* SceneManagerTask::GetRankingScene() const {
    return As<ranking::RankingSceneTask>(scenes_[kRankingScene]);
}
mode_select::ModeSelectSceneTask* SceneManagerTask::GetModeSelectScene() const {
    return As<mode_select::ModeSelectSceneTask>(scenes_[kModeSelectScene]);
}
play::PauseSceneTask* SceneManagerTask::GetPauseScene() const { return As<play::PauseSceneTask>(scenes_[kPauseScene]); }
play::ContinueSceneTask* SceneManagerTask::GetContinueScene() const {
    return As<play::ContinueSceneTask>(scenes_[kContinueScene]);
}
play::ReplayMenuSceneTask* SceneManagerTask::GetReplayMenuScene() const {
    return As<play::ReplayMenuSceneTask>(scenes_[kReplayMenuScene]);
}
play::GameSceneTask* SceneManagerTask::GetGameScene() const { return As<play::GameSceneTask>(scenes_[kGameScene]); }
ending::EndingSceneTask* SceneManagerTask::GetEndingScene() const {
    return As<ending::EndingSceneTask>(scenes_[kEndingScene]);
}
name_entry::NameEntrySceneTask* SceneManagerTask::GetNameEntryScene() const {
    return As<name_entry::NameEntrySceneTask>(scenes_[kNameEntryScene]);
}
replay_save::ReplaySaveSceneTask* SceneManagerTask::GetReplaySaveScene() const {
    return As<replay_save::ReplaySaveSceneTask>(scenes_[kReplaySaveScene]);
}
replay_save::ReplayNameSceneTask* SceneManagerTask::GetReplayNameScene() const {
    return As<replay_save::ReplayNameSceneTask>(scenes_[kReplayNameScene]);
}

std::shared_ptr<SceneManagerTask> GetSceneManager(const AppGame* game) {
    // Only InstallScenes sets the task, and it sets a SceneManagerTask.
    return game ? std::static_pointer_cast<SceneManagerTask>(game->GetSceneManagerTask()) : nullptr;
}

void InstallScenes(AppGame* game) {
    // Without a task manager or a root task nothing is installed, and the caller is not told.
    if (!game || !game->GetTaskManager()) return;
    auto root = game->GetTaskManager()->GetRootTask();
    if (!root) return;
    auto manager = root->AddChild(new SceneManagerTask(game));
    // Recorded before the push, so that GetSceneManager already finds the manager when the set-up
    // scene asks for it to hand over.
    game->SetSceneManagerTask(manager);
    // GetScene gives the set-up scene here only if Start has run within AddChild; before Start the
    // slot is null. Without a scene stack the manager stays installed but no scene is pushed.
    if (game->GetSceneStack()) game->GetSceneStack()->Push(manager->GetScene(kSetupScene));
}

}  // namespace scene
