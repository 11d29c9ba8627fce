#pragma once
#include <memory>
#include <optional>

#include "app/scene_kit/scene_task.h"

namespace qor::content {
class ContentGroup;
}
namespace replay {
class ReplayData;
}

namespace scene::advertise {

// The hub's states, each named by the scene it waits for.
enum HubState : int {
    kNotStacked = 0,
    kFirstCheck = 1,
    kWaitNowLoading = 2,
    kWaitLogo = 3,
    kWaitTitle = 4,
    kWaitAttractRanking = 5,
    kWaitGameRanking = 6,
    kWaitDemonstration = 7,
    kWaitMainMenu = 8,
    kWaitModeSelect = 9,
    kWaitGame = 10,
};

// What the hub reads of the scene it waited for, once that has popped.
struct HubReading {
    bool timedOut = false;   // the title's (state 4) or the ranking's (5, 6)
    int mainMenuResult = 0;  // state 8
    int gameResult = 0;      // states 7 and 10
    int gameMode = 0;        // state 10: the table of the game's ranking
};

// One move of the hub: the scene it pushes next and its next state.
struct HubStep {
    int push = -1;  // a SceneId
    int next = kNotStacked;
    // The table the hub holds after the step; a pushed ranking scene shows it.
    int rankingTable = 0;
    // The next demonstration starts in the game scene before its push.
    bool startDemonstration = false;
    // The main menu's chosen stage becomes mode select's start stage.
    bool passChosenStage = false;
};

// The scene that a state waits for while it is stacked (-1 for none).
int WaitedScene(int state);
// The hub's table, from state 2 on: where the scene that `state` waited for
// leads. `rankingTable` is the table the hub holds.
HubStep NextHubStep(int state, const HubReading& reading, int rankingTable);

// How many demonstrations the attract loop cycles through: PARAM_DEMO_PLAY_STAGES
// within the five stages that have demonstration frames.
int DemonstrationCount(int param);

// The bottom of the stack from start-up on: the logo, the title, the attract
// loop of demonstrations and rankings, and the way into a game.
class AdvertiseSceneTask : public SceneTask {
public:
    explicit AdvertiseSceneTask(AppGame* game);
    ~AdvertiseSceneTask() override;

    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    // Before every push of the ranking scene: the table it shows.
    void SetRankingTable(int table);
    int GetRankingTable() const { return rankingTable_; }
    int GetState() const { return state_; }
    // The next demonstration is this + 1; kept when the scene is popped.
    int GetDemonstrationCounter() const { return demonstrationCounter_; }

    // A game the tools start instead of the logo: taken at the scene's first
    // check, which then pushes the game scene. False once that check is past
    // (or for a replay the game cannot play).
    bool RequestNewGame(int playKind, int mode, int playerType, int startStage);
    bool RequestReplay(int playKind, std::shared_ptr<replay::ReplayData> replay);

private:
    struct GameRequest {
        int playKind = 0;
        int mode = 0;
        int playerType = 0;
        int startStage = 1;
        std::shared_ptr<replay::ReplayData> replay;  // set: a replay from its first stage
    };

    // Starts the next demonstration in the game scene's context; false when
    // its entry is missing or not a replay the game can play.
    bool StartDemonstration();
    bool StartRequestedGame();
    HubReading Read(int state) const;
    SceneTask* Scene(int id) const;

    int state_ = kNotStacked;
    int demonstrationCounter_ = 0;
    int rankingTable_ = 0;
    std::unique_ptr<qor::content::ContentGroup> group_;
    std::optional<GameRequest> request_;
};

// The same requests through the application's advertise scene.
bool RequestNewGame(AppGame* game, int playKind, int mode, int playerType, int startStage);
bool RequestReplay(AppGame* game, int playKind, std::shared_ptr<replay::ReplayData> replay);

}  // namespace scene::advertise
