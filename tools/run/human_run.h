#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/run/human_player.h"
#include "tools/run/replay_session.h"

class AppGame;
namespace game {
class StageTask;
}

namespace tools::run {

// The keys the default key configuration turns into game byte `b` (the
// arrows, left Ctrl, X, C and Z), bit 7 set for each one held.
void KeysOfGameByte(uint8_t b, uint8_t (&keys)[256]);

// What one stage asked of the player: the stage frames at which it lost a
// life, the bombs it used, the score it reached, how the stage ended, and
// the threats it could not have seen coming (bullets born within the
// horizon's reach of the ship, bodies entering on top of the lower field
// with less than the reaction time's warning).
struct HumanReport {
    int32_t stage = 0;
    std::vector<int32_t> lifeLost;
    int32_t bombs = 0;
    uint64_t score = 0;
    int32_t suddenBullets = 0;
    int32_t suddenBodies = 0;
};

// "human: stage N cleared; lives lost K at stage frames A B; bombs used B;
// score S; sudden bullets X bodies Y" (`how` in place of "cleared").
std::string FormatHumanReport(const HumanReport& report, const char* how);

// A player with human limits at the keyboard of a run. After each frame it
// looks at the stage the frame ran, gives the player what it sees and holds
// the keys of the answer for the next frame's poll, so the game reads it as
// it reads a person's keyboard and records it as any other game. It prints
// a report line per stage and ends the run at the game's over: nobody
// continues.
class HumanRun {
public:
    explicit HumanRun(const HumanLimits& limits);

    // Makes every later input manager read this run's keys. Call it before
    // the game creates its input manager.
    void InstallKeyboard();
    void AfterRender(AppGame* game);
    // The report of a stage the run left unfinished.
    void AfterLastFrame();

private:
    // Velocities of the bodies come from where each was the frame before.
    struct Seen {
        int32_t frame = -2;
        float x[4] = {};
        float y[4] = {};
        int32_t firstSeen = -1;  // the stage frame it first showed in
        bool sudden = false;
    };

    // What the player sees of the stage now. From the same present it also
    // counts, for the report only, the lives lost, the bombs and the threats
    // nobody could see coming; the player gets nothing of that.
    Sight Look(game::StageTask& stage);
    void Report(const char* how);

    HumanPlayer player_;
    std::shared_ptr<uint8_t> byte_;
    StageFrameWatch watch_;
    std::weak_ptr<game::StageTask> stage_;
    std::vector<Seen> bodies_;
    HumanReport report_;
    bool playing_ = false;  // a stage began and has no report yet
    bool wasDying_ = false;
    bool wasBombing_ = false;
    bool over_ = false;
};

}  // namespace tools::run
