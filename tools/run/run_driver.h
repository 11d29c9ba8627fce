#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/framework.h"
#include "tools/run/human_run.h"
#include "tools/run/replay_session.h"

class AppGame;
namespace game {
class StageTask;
}

namespace tools::run {

struct Screenshot {
    uint64_t frame = 0;  // counted from 1
    std::string path;
};

struct RunOptions {
    uint64_t frames = 0;  // 0: until the window is closed
    std::vector<Screenshot> screenshots;
    // The 480 x 640 playfield picture instead of the window.
    std::vector<Screenshot> playfieldShots;
    // An input script played instead of the keyboard and pads.
    std::string inputScript;
    // A game started directly in the game scene once start-up is done:
    // mode (0 NORMAL, 1 RANKER), shot type (0, 1) and start stage (1..5).
    bool newGame = false;
    int newGameMode = 0;
    int newGameShot = 0;
    int newGameStage = 1;
    bool window = false;  // false: headless through SDL's offscreen driver
    // Frames back to back, neither limited nor waiting for the retrace; the
    // game clock still takes one fixed step per frame.
    bool unpaced = false;
    // Replays: --record writes the run's first normal game to this file;
    // --replay plays one back; --verify plays one headless and compares it
    // with its FILE.hash. --hash gives one state line per stage frame (to
    // FILE.hash with --record, else to stdout).
    std::string recordPath;
    std::string replayPath;
    std::string verifyPath;
    bool hash = false;
    // False (--no-draw): frames update without drawing; nothing to show or
    // shoot. A verification draws only with --draw or a picture to take.
    bool draw = true;
    // The run ends once the first stage it plays is cleared and the game has
    // gone on to the next stage's first frame or to its end, or before that
    // once the ship loses its last life (--until-cleared), or once this many
    // stage frames have run (--stage-frames; 0: no bound).
    bool untilCleared = false;
    uint64_t stageFrames = 0;
    // A player with human limits at the keyboard (--player human[:...]);
    // empty: the keyboard, the pads or the input script.
    std::string player;
    // Stands in for the program's folder (the working directory, where
    // save/ and content/ are); empty: the program's folder.
    std::string root;
};

// Parses the arguments of `korvane-tool run`; false with a message for a bad one.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions* options, std::string* error);

// Watches the frames of one run and acts at the chosen ones. Before a frame
// is where scripted input will feed in; after it is drawn, the screenshots
// and the end of the run.
class RunDriver : public platform::app::FrameObserver {
public:
    RunDriver(AppGame* game, RunOptions options, ReplaySession* replay = nullptr)
        : game_(game), options_(std::move(options)), replay_(replay) {}

    // Where a stage-clocked input script reads: the stage frames run so far
    // while the game scene is up, -1 otherwise. Set before each frame.
    void SetStageClock(std::shared_ptr<int> clock) { stageClock_ = std::move(clock); }
    void SetHumanPlayer(HumanRun* human) { human_ = human; }

    void BeforeFrame(uint64_t frame) override;
    void AfterRender(uint64_t frame) override;
    void AfterLastFrame() override;

    uint64_t GetFramesRun() const { return framesRun_; }
    // The run ended at the end it was asked for (--until-cleared,
    // --stage-frames), whatever --frames allowed.
    bool ReachedEnd() const { return reachedEnd_; }
    // Clock ticks (100 ns) from the start of the first frame to the end of
    // the last one drawn.
    int64_t GetFrameTicks() const { return lastFrameEnd_ - firstFrameStart_; }
    // Frames at which the --new-game game entered and left the game scene (0: not yet).
    uint64_t GetGameStartFrame() const { return gameStartFrame_; }
    uint64_t GetGameLeftFrame() const { return gameLeftFrame_; }
    // The playfield picture of the frame just drawn, as RGB rows.
    bool ReadPlayfield(std::vector<uint8_t>* rgb) const;
    bool Failed() const { return failed_; }

private:
    // Counts the stage frames for the stage clock and reports stage clears
    // and the loss of the last life.
    void WatchStage(uint64_t frame);

    AppGame* game_;
    RunOptions options_;
    ReplaySession* replay_;
    HumanRun* human_ = nullptr;
    uint64_t framesRun_ = 0;
    int64_t firstFrameStart_ = 0;
    int64_t lastFrameEnd_ = 0;
    bool gameRequested_ = false;
    uint64_t gameStartFrame_ = 0;
    uint64_t gameLeftFrame_ = 0;
    bool failed_ = false;
    bool reachedEnd_ = false;
    std::shared_ptr<int> stageClock_;
    StageFrameWatch stageFrames_;
    int stageFramesRun_ = 0;
    bool clearSeen_ = false;
    int32_t clearedStage_ = 0;  // the first stage cleared; 0 before
    bool outSeen_ = false;      // the ship is out of lives in the stage watched
};

// The line an unpaced run ends with: how fast the steps went against real time.
std::string FormatStepRate(uint64_t steps, int64_t ticks);

// Runs the real game with the options, through its normal start-up and
// shutdown. 0 when every frame ran and every screenshot was written.
int RunGame(const RunOptions& options);

}  // namespace tools::run
