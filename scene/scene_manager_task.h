#pragma once
#include <memory>

#include "app/app_game_task.h"

namespace scene {

class SceneTask;
// One scene a line.
// clang-format off
namespace now_loading { class NowLoadingSceneTask; }
namespace setup { class SetupSceneTask; }
namespace advertise { class AdvertiseSceneTask; }
namespace logo { class LogoSceneTask; }
namespace title { class TitleSceneTask; }
namespace main_menu { class MainMenuSceneTask; }
namespace ranking { class RankingSceneTask; }
namespace mode_select { class ModeSelectSceneTask; }
namespace play {
class PauseSceneTask;
class ContinueSceneTask;
class ReplayMenuSceneTask;
class GameSceneTask;
}  // namespace play
namespace ending { class EndingSceneTask; }
namespace name_entry { class NameEntrySceneTask; }
namespace replay_save {
class ReplaySaveSceneTask;
class ReplayNameSceneTask;
}  // namespace replay_save
// clang-format on

enum SceneId {
    kNowLoadingScene,
    kSetupScene,
    kTestScene,
    kAdvertiseScene,
    kLogoScene,
    kTitleScene,
    kMainMenuScene,
    kRankingScene,
    kModeSelectScene,
    kPauseScene,
    kContinueScene,
    kReplayMenuScene,
    kGameScene,
    kEndingScene,
    kNameEntryScene,
    kReplaySaveScene,
    kReplayNameScene,
    kSceneCount
};

// Creates every scene once and keeps them until shutdown. Shows nothing.
class SceneManagerTask : public AppGameTask {
public:
    explicit SceneManagerTask(AppGame* game) : AppGameTask("SceneManagerTask", game) {}
    ~SceneManagerTask() override;

    void Start() override;
    void Update(qor::GameTime*) override {}

    // The scene of a slot (null for an empty slot or a bad id).
    SceneTask* GetScene(int id) const;

    now_loading::NowLoadingSceneTask* GetNowLoadingScene() const;
    setup::SetupSceneTask* GetSetupScene() const;
    advertise::AdvertiseSceneTask* GetAdvertiseScene() const;
    logo::LogoSceneTask* GetLogoScene() const;
    title::TitleSceneTask* GetTitleScene() const;
    main_menu::MainMenuSceneTask* GetMainMenuScene() const;
    ranking::RankingSceneTask* GetRankingScene() const;
    mode_select::ModeSelectSceneTask* GetModeSelectScene() const;
    play::PauseSceneTask* GetPauseScene() const;
    play::ContinueSceneTask* GetContinueScene() const;
    play::ReplayMenuSceneTask* GetReplayMenuScene() const;
    play::GameSceneTask* GetGameScene() const;
    ending::EndingSceneTask* GetEndingScene() const;
    name_entry::NameEntrySceneTask* GetNameEntryScene() const;
    replay_save::ReplaySaveSceneTask* GetReplaySaveScene() const;
    replay_save::ReplayNameSceneTask* GetReplayNameScene() const;

private:
    std::shared_ptr<SceneTask> scenes_[kSceneCount];
};

// The application's scene manager (empty before start-up added it).
std::shared_ptr<SceneManagerTask> GetSceneManager(const AppGame* game);

// Start-up of the front end: the scene manager under the root task (its
// Start creates every scene of SceneId) and the set-up scene pushed first.
void InstallScenes(AppGame* game);

}  // namespace scene
