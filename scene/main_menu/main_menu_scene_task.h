#pragma once
#include <memory>

#include "app/app_game_task.h"
#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/task_state.h"
#include "engine/audio/cue.h"

class FadeTask;

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::main_menu {

class MainMenuManager;

// The menu screen: "menu.png" with the title music, a fade in, the menu,
// and a fade out once a command leaves it. States: 0 start again, 1 fading
// in, 2 the menu, 3 fading out, 4 done (the scene takes the result).
class MainMenuTask : public AppGameTask {
public:
    enum State : int { kRestart = 0, kFadeIn = 1, kMenu = 2, kFadeOut = 3, kDone = 4 };
    enum Result : int {
        kNone = 0,
        kGame = 1,
        kTraining = 2,
        kReplay = 3,
        kRanking = 5,
        kReturnToTitle = 6,
        kQuit = 7,
        kDebugStage = 8,
        kEnding = 9,
    };
    static constexpr int kFadeFrames = 60;
    // The music fades over a second as the screen fades out.
    static constexpr uint64_t kMusicFadeTicks = 10'000'000;

    explicit MainMenuTask(AppGame* game);
    ~MainMenuTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    // Shows the menu again from its fade-in, music restarted.
    void StartMenu();
    // The scene's reset after it took a result: the next update starts over
    // on the page the menu was left on.
    void Restart();

    const TaskState& GetTaskState() const { return state_; }
    int GetResult() const { return result_; }
    int GetResultArgument() const { return argument_; }
    MainMenuManager* GetMenuManager() const { return manager_.get(); }
    const qor::audio::CueHandle& GetMusic() const { return music_; }
    std::shared_ptr<FadeTask> GetFadeIn() const { return fadeIn_.lock(); }
    std::shared_ptr<FadeTask> GetFadeOut() const { return fadeOut_.lock(); }

    // The result a command leaves the menu with (kNone for none), and its argument.
    static int ResultOf(int command, int* argument);

private:
    TaskState state_{kFadeIn, kFadeIn, -1};
    int result_ = kNone;
    int argument_ = 0;
    std::shared_ptr<qor::graphics::Texture2D> background_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    qor::audio::CueHandle music_;
    std::weak_ptr<FadeTask> fadeIn_;
    std::weak_ptr<FadeTask> fadeOut_;
    std::unique_ptr<MainMenuManager> manager_;
};

// Scene 6: the main menu. It hands GAME, a debug stage and the way back to
// the title to the front-end flow below it, and itself runs training games,
// replays, the rankings and the ending over itself.
class MainMenuSceneTask : public SceneTask {
public:
    enum State : int { kMenuShown = 1, kWaitGame = 2, kWaitRanking = 3, kWaitEnding = 4 };
    // What the flow below reads once this scene has popped.
    enum Result : int { kToTitle = 0, kGame = 1, kDebugStage = 8 };
    static constexpr int kRankingTables = 2;

    explicit MainMenuSceneTask(AppGame* game) : SceneTask("MainMenuSceneTask", game) {}

    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;
    void DispatchMenuResult(SceneStack* stack);

    int GetState() const { return state_; }
    int GetResult() const { return result_; }
    int GetChosenStage() const { return chosenStage_; }
    int GetRankingTableCounter() const { return rankingCounter_; }
    std::shared_ptr<MainMenuTask> GetMenuTask() const { return menu_.lock(); }

private:
    void PushRanking(SceneStack* stack);
    SceneTask* Scene(int id) const;

    int state_ = kMenuShown;
    int result_ = kToTitle;
    int chosenStage_ = 0;
    int rankingCounter_ = 0;
    std::weak_ptr<MainMenuTask> menu_;
};

}  // namespace scene::main_menu
