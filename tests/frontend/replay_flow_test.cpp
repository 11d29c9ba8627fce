// Games recorded in the game scene, written, read back and played.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/game_context.h"
#include "game/player_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "replay/replay_recorder.h"
#include "scene/play/game_scene_task.h"
#include "tests/fixtures/replay_fixture.h"
#include "tests/frontend/game_flow.h"
#include "tools/file_bytes.h"

namespace {

using game::GameContext;

// The game byte each stage frame read: (stage, frame counter) -> byte.
using ByteLog = std::map<std::pair<int, int>, int>;

// Buttons that reach the game byte (directions, shot, EX, bomb, rapid),
// never START, which would open the pause menu.
uint32_t Buttons(int frame) { return (static_cast<uint32_t>(frame) * 2654435761u >> 9) & 0xF0FFu; }

// Plays a game with scripted buttons, noting the byte each stage frame read, and later plays a
// replay through the same scene so that the two logs can be compared. The helpers go through
// Stage(), Game() and the stack of the base fixture, so recording and playback follow one path and
// differ only in how the game was started.
class ReplayFlow : public frontend_fixtures::GameFlow {
protected:
    // Skips moments with no stage and a stage whose counter is still negative, which has run no
    // frame yet. The key is stage and counter, so a step on which the counter stands still
    // rewrites its entry instead of adding one; the size of the log is therefore a count of stage
    // frames, not of steps.
    void Log(ByteLog* log) {
        auto stage = Stage();
        if (!stage || stage->GetStageContext()->frameCounter < 0) return;
        const auto& sc = *stage->GetStageContext();
        (*log)[{sc.stage, sc.frameCounter}] = stage->GetStageInput().rawByte;
    }
    // Frames while logging, until `done` holds.
    int RunLogging(ByteLog* log, const std::function<bool()>& done, int bound = 5000) {
        // Logging comes before the question, so the frame on which `done` first holds is in the
        // log too. Returning straight after `done` would lose the last frame of each run.
        return RunUntil(
            [&] {
                Log(log);
                return done();
            },
            bound);
    }
    // This many more stage frames, while logging.
    int RunStageFrames(ByteLog* log, int frames) {
        // The stage is held here, so the target and the counter compared with it belong to the
        // same stage even if Stage() would give another one later. From counter 0, asking for 100
        // frames stops at counter 100.
        auto stage = Stage();
        const int until = stage->GetStageContext()->frameCounter + frames;
        return RunLogging(log, [&] { return stage->GetStageContext()->frameCounter >= until; });
    }
    // A counter of 0 or more is required, so this holds only once the stage has run frame 0.
    // Callers may then use Stage() without a null check and count further frames from there.
    bool StageIs(int n) {
        auto stage = Stage();
        return stage && stage->GetStageContext()->stage == n && stage->GetStageContext()->frameCounter >= 0;
    }
    GameContext* Context() { return Game()->GetGameContext(); }
    replay::ReplayRecorder* Recorder() { return Context()->GetRecorder(); }

    // The finished recording, through a file and the one reader.
    std::shared_ptr<replay::ReplayData> WrittenAndReadBack() {
        // The recording must be finished before this is called; the tests lose the game first. The
        // name given here is what GetName() is expected to return after reading.
        const qor::BinData file = Recorder()->Write(u"ACE");
        EXPECT_GT(file.GetSize(), 0u);
        const std::string path = saves_.File("game.rep");
        EXPECT_TRUE(tools::WriteFileBytes(path, file.GetData(), file.GetSize()));
        return replay::ReadReplayFile(path);
    }
    // The context has to accept the replay before the scene is pushed. A failed ASSERT leaves only
    // this helper, so the game is then not pushed and the caller's own next ASSERT has to stop the
    // test.
    void StartPlayback(std::shared_ptr<replay::ReplayData> replay) {
        ASSERT_TRUE(scene::play::StartReplay(Context(), GameContext::kReplayPlayback, replay->GetFirstStage(), replay));
        stack_.Push(Game());
    }
    // Out of lives, nobody continues, and the game ends.
    void LoseTheGame() {
        // A result below 0 counts as a failure of the wait. The second wait covers the steps
        // between the end at the continue and the game scene leaving the stack, after which the
        // recorder can be examined.
        ASSERT_GE(LoseTheGameAtTheContinue(), 0);
        ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 50), 0);
    }
};

// Records a two-stage game, sends it through a file and plays it back, then asks for equal logs.
// The stage end is called by the test and not caused by input, so playback has to repeat that call
// at the same counter.
TEST_F(ReplayFlow, ANormalGameOverTwoStagesPlaysBackFrameForFrameFromItsFile) {
    AddAllStages();
    input_ = Buttons;
    StartGame(GameContext::kNormalPlay, 1);
    ByteLog played;
    ASSERT_GE(RunLogging(&played, [&] { return StageIs(1); }), 0);
    ASSERT_GE(RunStageFrames(&played, 100), 0);
    // What stage 1 did to the player, as its enemies and gems would.
    game::PlayerContext& p = *Context()->GetPlayerContext();
    // These values are set in the middle of stage 1, outside any recorded input. Playing back
    // stage 1 cannot reproduce them, so finding them in stage 2 of the playback shows that they
    // came from the record of that stage.
    p.score = 12'345;
    p.lives = 2;
    // The buttons bomb now and then: a stock that never drops.
    p.bombs = game::PlayerContext::kInfinite;
    p.gemCounter = 500;
    p.peakGemCounter = 700;
    p.spareCounter = 3;
    ASSERT_GE(RunStageFrames(&played, 100), 0);
    // Kept for the playback, which must begin the stage end at this very counter to run stage 1
    // for the same number of frames.
    const int stage1EndsAt = Stage()->GetStageContext()->frameCounter;
    Stage()->BeginStageEnd();
    ASSERT_GE(RunLogging(&played, [&] { return StageIs(2); }), 0);
    ASSERT_GE(RunStageFrames(&played, 250), 0);
    LoseTheGame();

    ASSERT_EQ(Recorder()->GetState(), replay::ReplayRecorder::kIdle) << "the game's end finished the recording";
    ASSERT_EQ(Recorder()->GetStages().size(), 2u);
    int frames[3] = {};
    // Counts the logged frames per stage; the index is the stage number, so element 0 stays
    // unused. Keys are unique, so a counter seen on several steps counts once, as it must to match
    // frameCount.
    for (const auto& [key, byte] : played) ++frames[key.first];
    EXPECT_EQ(Recorder()->GetStages()[0]->header.frameCount, frames[1]);
    EXPECT_EQ(Recorder()->GetStages()[1]->header.frameCount, frames[2]);
    // The two runs of 100 account for the 200; the other 360 have to come from the frames after
    // BeginStageEnd, which are recorded like the rest.
    EXPECT_GT(frames[1], 200 + 360) << "stage 1 ran on through its end";

    auto replay = WrittenAndReadBack();
    ASSERT_TRUE(replay->GetHeader());
    // The game was lost in stage 2 and gives 4; the test below loses in stage 3 and expects 6.
    EXPECT_EQ(replay->GetHeader()->progressIndex, 4);
    EXPECT_EQ(replay->GetName(), u"ACE");

    // Playback, with other buttons held: the recorded bytes win.
    input_ = [](int frame) { return ~Buttons(frame) & 0xF0FFu; };
    StartPlayback(replay);
    ByteLog replayed;
    ASSERT_GE(RunLogging(&replayed, [&] { return StageIs(1); }), 0);
    // The target is absolute: subtracting the present counter makes the run stop at stage1EndsAt
    // whatever frame the wait above stopped on.
    ASSERT_GE(RunStageFrames(&replayed, stage1EndsAt - Stage()->GetStageContext()->frameCounter), 0);
    Stage()->BeginStageEnd();
    ASSERT_GE(RunLogging(&replayed, [&] { return StageIs(2); }), 0);
    // Stage 2 begins from the recorded player, not from what playback made of stage 1.
    EXPECT_EQ(p.score, 12'345u);
    // `p` still refers to the player context taken during the recorded game, and playback runs in
    // that same context, so these checks read the live player.
    EXPECT_EQ(p.lives, 2);
    EXPECT_EQ(p.bombs, game::PlayerContext::kInfinite);
    EXPECT_EQ(p.gemCounter, 500);
    EXPECT_EQ(p.peakGemCounter, 700);
    EXPECT_EQ(p.spareCounter, 3);
    // Frame 0 has run; on through the recorded frames, and no further: the
    // stage stands at its last recorded frame while the replay fades out.
    ASSERT_GE(RunStageFrames(&replayed, frames[2] - 1), 0);
    // Held so that its counter can still be read once the game scene has left the stack.
    auto last = Stage();
    const int left = RunLogging(
        &replayed, [&] { return !stack_.Contains(Game()); }, 200);
    EXPECT_GE(left, 60) << "the fade-out";
    // Counters start at 0, so a stage of N recorded frames ends at N - 1. A higher value would
    // mean that the stage ran on without input.
    EXPECT_EQ(last->GetStageContext()->frameCounter, frames[2] - 1);
    // Equality of the maps covers the stages, the counters and the bytes at once. Logging went on
    // during the fade-out under the last key, so the byte of that frame must not have changed
    // either.
    EXPECT_EQ(replayed, played);
    EXPECT_EQ(Recorder()->GetState(), replay::ReplayRecorder::kIdle) << "playback records nothing";
    EXPECT_TRUE(Recorder()->GetStages().empty());
}

TEST_F(ReplayFlow, AGameLostInStageThreeHoldsThreeStagesInPlayOrder) {
    AddAllStages();
    input_ = Buttons;
    StartGame(GameContext::kNormalPlay, 1);
    for (int stage = 1; stage <= 3; ++stage) {
        ASSERT_GE(RunUntil([&] { return StageIs(stage); }), 0);
        // Only stages 1 and 2 are brought to their end. Stage 3 is left running, because the game
        // is to be lost inside it.
        if (stage < 3) Stage()->BeginStageEnd();
    }
    ASSERT_GE(RunUntil([&] { return Stage()->GetStageContext()->frameCounter >= 40; }), 0);
    LoseTheGame();

    const auto& stages = Recorder()->GetStages();
    ASSERT_EQ(stages.size(), 3u);
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stages[i]->header.stage, i + 1);
        total += stages[i]->header.frameCount;
    }
    // The wait stopped at counter 40, and the frames 0 to 40 make 41. Losing the game and the wait
    // at the continue must add nothing to the recording.
    EXPECT_EQ(stages[2]->header.frameCount, 41);
    const replay::ReplayHeader& h = Recorder()->GetHeader();
    EXPECT_EQ(h.progressIndex, 6);
    EXPECT_EQ(h.totalFrames, total);
    EXPECT_NE(h.date.year, 0);

    auto replay = WrittenAndReadBack();
    // The count is available before LoadStages; the slots are looked at after it. GetSlot takes
    // the stage number, from 1, while GetStages() above is indexed from 0.
    EXPECT_EQ(replay->GetStageCount(), 3);
    ASSERT_TRUE(replay->LoadStages());
    for (int stage = 1; stage <= 3; ++stage) EXPECT_TRUE(replay->GetSlot(stage)) << stage;
}

// Bullets on screen as the bullet manager would count them.
struct BulletCount final : game::ActiveCountSource {
    int32_t GetActiveCount() const override { return count; }
    int32_t count = 0;
};

// With 1000 bullets reported, the slowdown lets the stage run on every second step. The recorder
// has to follow the stage frames and not the steps, or playback would drift from the game.
TEST_F(ReplayFlow, FramesTheSlowdownSuspendsRecordNothing) {
    AddAllStages();
    StartGame(GameContext::kNormalPlay, 1);
    ASSERT_GE(RunUntil([&] { return StageIs(1); }), 0);
    auto stage = Stage();
    auto bullets = std::make_shared<BulletCount>();
    bullets->count = 1000;
    stage->SetBulletCountSource(bullets);
    for (int i = 0; i < 40; ++i) Step();
    // The wait stopped at counter 0, so 40 steps at half speed lead to 20. Frames 0 to 20 have
    // then run, which is why 21 bytes are expected below.
    EXPECT_EQ(stage->GetStageContext()->frameCounter, 20);
    EXPECT_EQ(Recorder()->GetStages().back()->input.size(), 21u) << "one byte per stage frame";
}

TEST_F(ReplayFlow, TrainingDemonstrationAndPlaybackRecordNothing) {
    AddAllStages();
    using namespace fixtures;
    // One file serves both kinds that need a replay. Its 20 bytes of input outlast the wait for
    // counter 10, so the checks fall in the middle of the stage and not in a fade-out.
    const auto file =
        Concat({ReplayChunk("REP ", ReplayHeaderBytes({})),
                ReplayChunk("REPS", ReplayStagePayload({.stage = 1, .input = std::vector<uint8_t>(20, 1)})),
                ReplayEndChunk()});
    for (int kind : {GameContext::kTraining, GameContext::kDemonstration, GameContext::kReplayPlayback}) {
        SCOPED_TRACE(kind);
        if (kind == GameContext::kTraining) {
            StartGame(kind, 1);
        } else {
            auto replay = std::make_shared<replay::ReplayData>(*MakeBinData(file));
            ASSERT_TRUE(scene::play::StartReplay(Context(), kind, 1, replay));
            stack_.Push(Game());
        }
        ASSERT_GE(RunUntil([&] { return StageIs(1) && Stage()->GetStageContext()->frameCounter >= 10; }), 0);
        EXPECT_EQ(Recorder()->GetState(), replay::ReplayRecorder::kIdle);
        EXPECT_TRUE(Recorder()->GetStages().empty());
        // The next kind pushes the same game scene, so it has to be off the stack first.
        stack_.Pop();
        ASSERT_FALSE(stack_.Contains(Game()));
    }
}

// The one rule for a replay that can start, as the game scene asks it: a
// header of this game, a mode and shot type it knows, a whole stage it has,
// and stage records that agree with the header. Any auto-bomb word but 0 is on.
TEST_F(ReplayFlow, StartReplayStartsOnlyAReplayTheGameCanPlay) {
    using namespace fixtures;
    // Takes the header and the stage fields separately so that a case can make them disagree.
    // `make` below copies mode and player type from the header into the stage, which leaves the
    // tested value as the only oddity.
    auto bytes = [](const ReplayHeaderFields& h, ReplayStageFields stage) {
        return Concat({ReplayChunk("REP ", ReplayHeaderBytes(h)), ReplayChunk("REPS", ReplayStagePayload(stage)),
                       ReplayEndChunk()});
    };
    auto make = [&](const ReplayHeaderFields& h, int32_t stage = 2) {
        return bytes(h, {.playerType = h.playerType, .mode = h.mode, .stage = stage, .input = {7}});
    };
    auto foreign = make({});
    foreign[8 + 2] = '0';  // "150 "
    auto cut = make({});
    cut.resize(cut.size() - 16 - 40);  // inside the stage chunk
    const struct {
        const char* what;
        std::vector<uint8_t> file;  // empty: no replay at all
        bool starts;
    } cases[] = {
        {"no replay", {}, false},
        {"no header", {0, 1, 2, 3}, false},
        {"another version tag", foreign, false},
        {"mode 2", make({.mode = 2}), false},
        {"player type -1", make({.playerType = -1}), false},
        {"cut inside its only stage", cut, false},
        {"stage 6", make({}, 6), false},
        {"stage 0", make({}, 0), false},
        {"a RANKER header over NORMAL stages", bytes({.mode = 1}, {.stage = 2, .input = {7}}), false},
        {"a W-SHOT header over S-SHOT stages", bytes({.playerType = 1}, {.stage = 2, .input = {7}}), false},
        {"auto bomb 7", make({.autoBomb = 7}), true},
        {"RANKER, W-SHOT, auto bomb", make({.playerType = 1, .mode = 1, .autoBomb = 1}), true},
        {"NORMAL, S-SHOT, manual bombs", make({}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto replay = c.file.empty() ? nullptr : std::make_shared<replay::ReplayData>(*MakeBinData(c.file));
        GameContext& context = *Context();
        // Puts the context into a known state before each case: training, with no replay. A
        // refused replay must leave exactly that behind, and nothing of an earlier case that did
        // start can be mistaken for it.
        context.Start(1, GameContext::kTraining, 0, 0, false, nullptr);
        EXPECT_EQ(replay::CanStart(replay.get()), c.starts);
        // CanStart and StartReplay are held to the same answer, so a caller may ask the first to
        // learn what the second will do.
        EXPECT_EQ(scene::play::StartReplay(&context, GameContext::kReplayPlayback, 2, replay), c.starts);
        if (!c.starts) {
            EXPECT_EQ(context.playKind, GameContext::kTraining) << "nothing started";
            EXPECT_FALSE(context.replayData);
            continue;
        }
        const replay::ReplayHeader& h = *replay->GetHeader();
        EXPECT_EQ(context.playKind, GameContext::kReplayPlayback);
        EXPECT_EQ(context.mode, h.mode);
        EXPECT_EQ(context.playerType, h.playerType);
        // The word in the header becomes a yes or no: 7 and 1 both turn auto bomb on, 0 leaves it
        // off.
        EXPECT_EQ(context.autoBomb, h.autoBomb != 0);
        EXPECT_EQ(context.currentStage, 2);
        EXPECT_EQ(context.replayData, replay);
        EXPECT_TRUE(replay->HasStages()) << "parsed once, as it starts";
    }
}

TEST_F(ReplayFlow, AGameBegunAtALaterStagePlaysFromThere) {
    AddAllStages();
    using namespace fixtures;
    // Four different bytes, so a frame that is skipped, repeated or out of order shows in the log.
    // They are expected at counters 0 to 3.
    const std::vector<uint8_t> input = {0x81, 0x82, 0x84, 0x88};
    auto replay = std::make_shared<replay::ReplayData>(*MakeBinData(
        Concat({ReplayChunk("REP ", ReplayHeaderBytes({.progressIndex = 6})),
                ReplayChunk("REPS", ReplayStagePayload({.stage = 3, .lives = 1, .input = input})), ReplayEndChunk()})));
    ASSERT_TRUE(replay->LoadStages());
    EXPECT_EQ(replay->GetFirstStage(), 3);
    StartPlayback(replay);
    ByteLog replayed;
    ASSERT_GE(RunLogging(&replayed, [&] { return StageIs(3) && Stage()->GetStageContext()->frameCounter >= 3; }), 0);
    // The stage record was built with one life, and playback takes the player from that record
    // even when it is the first stage played.
    EXPECT_EQ(Context()->GetPlayerContext()->lives, 1);
    // Four recorded frames and not one more.
    auto stage = Stage();
    ASSERT_GE(RunLogging(
                  &replayed, [&] { return !stack_.Contains(Game()); }, 200),
              60);
    EXPECT_EQ(stage->GetStageContext()->frameCounter, 3);
    const ByteLog expected = {{{3, 0}, 0x81}, {{3, 1}, 0x82}, {{3, 2}, 0x84}, {{3, 3}, 0x88}};
    EXPECT_EQ(replayed, expected);
}

// A replay ends once its player is out, however much input is left: where
// a recording of a lost game ends.
TEST_F(ReplayFlow, AReplayEndsOnceItsPlayerIsOut) {
    AddAllStages();
    using namespace fixtures;
    // The 2000 bytes are far more than the frames this test can run, so the end it waits for
    // cannot come from the input running out.
    auto replay = std::make_shared<replay::ReplayData>(*MakeBinData(
        Concat({ReplayChunk("REP ", ReplayHeaderBytes({})),
                ReplayChunk("REPS", ReplayStagePayload({.stage = 1, .input = std::vector<uint8_t>(2000, 0)})),
                ReplayEndChunk()})));
    StartPlayback(replay);
    ASSERT_GE(RunUntil([&] { return StageIs(1) && Stage()->GetStageContext()->frameCounter >= 10; }), 0);
    // Sets the state directly instead of having the player hit; the playback only has to notice
    // it.
    Stage()->GetStageContext()->stageState = game::StageContext::kPlayerOut;
    ASSERT_GE(RunUntil([&] { return !stack_.Contains(Game()); }, 200), 60);
}

// A replay whose next stage was not recorded (or not whole) ends with the
// stage it cleared, as after its last stage.
TEST_F(ReplayFlow, AReplayEndsWithTheLastStageItHolds) {
    AddAllStages();
    using namespace fixtures;
    const auto stage = [](int32_t n) {
        return ReplayChunk("REPS", ReplayStagePayload({.stage = n, .input = std::vector<uint8_t>(2000, 0)}));
    };
    // Stage 2 is left out between two stages that are present. Playback must not skip ahead to
    // stage 3 when stage 1 is cleared.
    auto replay = std::make_shared<replay::ReplayData>(*MakeBinData(
        Concat({ReplayChunk("REP ", ReplayHeaderBytes({.progressIndex = 6})), stage(1), stage(3), ReplayEndChunk()})));
    StartPlayback(replay);
    ASSERT_GE(RunUntil([&] { return StageIs(1) && Stage()->GetStageContext()->frameCounter >= 10; }), 0);
    Stage()->BeginStageEnd();
    bool second = false;
    ASSERT_GE(RunUntil(
                  [&] {
                      // Looked at on every step, since a stage 2 could come and go before the game
                      // ends. Unlike StageIs, this does not wait for frame 0, so a stage that was
                      // built but never ran would be noticed too.
                      second = second || (Stage() && Stage()->GetStageContext()->stage == 2);
                      return !stack_.Contains(Game());
                  },
                  2000),
              0);
    EXPECT_FALSE(second) << "no stage 2 was built";
}

}  // namespace
