/*
 * Turns each frame a stage runs into one line of text and uses those lines to log a game, to store
 * them beside a recorded replay or to check a playback. ReplaySession drives it: BeforeFrame
 * requests the playback and notes when the game scene comes and goes, AfterRender moves the
 * recording on and then passes the frame's line to one consumer, and AfterLastFrame closes what is
 * still open. HashVerifier settles on one verdict and ignores later calls, so the order in which
 * the end conditions are tested decides the report.
 */
#include "tools/run/replay_session.h"

#include <cinttypes>
#include <cstdio>

#include "app/app_game.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/game_context.h"
#include "game/gem/gem_manager_task.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "game/state_hash.h"
#include "platform/system/read_file.h"
#include "platform/system/save_file.h"
#include "replay/replay_data.h"
#include "replay/replay_format.h"
#include "replay/replay_recorder.h"
#include "scene/advertise/advertise_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/scene_manager_task.h"

namespace tools::run {

namespace {

// Null while there is no scene manager or no game scene; callers test the result before they use
// it.
scene::play::GameSceneTask* GameScene(AppGame* game) {
    auto manager = scene::GetSceneManager(game);
    return manager ? manager->GetGameScene() : nullptr;
}

// "stage S frame F" of a line, for the messages; the line itself when it is
// not one of ours.
std::string Where(const std::string& line) {
    int stage = 0, frame = 0;
    // Both numbers must parse: "hash 3 120 ..." gives "stage 3 frame 120", anything else is quoted
    // whole.
    if (std::sscanf(line.c_str(), "hash %d %d", &stage, &frame) == 2)
        return "stage " + std::to_string(stage) + " frame " + std::to_string(frame);
    return "'" + line + "'";
}

// A playback needs its stage cards, loading and stage ends besides its
// stage frames, which the slowdown may stretch to two frames each.
constexpr uint64_t kPlaybackOverheadFrames = 6000;

// Longer than any line we write; a longer one is not a hash file.
constexpr size_t kMaxHashLine = 256;

}  // namespace

// Each step down, from scene to root task to stage, may be absent between games, and the first gap
// gives null.
std::shared_ptr<game::StageTask> CurrentStage(AppGame* game) {
    scene::play::GameSceneTask* scene = GameScene(game);
    auto root = scene ? scene->GetGameRootTask() : nullptr;
    return root ? root->GetStageTask() : nullptr;
}

std::string FormatHashLine(int32_t stage, int32_t frame, uint64_t hash, int32_t gameByte, int32_t enemies, int32_t gems,
                           uint64_t score, int32_t lives, int32_t bombs) {
    // The longest possible line is 154 characters (every int32 at 11, the score at 20), so it fits
    // here and stays under kMaxHashLine when read back.
    char line[192];
    // Verification compares these lines as text, so any change of format makes existing hash files
    // differ. The mask keeps the input at two digits, where a negative value would print eight.
    std::snprintf(line, sizeof line,
                  "hash %d %d %016" PRIx64 " input=%02x enemies=%d gems=%d score=%" PRIu64 " lives=%d bombs=%d", stage,
                  frame, hash, static_cast<unsigned>(gameByte & 0xff), enemies, gems, score, lives, bombs);
    return line;
}

// Each call uses up the frame it reports: counters 41, 41, 42 on successive calls give the stage,
// null, the stage. Every consumer therefore needs a watch of its own.
std::shared_ptr<game::StageTask> StageFrameWatch::Ran(AppGame* game) {
    auto stage = CurrentStage(game);
    if (!stage || !stage->GetStageContext()) return nullptr;
    const int32_t counter = stage->GetStageContext()->frameCounter;
    // A negative counter means no stage frame has run yet; nothing is remembered, so the first
    // real frame still counts.
    if (counter < 0) return nullptr;
    // The stage is compared as well as the counter, so a new stage that starts on the same number
    // is not taken for a suspended one.
    if (stage_.lock() == stage && counter == frame_) return nullptr;  // suspended this frame
    stage_ = stage;
    frame_ = counter;
    return stage;
}

bool StageHashLog::TakeLine(AppGame* game, std::string* line) {
    auto stage = watch_.Ran(game);
    if (!stage) return false;
    const game::StageContext& sc = *stage->GetStageContext();
    game::StateHasher hasher;
    stage->HashState(hasher);
    // A manager or player that does not exist is written as 0, so the line has all its fields in
    // every frame.
    const game::EnemyManagerTask* enemies = stage->GetEnemyManagerTask();
    const game::GameContext* context = stage->GetGameContext();
    const game::PlayerContext* player = context ? context->GetPlayerContext() : nullptr;
    const game::GemManagerTask* gems = stage->GetGemManager();
    *line = FormatHashLine(sc.stage, sc.frameCounter, hasher.Value(), stage->GetStageInput().rawByte,
                           enemies ? enemies->GetLiveEnemyCount() : 0, gems ? gems->GetActiveCount() : 0,
                           player ? player->score : 0, player ? player->lives : 0, player ? player->bombs : 0);
    return true;
}

// With nothing recorded the verdict is a match at once. This keeps the rule the other methods
// index by: while done_ is false, next_ is less than recorded_.size().
HashVerifier::HashVerifier(std::vector<std::string> recorded) : recorded_(std::move(recorded)) {
    if (recorded_.empty()) {
        done_ = true;
        report_ = "verify: 0 frames match";
    }
}

void HashVerifier::Fail(const std::string& what) {
    done_ = true;
    failed_ = true;
    report_ = what;
}

// next_ is both the index of the line expected now and the count of lines matched so far. The last
// match settles the verdict, so lines played beyond the recording are ignored.
void HashVerifier::Check(const std::string& played) {
    if (done_) return;
    const std::string& recorded = recorded_[next_];
    if (played != recorded) {
        Fail("verify: " + Where(recorded) + " differs after " + std::to_string(next_) + " matching frames\n" +
             "  recorded: " + recorded + "\n  played:   " + played);
        return;
    }
    if (++next_ == recorded_.size()) {
        done_ = true;
        report_ = "verify: " + std::to_string(next_) + " frames match";
    }
}

// Counts as a match, unlike the two methods below: with 900 recorded lines and 880 matched, the
// report names 20 that were not compared.
void HashVerifier::PlaybackEnded() {
    if (done_) return;
    done_ = true;
    report_ = "verify: " + std::to_string(next_) + " frames match; the replay ended there, " +
              std::to_string(recorded_.size() - next_) + " recorded frames from " + Where(recorded_[next_]) +
              " on were not compared";
}

void HashVerifier::PlaybackStopped() {
    if (done_) return;
    Fail("verify: " + Where(recorded_[next_]) + " is missing: the playback stopped after " + std::to_string(next_) +
         " matching frames");
}

void HashVerifier::InputEnded() {
    if (done_) return;
    Fail("verify: " + Where(recorded_[next_]) + " is missing: the replay holds no input for it, after " +
         std::to_string(next_) + " matching frames");
}

// Blank lines are dropped and the last line needs no newline. *lines is cleared only once the file
// is open, and after a failure it may hold the lines read so far.
bool ReadHashLines(const std::string& path, std::vector<std::string>* lines, std::string* error) {
    // The game's own reader: a FIFO or a folder is refused, never waited on.
    platform::system::ReadFile in;
    if (!in.Open(path.c_str())) {
        *error = "cannot read " + path;
        return false;
    }
    lines->clear();
    std::string line;
    bool ok = true;
    auto take = [&] {
        // The CR goes before the length test, so a line of 256 characters passes with either line
        // ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // One line per recorded frame: no replay holds more frames than bytes.
        if (!line.empty() && (line.size() > kMaxHashLine || lines->size() >= replay::kMaxReplayFileSize))
            ok = false;
        else if (!line.empty())
            lines->push_back(line);
        line.clear();
    };
    char buffer[65536];
    // ok is tested before each read, so a file that is not text is given up at its first overlong
    // line instead of being read to the end.
    for (size_t n; ok && (n = in.Read(buffer, sizeof buffer)) > 0;) {
        for (size_t i = 0; ok && i < n; ++i) {
            if (buffer[i] == '\n')
                take();
            else if (line.size() > kMaxHashLine)
                ok = false;  // too long for one of ours, with or without its CR
            else
                line.push_back(buffer[i]);
        }
    }
    if (ok) take();
    if (!ok) *error = path + " is not a file of hash lines";
    return ok;
}

ReplaySession::ReplaySession(Setup setup) : setup_(std::move(setup)) {
    if (!setup_.recordPath.empty()) recording_ = Recording::kWaiting;
    if (setup_.verify) {
        // Must come before the move below, which takes the lines away. 1000 recorded lines allow
        // 6000 + 2000 = 8000 frames.
        playbackBound_ = kPlaybackOverheadFrames + 2 * static_cast<uint64_t>(setup_.recordedLines.size());
        verifier_ = std::make_unique<HashVerifier>(std::move(setup_.recordedLines));
    }
}

ReplaySession::~ReplaySession() = default;

void ReplaySession::BeforeFrame(AppGame* game, uint64_t frame) {
    if (!setup_.playback) return;
    // The request is repeated before each frame until it is accepted.
    if (!playbackRequested_) {
        // The advertise scene starts it at its first check, in place of the logo.
        playbackRequested_ = scene::advertise::RequestReplay(game, game::GameContext::kReplayPlayback, setup_.playback);
    } else if (playbackStart_ == 0) {
        // Pushed in the frame before this one.
        if (scene::play::IsGameSceneStacked(game)) {
            // The earliest request is in frame 1 and is noticed before frame 2, so the start is at
            // least 1 and 0 can stand for "not started".
            playbackStart_ = frame - 1;
            std::printf("run: replay playback from stage %d in the game scene at frame %llu\n",
                        setup_.playback->GetFirstStage(), static_cast<unsigned long long>(playbackStart_));
        }
    } else if (!playbackLeft_ && !scene::play::IsGameSceneStacked(game)) {
        playbackLeft_ = true;
        std::printf("run: the game scene was left before frame %llu\n", static_cast<unsigned long long>(frame));
    }
    std::fflush(stdout);
}

void ReplaySession::AfterRender(AppGame* game, uint64_t frame) {
    // Runs before the line is taken, so the frame that starts the recording already has its line
    // stored.
    if (recording_ != Recording::kOff) WatchRecording(game);
    std::string line;
    // The line is taken even while the recording waits, and then dropped: only kRecording stores
    // lines and only kOff prints them.
    if ((setup_.hash || verifier_) && log_.TakeLine(game, &line)) {
        if (verifier_)
            verifier_->Check(line);
        else if (recording_ == Recording::kRecording)
            hashLines_.push_back(line);
        else if (recording_ == Recording::kOff)
            std::printf("%s\n", line.c_str());
    }
    // Judged after Check, so the line of this frame still counts.
    if (verifier_ && !verifier_->IsDone() && playbackStart_ != 0) {
        scene::play::GameSceneTask* scene = GameScene(game);
        auto task = scene ? scene->GetReplayTask() : nullptr;
        auto root = scene ? scene->GetGameRootTask() : nullptr;
        // Tested first: if the input runs out in the frame in which the replay task leaves, the
        // verdict is a failure, not an early end that passes.
        if (root && root->IsReplayInputSpent())
            verifier_->InputEnded();
        else if (task && task->IsLeaving())
            verifier_->PlaybackEnded();
        else if (!scene::play::IsGameSceneStacked(game) || frame - playbackStart_ > playbackBound_)
            verifier_->PlaybackStopped();
    }
    ReportVerification();
    std::fflush(stdout);
}

void ReplaySession::AfterLastFrame(AppGame* game) {
    if (recording_ == Recording::kWaiting || recording_ == Recording::kRecording) FinishRecording(game);
    // Does nothing if a verdict exists; otherwise the run ended too early and the next recorded
    // line is reported missing.
    if (verifier_) verifier_->PlaybackStopped();
    ReportVerification();
    std::fflush(stdout);
}

void ReplaySession::ReportVerification() {
    if (!verifier_ || !verifier_->IsDone() || reported_) return;
    reported_ = true;
    std::printf("%s\n", verifier_->GetReport().c_str());
}

int ReplaySession::ExitCode() const {
    // A verification without a verdict also gives 1, so the status has meaning only after
    // AfterLastFrame.
    if (verifier_ && !verifier_->Matched()) return 1;
    if (recording_ != Recording::kOff && recording_ != Recording::kWritten) return 1;
    return 0;
}

// kWaiting goes to kRecording, and from there to kWritten or kFailed. Neither of those is left
// again, so one run records one game.
void ReplaySession::WatchRecording(AppGame* game) {
    scene::play::GameSceneTask* scene = GameScene(game);
    game::GameContext* context = scene ? scene->GetGameContext() : nullptr;
    if (!context) return;
    const bool stacked = scene::play::IsGameSceneStacked(game);
    const int state = context->GetRecorder()->GetState();
    if (recording_ == Recording::kWaiting) {
        // A playback has another playKind, and an idle recorder has no game yet; neither starts
        // the recording.
        if (stacked && context->playKind == game::GameContext::kNormalPlay && state != replay::ReplayRecorder::kIdle)
            recording_ = Recording::kRecording;
    } else if (recording_ == Recording::kRecording) {
        // The game stamped its end, or it was left without one.
        if (state == replay::ReplayRecorder::kIdle)
            WriteRecording(game, context);
        else if (!stacked)
            FinishRecording(game);
    }
}

void ReplaySession::FinishRecording(AppGame* game) {
    scene::play::GameSceneTask* scene = GameScene(game);
    game::GameContext* context = scene ? scene->GetGameContext() : nullptr;
    // Still waiting here means that no normal game ever began.
    if (recording_ != Recording::kRecording || !context) {
        std::fprintf(stderr, "run: no normal game was played, so none was recorded to %s\n", setup_.recordPath.c_str());
        recording_ = Recording::kFailed;
        return;
    }
    replay::ReplayRecorder* recorder = context->GetRecorder();
    // The open stage is closed first. The state is then read anew, because the game's end is
    // stamped only between stages.
    if (recorder->GetState() == replay::ReplayRecorder::kInStage) {
        auto stage = CurrentStage(game);
        context->EndStage(stage ? stage->GetSlowFrameCount() : 0);
    }
    // The progress reached and the score so far, as a game that ends here.
    if (recorder->GetState() == replay::ReplayRecorder::kBetweenStages) scene::play::StampGameEnd(scene, context);
    WriteRecording(game, context);
}

void ReplaySession::WriteRecording(AppGame* game, game::GameContext* context) {
    replay::ReplayRecorder* recorder = context->GetRecorder();
    const char16_t* name = game->GetSettings() ? game->GetSettings()->userName : nullptr;
    qor::BinData file = recorder->Write(name);
    // An empty result from the recorder counts as a failure and leaves the target path untouched.
    bool ok =
        file.GetSize() > 0 && platform::system::WriteFileAtomically(setup_.recordPath, file.GetData(), file.GetSize());
    // The lines go beside the replay under its name plus ".hash", where a verification looks for
    // them, and only once the replay itself is written.
    if (ok && setup_.hash) {
        std::string text;
        for (const std::string& line : hashLines_) text += line + "\n";
        ok = platform::system::WriteFileAtomically(setup_.recordPath + ".hash", text.data(), text.size());
    }
    if (!ok) {
        std::fprintf(stderr, "run: could not write the replay to %s\n", setup_.recordPath.c_str());
        recording_ = Recording::kFailed;
        return;
    }
    recording_ = Recording::kWritten;
    std::printf("run: recorded %zu stage(s), %d frames, to %s\n", recorder->GetStages().size(),
                recorder->GetHeader().totalFrames, setup_.recordPath.c_str());
    // The game saves no replay of such a game: playback would not follow it.
    if (!scene::play::IsReplaySavable(context))
        std::printf("run: a continue was taken; playback will differ after it\n");
}

}  // namespace tools::run
