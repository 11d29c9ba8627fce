#pragma once
#include <memory>
#include <string>

#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/screen_task.h"
#include "scene/play/game_root_task.h"

namespace qor::content {
class ContentGroup;
}
namespace replay {
class ReplayData;
}
namespace game {
class GameContext;
}  // namespace game

namespace scene::play {

// Ends a demonstration after its countdown, on START, or once its recorded
// input has run out: shown from its first update, it fades the stage out.
class DemoTask : public ScreenTask {
public:
    DemoTask(AppGame* game, int countdown) : ScreenTask("DemoTask", game, Opening::kShown), countdown_(countdown) {}
    void Start() override;
    int GetCountdown() const { return countdown_; }
    // The demonstration has nothing more to show: it fades out as at the
    // end of its countdown.
    void RunOut();

private:
    Next UpdateShowing() override;

    int countdown_;
};

class GameSceneTask;

// Ends a replay once its player is out (stage state 2), where a recording
// of a lost game ends, or once the stage has run through its recorded input:
// shown from its first update, it fades the stage out.
class ReplayTask : public ScreenTask {
public:
    ReplayTask(AppGame* game, GameSceneTask* scene) : ScreenTask("ReplayTask", game, Opening::kShown), scene_(scene) {}
    void Start() override;

private:
    Next UpdateShowing() override;

    GameSceneTask* scene_;
};

// Runs one game from its first stage to its end.
class GameSceneTask : public SceneTask {
public:
    enum Result : int { kNormalEnd = 0, kDemoLeft = 1, kToMainMenu = 2, kToTitle = 3 };
    // The numbers are the scene's own; 1 and 2 are not used.
    enum State : int {
        kNotStacked = 0,
        kShowNowLoading = 3,
        kWaitStageStart = 4,
        kPlaying = 5,
        kRestartGame = 6,
        kReloadStage = 7,
        kStageCleared = 8,
        kPushEnding = 9,
        kStampEnd = 10,
        kWaitEnding = 11,
        kCheckRanking = 12,
        kWaitNameEntry = 13,
        kCheckReplaySave = 14,
        kWaitReplaySave = 15,
        kLeave = 16,
    };
    explicit GameSceneTask(AppGame* game);
    ~GameSceneTask() override;

    void Update(qor::GameTime*) override;
    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    // While playing (state 5): the game starts again from its start stage,
    // the current stage is built again, or the game scene leaves.
    void RequestRestart();
    void RequestReload();
    void RequestLeave();
    // Pops whatever is above the game scene; it stays.
    void PopUntilTop(SceneStack* stack);
    // Pops everything down to and with the game scene.
    void PopUntilGone(SceneStack* stack);

    int GetState() const { return state_; }
    // Frames until START may open a menu again.
    int GetPauseLock() const { return pauseLock_; }
    int GetResult() const { return result_; }
    void SetResult(int result) { result_ = result; }
    game::GameContext* GetGameContext() const { return context_.get(); }
    std::shared_ptr<GameRootTask> GetGameRootTask() const { return root_.lock(); }
    std::shared_ptr<DemoTask> GetDemoTask() const { return demo_.lock(); }
    std::shared_ptr<ReplayTask> GetReplayTask() const { return replayTask_.lock(); }
    void SetReplay(std::shared_ptr<replay::ReplayData> replay) { replay_ = std::move(replay); }
    std::shared_ptr<replay::ReplayData> GetReplay() const { return replay_; }

private:
    void CreateGameTasks();
    void RemoveGameRoot();
    // While a game, a training game or a replay plays: START opens the
    // play kind's menu, an out ship the continue screen.
    void CheckPlayInput(SceneStack* stack);
    void CheckDemoEnd(SceneStack* stack);
    // From the ending on (game_end_flow.cpp).
    void CheckEndOfGame(SceneStack* stack);
    bool StartPressed() const;
    // The settings' USER NAME, the default of both name entries.
    std::u16string UserName() const;
    SceneTask* Scene(int id) const;

    int state_ = kNotStacked;
    int result_ = 0;
    int pauseLock_ = 0;
    // The continue screen is up over the stage whose ship is out, and its
    // answer not yet taken.
    bool continueAsked_ = false;
    std::unique_ptr<qor::content::ContentGroup> group_;
    std::unique_ptr<game::GameContext> context_;
    std::shared_ptr<replay::ReplayData> replay_;
    std::weak_ptr<GameRootTask> root_;
    std::weak_ptr<ReplayTask> replayTask_;
    std::weak_ptr<DemoTask> demo_;
};

// Starts a new game in the context (no replay).
void StartNewGame(game::GameContext* context, int playKind, int mode, int playerType, bool autoBomb, int startStage);
// Starts a game driven by the replay (a demonstration or a playback) with
// the recorded mode, shot type and auto bomb, parsing its stages once.
// False, and nothing started, for a replay without a header or with values
// the game does not know.
bool StartReplay(game::GameContext* context, int playKind, int startStage, std::shared_ptr<replay::ReplayData> replay);
bool IsGameSceneStacked(const AppGame* game);
// The scene START opens over a play kind (pause or replay menu); -1 for a
// demonstration, which has none.
int MenuSceneOf(int playKind);
// Stamps the end date (local time) into the context; normal play closes
// its recording with it.
void StampGameEnd(GameSceneTask* scene, game::GameContext* context);
bool IsReplaySavable(const game::GameContext* context);

}  // namespace scene::play
