#pragma once
#include <cstdint>
#include <memory>

#include "game/game_host.h"
#include "game/player_context.h"

class AppGame;

namespace replay {
class ReplayData;
class ReplayRecorder;
}  // namespace replay

namespace game {

class AppHost;

// One game: how it is played, its mode and shot type, the stage reached,
// the continue credits and the player's state.
class GameContext {
public:
    enum PlayKind : int32_t { kNormalPlay = 0, kDemonstration = 1, kTraining = 2, kReplayPlayback = 3 };

    // Stamped when the game ends.
    struct EndDate {
        uint16_t year = 0;
        uint8_t month = 0;
        uint8_t day = 0;
        uint8_t hour = 0;
        uint8_t minute = 0;
        uint8_t second = 0;
        uint8_t zero = 0;
    };

    explicit GameContext(GameHost* host);
    // Over the application's own tables, rankings and settings (an AppHost
    // the context keeps).
    explicit GameContext(const AppGame* appGame);
    virtual ~GameContext();
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    void Start(int32_t startStage, int32_t playKind, int32_t mode, int32_t playerType, bool autoBomb,
               std::shared_ptr<replay::ReplayData> replay);
    // Back to the start stage of the same game.
    void Restart();
    // A stage task begins and ends: a replayed stage starts from its
    // recorded state, and normal play opens and closes its stage record.
    void BeginStage();
    void EndStage(int32_t slowFrames);
    void RestorePlayerFromReplay();
    bool IsGameCleared() const { return progressIndex > 11; }
    int32_t GetLastStage() const;
    void ContinuePlayer() { player->Continue(); }
    PlayerContext* GetPlayerContext() const { return player.get(); }
    replay::ReplayRecorder* GetRecorder() const { return recorder.get(); }

    int32_t playKind = kNormalPlay;
    int32_t mode = 0;
    int32_t playerType = 0;
    int32_t startStage = 0;
    int32_t initialSeed = 0;
    int32_t currentStage = 0;
    int32_t stageSeed = 0;
    int32_t progressIndex = 0;
    EndDate endDate;
    int32_t credits = 0;
    uint64_t topScore = 0;
    bool autoBomb = false;
    bool scoreDoubling = false;
    std::shared_ptr<replay::ReplayData> replayData;
    GameHost* app = nullptr;
    std::unique_ptr<PlayerContext> player;
    std::unique_ptr<replay::ReplayRecorder> recorder;

private:
    explicit GameContext(std::unique_ptr<AppHost> host);

    std::unique_ptr<AppHost> ownHost_;

    int32_t Param(int32_t row) const { return app ? app->GetGameParam(mode, row) : 0; }
    void ApplyTrainingStock();
    // Reset, and in normal play a new recording.
    void RestartRecording();
};

}  // namespace game
