#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AppGame;

namespace game {
class GameContext;
class StageTask;
}  // namespace game
namespace replay {
class ReplayData;
}

namespace tools::run {

// The stage task of the game scene's game, if one is running.
std::shared_ptr<game::StageTask> CurrentStage(AppGame* game);

// Tells, after a frame, whether the game's stage ran a frame in it: its
// frame counter moved, or another stage began. Frames the stage sat out
// (the forced slowdown, a menu over the game) did not run one.
class StageFrameWatch {
public:
    // The stage that ran a frame since the last call, or null.
    std::shared_ptr<game::StageTask> Ran(AppGame* game);

private:
    std::weak_ptr<game::StageTask> stage_;
    int32_t frame_ = -1;
};

// The state line of one stage frame, "hash STAGE FRAME HEX16 input=XX
// enemies=N gems=G score=S lives=L bombs=B": stage, frame counter, the hash
// of the stage's state (StageTask::HashState, FNV-1a 64), the game byte, the
// enemies alive, the gems in play, the score, the lives and the bombs.
std::string FormatHashLine(int32_t stage, int32_t frame, uint64_t hash, int32_t gameByte, int32_t enemies, int32_t gems,
                           uint64_t score, int32_t lives, int32_t bombs);

// Gives one hash line for each frame in which the game scene's stage ran;
// frames on which it was suspended (the forced slowdown, a menu over the
// game) give none.
class StageHashLog {
public:
    // After a frame: the line of the stage frame it ran, if it ran one.
    bool TakeLine(AppGame* game, std::string* line);

private:
    StageFrameWatch watch_;
};

// Compares a playback's hash lines with the recorded ones, in order.
class HashVerifier {
public:
    explicit HashVerifier(std::vector<std::string> recorded);

    void Check(const std::string& played);
    // The replay task ended the playback: recorded lines after it are
    // reported, not compared.
    void PlaybackEnded();
    // The playback stopped making lines (the game scene was left, the run
    // ended): a recorded line not reached is missing.
    void PlaybackStopped();
    // The replay's input ran out: a recorded line beyond it is missing, for
    // the replay cannot have made it.
    void InputEnded();

    bool IsDone() const { return done_; }
    bool Matched() const { return done_ && !failed_; }
    // The closing line(s) of the verification.
    const std::string& GetReport() const { return report_; }

private:
    void Fail(const std::string& what);

    std::vector<std::string> recorded_;
    size_t next_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::string report_;
};

// Reads a file of hash lines; false when it cannot be read or is not one.
bool ReadHashLines(const std::string& path, std::vector<std::string>* lines, std::string* error);

// What `korvane-tool run` does with replays: records the run's first normal
// game (--record), starts a playback (--replay, --verify), writes or checks
// the hash lines (--hash, --verify).
class ReplaySession {
public:
    struct Setup {
        std::string recordPath;  // absolute
        bool hash = false;
        std::shared_ptr<replay::ReplayData> playback;
        bool verify = false;
        std::vector<std::string> recordedLines;  // with verify
    };

    explicit ReplaySession(Setup setup);
    ~ReplaySession();

    void BeforeFrame(AppGame* game, uint64_t frame);
    void AfterRender(AppGame* game, uint64_t frame);
    void AfterLastFrame(AppGame* game);

    // Verification says the run may stop.
    bool WantsToStop() const { return verifier_ && verifier_->IsDone(); }
    bool IsVerifying() const { return verifier_ != nullptr; }
    // Exit status: 0 written / matched, 1 otherwise.
    int ExitCode() const;

private:
    enum class Recording { kOff, kWaiting, kRecording, kWritten, kFailed };

    void WatchRecording(AppGame* game);
    // Closes the game as far as it got (its open stage, then its end) and
    // writes it.
    void FinishRecording(AppGame* game);
    void WriteRecording(AppGame* game, game::GameContext* context);
    void ReportVerification();

    Setup setup_;
    Recording recording_ = Recording::kOff;
    std::vector<std::string> hashLines_;
    StageHashLog log_;
    std::unique_ptr<HashVerifier> verifier_;
    bool playbackRequested_ = false;
    uint64_t playbackStart_ = 0;
    // Frames of playback after which a recorded line not reached is missing.
    uint64_t playbackBound_ = 0;
    bool playbackLeft_ = false;
    bool reported_ = false;
};

}  // namespace tools::run
