#pragma once
#include <memory>

#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"
#include "engine/audio/cue.h"

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::main_menu {

class MainMenuManager;

// The menu screen: "menu.png" with the title music, a fade in, the menu,
// and a fade out once a command leaves it; once done the scene takes the
// result and starts it over.
class MainMenuTask : public ScreenTask {
public:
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
    void Draw(qor::GameTime*, int) override;

    // The scene's reset after it took a result: the next update starts over
    // from the fade-in, music restarted, on the page the menu was left on.
    void Restart();

    int GetResult() const { return result_; }
    int GetResultArgument() const { return argument_; }
    MainMenuManager* GetMenuManager() const { return manager_.get(); }
    const qor::audio::CueHandle& GetMusic() const { return music_; }

    // The result a command leaves the menu with (kNone for none), and its argument.
    static int ResultOf(int command, int* argument);

private:
    Next UpdateShowing() override;
    void OnFadeOut() override;
    void OnFadedOut() override;
    void OnShowAgain() override;

    int result_ = kNone;
    int argument_ = 0;
    std::shared_ptr<qor::graphics::Texture2D> background_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    qor::audio::CueHandle music_;
    std::unique_ptr<MainMenuManager> manager_;
};

// Scene 6: the main menu. It hands GAME, a debug stage and the way back to
// the title to the front-end flow below it, and itself runs training games,
// replays, the rankings and the ending over itself.
class MainMenuSceneTask : public TaskScene<MainMenuTask> {
public:
    enum State : int { kMenuShown = 1, kWaitGame = 2, kWaitRanking = 3, kWaitEnding = 4 };
    // What the flow below reads once this scene has popped.
    enum Result : int { kToTitle = 0, kGame = 1, kDebugStage = 8 };
    static constexpr int kRankingTables = 2;

    explicit MainMenuSceneTask(AppGame* game) : TaskScene("MainMenuSceneTask", game) {}

    void CheckSceneChange(SceneStack* stack) override;
    void DispatchMenuResult(SceneStack* stack);

    int GetState() const { return state_; }
    int GetResult() const { return result_; }
    int GetChosenStage() const { return chosenStage_; }
    int GetRankingTableCounter() const { return rankingCounter_; }

private:
    MainMenuTask* CreateTask() override;
    void PushRanking(SceneStack* stack);
    SceneTask* Scene(int id) const;

    int state_ = kMenuShown;
    int result_ = kToTitle;
    int chosenStage_ = 0;
    int rankingCounter_ = 0;
};

}  // namespace scene::main_menu
