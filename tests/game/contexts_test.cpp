/*
 * Checks how a byte of buttons becomes a direction and action bits, and how a game's stocks,
 * scores, seeds and recordings are set up and carried from stage to stage. A fake host supplies
 * the parameters; GameContext::Start reads them for the chosen mode and prepares the player
 * context and the recorder that the game holds. BeginStage then either opens a stage record from
 * the player's state or, in playback, loads the player from the recorded stage, and EndStage
 * completes the record. Contexts keep a pointer to the host, so tests declare the host first and
 * it outlives them.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/game_context.h"
#include "game/player_context.h"
#include "game/stage_context.h"
#include "game/stage_input.h"
#include "replay/replay_data.h"
#include "replay/replay_recorder.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/replay_fixture.h"

namespace {

using game::GameContext;
using game::PlayerContext;
using game::StageContext;
using game::StageInput;
namespace row = game::gparam_row;

// Parameters per mode, a ranking top score per mode and training values.
class FakeHost final : public game::GameHost {
public:
    // Credits, lives and bombs are one higher in mode 1 than in mode 0, so a test can tell which
    // mode was read. The limits are the same in both, which lets the stock tests work without
    // choosing a mode.
    FakeHost() {
        for (int mode : {0, 1}) {
            params[{mode, row::kCredits}] = 9 + mode;
            params[{mode, row::kLifeCount}] = 3 + mode;
            params[{mode, row::kBombCount}] = 2 + mode;
            params[{mode, row::kMaxLifeCount}] = 5;
            params[{mode, row::kMaxBombCount}] = 6;
            params[{mode, row::kLastStage}] = 5;
        }
    }
    int32_t GetGameParam(int32_t mode, int32_t r) const override {
        // A missing entry reads as 0, so a mode without entries, such as 2, gives no credits,
        // lives or bombs.
        auto it = params.find({mode, r});
        return it == params.end() ? 0 : it->second;
    }
    // Any mode but 0 gets 2000000 here. A top score of 0 for mode 2 can therefore only come from
    // GameContext itself.
    uint64_t GetTopScore(int32_t mode) const override { return mode == 0 ? 1000000u : 2000000u; }
    game::TrainingStock GetTrainingStock() const override { return training; }

    std::map<std::pair<int32_t, int32_t>, int32_t> params;
    // Lives, bombs and gems, in that order. They differ from the 3 lives and 2 bombs of mode 0, so
    // training cannot pass by using the normal stocks.
    game::TrainingStock training{7, 0x7fff, 5000};
};

// ------------------------------------------------------------ stage input

// Keypad digit from the vertical and horizontal sense: up wins over down,
// left over right.
int ExpectedDirection(uint8_t b) {
    const int v = (b & StageInput::kUp) ? 1 : (b & StageInput::kDown) ? -1 : 0;
    const int h = (b & StageInput::kLeft) ? -1 : (b & StageInput::kRight) ? 1 : 0;
    // Rows run from down to up and columns from left to right, as on a keypad. Up with left is v =
    // 1 and h = -1, so digit[2][0] = 7; with nothing held, digit[1][1] = 5.
    static const int digit[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    return digit[v + 1][h + 1];
}

TEST(StageInput, DecodesEveryByteAfterEveryPreviousByte) {
    for (int prev = 0; prev < 256; ++prev) {
        for (int now = 0; now < 256; ++now) {
            // A new object for each pair leaves the first update as the only history, so a failure
            // depends on nothing but the two printed bytes.
            StageInput in;
            in.Update(static_cast<uint8_t>(prev));
            in.Update(static_cast<uint8_t>(now));
            // Even positions hold the bits that last as long as a button is down, odd ones the
            // bits for a new press. For 0x20 after 0 the bits are 1 + 8 + 16 = 25; for 0x20 after
            // 0x20 the press is gone and 17 remains.
            const bool held[] = {(now & 0x30) != 0, false, (now & 0x80) != 0, false, (now & 0x20) != 0, false};
            // A press counts only where the bit is set now and was clear in the byte before.
            const bool fresh[] = {false, (now & ~prev & 0x10) != 0, false, (now & ~prev & 0x20) != 0,
                                  false, (now & ~prev & 0x40) != 0};
            int bits = 0;
            for (int i = 0; i < 6; ++i)
                if (held[i] || fresh[i]) bits |= 1 << i;
            ASSERT_EQ(in.direction, ExpectedDirection(static_cast<uint8_t>(now))) << prev << " " << now;
            ASSERT_EQ(in.actionBits, bits) << prev << " " << now;
            ASSERT_EQ(in.rawByte, now);
        }
    }
}

TEST(StageInput, StartsNeutralAndHoldingExFlagsThePressOnlyOnce) {
    StageInput in;
    EXPECT_EQ(in.direction, 5);
    EXPECT_EQ(in.actionBits, 0);
    in.Update(StageInput::kEx);
    EXPECT_EQ(in.actionBits, StageInput::kRapidOrExHeld | StageInput::kExPressed | StageInput::kExHeld);
    // Repeated updates with the same byte must not bring the press bit back, while both held bits
    // stay.
    for (int frame = 0; frame < 3; ++frame) {
        in.Update(StageInput::kEx);
        EXPECT_EQ(in.actionBits, StageInput::kRapidOrExHeld | StageInput::kExHeld);
    }
}

// The byte's low bits are up 1, down 2, left 4 and right 8. An opposed pair settles on its own
// axis and leaves the other alone: 0x0e is down with left and right, which gives down and left, 1.
TEST(StageInput, OppositeDirectionsResolveUpAndLeft) {
    struct Case {
        uint8_t byte;
        int direction;
    } cases[] = {{0x03, 8}, {0x0c, 4}, {0x0f, 7}, {0x0e, 1}, {0x09, 9}, {0x06, 1}, {0x0a, 3}, {0x05, 7}};
    for (const auto& c : cases) {
        StageInput in;
        in.Update(c.byte);
        EXPECT_EQ(in.direction, c.direction) << int(c.byte);
    }
}

// Two bits of the word feed each direction, for example 0 and 6 for up, while each button has a
// single bit. The rows with byte 0 are bits that must not leak into the result.
TEST(StageInput, GameByteFromTheInputWord) {
    struct Case {
        int bit;
        uint8_t byte;
    } cases[] = {{0, 0x01},  {6, 0x01},  {1, 0x02},  {7, 0x02}, {2, 0x04}, {4, 0x04}, {3, 0x08}, {5, 0x08}, {15, 0x10},
                 {13, 0x20}, {14, 0x40}, {12, 0x80}, {8, 0},    {11, 0},   {18, 0},   {19, 0},   {23, 0}};
    for (const auto& c : cases) EXPECT_EQ(StageInput::FromInputWord(1u << c.bit), c.byte) << "bit " << c.bit;
    // With every bit set, each of the eight outputs appears, so none of them is cancelled by
    // another input.
    EXPECT_EQ(StageInput::FromInputWord(0xFFFFFFFFu), 0xFF);
}

// ------------------------------------------------------------ stage context

TEST(StageContext, RandomGeneratorStartsFromSeedZero) {
    FakeHost host;
    StageContext stage(&host);
    // These are the first three outputs of std::mt19937 seeded with 0. Left at its default seed of
    // 5489, the generator would give other numbers, so a lost seed shows up here.
    EXPECT_EQ(stage.random(), 2357136044u);
    EXPECT_EQ(stage.random(), 2546248239u);
    EXPECT_EQ(stage.random(), 3071714933u);
}

TEST(StageContext, ResetTakesTheGameAndRestartsTheGenerator) {
    FakeHost host;
    GameContext game(&host);
    game.Start(3, GameContext::kTraining, 1, 1, true, nullptr);
    StageContext stage(&host);
    // Every field is moved away from its starting value first, and the generator is advanced, so a
    // field that Reset skips would be noticed.
    stage.frameCounter = 99;
    stage.stageState = StageContext::kPlayerOut;
    stage.running = stage.stageEnd = stage.forcedSlowdown = stage.halfSpeed = true;
    stage.random.discard(10);
    stage.Reset(game);
    EXPECT_EQ(stage.playKind, GameContext::kTraining);
    EXPECT_EQ(stage.stage, 3);
    EXPECT_EQ(stage.seed, 0);
    EXPECT_EQ(stage.frameCounter, -1);
    EXPECT_EQ(stage.stageState, StageContext::kPlaying);
    EXPECT_FALSE(stage.running || stage.stageEnd || stage.forcedSlowdown || stage.halfSpeed);
    // The same first number as from a new context, which shows that the ten discarded draws no
    // longer count.
    EXPECT_EQ(stage.random(), 2357136044u);
}

TEST(StageContext, ConstructedForStageOne) {
    // Construction must work without a host, so it cannot depend on any parameter.
    StageContext stage(nullptr);
    EXPECT_EQ(stage.playKind, 0);
    EXPECT_EQ(stage.stage, 1);
    EXPECT_EQ(stage.frameCounter, -1);
    EXPECT_EQ(stage.stageState, 1);
}

// ------------------------------------------------------------ player context

TEST(PlayerContext, LivesAndBombsAreSpentUntilZeroAndInfiniteNeverChanges) {
    FakeHost host;
    PlayerContext p(&host);
    p.Reset();
    EXPECT_EQ(p.lives, 3);
    EXPECT_EQ(p.bombs, 2);
    EXPECT_TRUE(p.UseBomb());
    EXPECT_TRUE(p.UseBomb());
    EXPECT_FALSE(p.UseBomb());
    EXPECT_EQ(p.bombs, 0);
    p.lives = 1;
    EXPECT_TRUE(p.UseLife());
    EXPECT_FALSE(p.UseLife());
    EXPECT_EQ(p.lives, 0);

    p.lives = p.bombs = PlayerContext::kInfinite;
    EXPECT_TRUE(p.UseLife());
    EXPECT_TRUE(p.UseBomb());
    EXPECT_FALSE(p.AddLife());
    EXPECT_FALSE(p.AddBomb());
    EXPECT_EQ(p.lives, PlayerContext::kInfinite);
    EXPECT_EQ(p.bombs, PlayerContext::kInfinite);
}

TEST(PlayerContext, StocksGrowUpToTheirLimit) {
    FakeHost host;
    PlayerContext p(&host);
    // One below each limit, so the first addition succeeds and the second is refused with the
    // stock unchanged. The limits, 5 lives and 6 bombs, come from the host.
    p.lives = 4;
    p.bombs = 5;
    EXPECT_TRUE(p.AddLife());
    EXPECT_FALSE(p.AddLife());
    EXPECT_EQ(p.lives, 5);
    EXPECT_TRUE(p.AddBomb());
    EXPECT_FALSE(p.AddBomb());
    EXPECT_EQ(p.bombs, 6);
    // Read as unsigned, -1 is 4294967295, far above the limit of 5, so nothing is added.
    p.lives = -1;  // compared unsigned
    EXPECT_FALSE(p.AddLife());
}

TEST(PlayerContext, ContinueZeroesTheScoreAndKeepsTheHighScore) {
    FakeHost host;
    GameContext game(&host);
    game.Start(1, GameContext::kNormalPlay, 1, 0, false, nullptr);
    PlayerContext& p = *game.GetPlayerContext();
    p.score = 12345;
    p.highScore = 12345;
    // Empty stocks make it visible that the continue refills them to the mode's starting values.
    p.lives = 0;
    p.bombs = 0;
    p.gemCounter = p.peakGemCounter = p.spareCounter = 77;
    game.ContinuePlayer();
    EXPECT_EQ(p.continueCount, 1);
    EXPECT_EQ(p.score, 0u);
    EXPECT_EQ(p.highScore, 12345u);
    EXPECT_EQ(p.lives, 4);  // mode 1
    EXPECT_EQ(p.bombs, 3);
    EXPECT_EQ(p.gemCounter + p.peakGemCounter + p.spareCounter, 0);
}

// A missing host makes the starting stocks and the limits 0, so there is nothing to use and no
// room to add.
TEST(PlayerContext, WithoutParametersStocksAreZero) {
    PlayerContext p(nullptr);
    p.Reset();
    EXPECT_EQ(p.lives, 0);
    EXPECT_FALSE(p.UseLife());
    EXPECT_FALSE(p.AddBomb());
}

// ------------------------------------------------------------ game context

TEST(GameContext, StartSetsUpANewGameFromTheMode) {
    FakeHost host;
    GameContext game(&host);
    // Nonzero seeds show that Start clears both of them.
    game.initialSeed = game.stageSeed = 42;
    game.Start(2, GameContext::kNormalPlay, 1, 1, true, nullptr);
    // Credits come from mode 1, 9 + 1 = 10, and so do the 4 lives and 3 bombs below.
    EXPECT_EQ(game.credits, 10);
    EXPECT_EQ(game.startStage, 2);
    EXPECT_EQ(game.currentStage, 2);
    EXPECT_EQ(game.initialSeed, 0);
    EXPECT_EQ(game.stageSeed, 0);
    // Starting at a stage sets the index to twice its number, so stage 2 gives 4.
    EXPECT_EQ(game.progressIndex, 4);
    EXPECT_TRUE(game.autoBomb);
    // Score doubling is the opposite of automatic bombs: it is off here, and on in the next test,
    // which starts without them. The player context receives the same pair.
    EXPECT_FALSE(game.scoreDoubling);
    EXPECT_EQ(game.topScore, 2000000u);
    const PlayerContext& p = *game.GetPlayerContext();
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.playerType, 1);
    EXPECT_TRUE(p.autoBomb);
    EXPECT_FALSE(p.scoreDoubling);
    EXPECT_EQ(p.lives, 4);
    EXPECT_EQ(p.bombs, 3);
    EXPECT_EQ(game.GetLastStage(), 5);
}

TEST(GameContext, TopScoreOnlyForTheTwoModes) {
    FakeHost host;
    GameContext game(&host);
    game.Start(1, GameContext::kNormalPlay, 2, 0, false, nullptr);
    EXPECT_EQ(game.topScore, 0u);
    EXPECT_EQ(game.credits, 0);
    EXPECT_TRUE(game.scoreDoubling);
}

TEST(GameContext, TrainingTakesTheTrainingStockAtStartAndRestart) {
    FakeHost host;
    GameContext game(&host);
    game.Start(4, GameContext::kTraining, 0, 0, false, nullptr);
    // The reference is used again after Restart, so the game has to reset its player context in
    // place and not replace it.
    PlayerContext& p = *game.GetPlayerContext();
    EXPECT_EQ(p.lives, 7);
    EXPECT_EQ(p.bombs, 0x7fff);
    EXPECT_EQ(p.gemCounter, 5000);
    // The single training value for gems fills both the counter and its peak.
    EXPECT_EQ(p.peakGemCounter, 5000);
    p.lives = 1;
    // Moves the game on to a later stage with no credits left, so that Restart has to bring back
    // the start stage, its index of 4 * 2 = 8 and the mode's 9 credits.
    game.currentStage = 5;
    game.progressIndex = 10;
    game.credits = 0;
    game.Restart();
    EXPECT_EQ(game.currentStage, 4);
    EXPECT_EQ(game.progressIndex, 8);
    EXPECT_EQ(game.credits, 9);
    EXPECT_EQ(p.lives, 7);
}

TEST(GameContext, RestartGoesBackToTheStartStageWithTheInitialSeed) {
    FakeHost host;
    GameContext game(&host);
    game.Start(1, GameContext::kNormalPlay, 0, 0, false, nullptr);
    game.currentStage = 3;
    // A seed other than the initial one, as a later stage may have, which the restart must
    // discard.
    game.stageSeed = 99;
    game.GetPlayerContext()->score = 500;
    game.Restart();
    EXPECT_EQ(game.currentStage, 1);
    EXPECT_EQ(game.stageSeed, game.initialSeed);
    EXPECT_EQ(game.GetPlayerContext()->score, 0u);
    EXPECT_EQ(game.GetPlayerContext()->lives, 3);
}

TEST(GameContext, OnlyNormalPlayIsRecordedAndEveryStartOrRestartBeginsAnew) {
    FakeHost host;
    const struct {
        int32_t kind;
        int recording;  // the recorder's state once the game has begun
    } cases[] = {{GameContext::kNormalPlay, 1},
                 {GameContext::kDemonstration, 0},
                 {GameContext::kTraining, 0},
                 {GameContext::kReplayPlayback, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        GameContext game(&host);
        // The reference is held through every Start and Restart below, so the recorder must be
        // cleared in place and stay the same object.
        replay::ReplayRecorder& recorder = *game.GetRecorder();
        game.Start(1, c.kind, 0, 1, true, nullptr);
        EXPECT_EQ(recorder.GetState(), c.recording);
        game.BeginStage();
        game.EndStage(3);
        game.BeginStage();
        // The second BeginStage adds a record although its stage has not ended yet, hence two.
        EXPECT_EQ(recorder.GetStages().size(), c.recording ? 2u : 0u) << "a stage record per stage attempt";
        game.Restart();
        EXPECT_EQ(recorder.GetState(), c.recording) << "a restart records a new game";
        EXPECT_TRUE(recorder.GetStages().empty());
        // Both values were passed to Start once, and a restart has to write them into the new
        // header again. For the other kinds the header stays at 0.
        EXPECT_EQ(recorder.GetHeader().playerType, c.recording ? 1 : 0);
        EXPECT_EQ(recorder.GetHeader().autoBomb, c.recording ? 1 : 0);
        // A new game after any other also begins anew.
        game.BeginStage();
        // The stage begun just before leaves a record behind in normal play, so an empty list
        // proves that Start cleared it. Mode 1 replaces the 0 of the first game.
        game.Start(2, c.kind, 1, 0, false, nullptr);
        EXPECT_TRUE(recorder.GetStages().empty());
        EXPECT_EQ(recorder.GetHeader().mode, c.recording ? 1 : 0);
    }
}

TEST(GameContext, AStageRecordHoldsThePlayerAsTheStageBegan) {
    FakeHost host;
    GameContext game(&host);
    game.Start(2, GameContext::kNormalPlay, 1, 0, false, nullptr);
    PlayerContext& p = *game.GetPlayerContext();
    // All values differ from one another, so two header fields filled the wrong way round would
    // not go unnoticed.
    p.score = 777;
    p.lives = 1;
    p.bombs = 0;
    p.gemCounter = 12;
    p.peakGemCounter = 34;
    p.spareCounter = 5;
    // The player's state is copied into the header at this point. The later score of 1000 must not
    // reach it, while EndStage still adds the slow frame count to the same record.
    game.BeginStage();
    p.score = 1000;  // what the stage then does is its input's business
    game.EndStage(9);
    const auto& stages = game.GetRecorder()->GetStages();
    ASSERT_EQ(stages.size(), 1u);
    const replay::ReplayStageHeader& h = stages[0]->header;
    EXPECT_EQ(h.stage, 2);
    EXPECT_EQ(h.score, 777u);
    EXPECT_EQ(h.lives, 1);
    EXPECT_EQ(h.bombs, 0);
    EXPECT_EQ(h.gemCounter, 12);
    EXPECT_EQ(h.peakGemCounter, 34);
    EXPECT_EQ(h.spareCounter, 5);
    EXPECT_EQ(h.slowFrameCount, 9);
}

TEST(GameContext, AReplayedStageStartsFromItsRecordedStateKeptInPlaysRanges) {
    using namespace fixtures;
    // Builds a replay with two stage records. Stage 2 holds plausible values that must arrive
    // unchanged; stage 3 holds values outside each range, so that the limits have to act.
    const auto file = Concat({ReplayChunk("REP ", ReplayHeaderBytes({.progressIndex = 6})),
                              ReplayChunk("REPS", ReplayStagePayload({.stage = 2,
                                                                      .score = 5'000'000,
                                                                      .lives = 2,
                                                                      .bombs = 0x7fff,
                                                                      .gemCounter = 40,
                                                                      .peakGemCounter = 90,
                                                                      .spareCounter = 6})),
                              // A damaged stage 3: nothing play could reach.
                              ReplayChunk("REPS", ReplayStagePayload({.stage = 3,
                                                                      .score = ~0ull,
                                                                      .lives = -4,
                                                                      .bombs = 1'000'000,
                                                                      .gemCounter = -1,
                                                                      .peakGemCounter = 1'000'000})),
                              ReplayEndChunk()});
    auto replayData = std::make_shared<replay::ReplayData>(*MakeBinData(file));
    // The stages are loaded before the data goes to Start, and BeginStage then looks up the record
    // for the current stage.
    ASSERT_TRUE(replayData->LoadStages());
    FakeHost host;
    GameContext game(&host);
    game.Start(2, GameContext::kReplayPlayback, 0, 0, false, replayData);
    PlayerContext& p = *game.GetPlayerContext();
    EXPECT_EQ(p.highScore, 0u);
    game.BeginStage();
    EXPECT_EQ(p.score, 5'000'000u);
    EXPECT_EQ(p.highScore, 5'000'000u) << "the recorded game had reached its score";
    EXPECT_EQ(p.lives, 2);
    EXPECT_EQ(p.bombs, 0x7fff);
    EXPECT_EQ(p.gemCounter, 40);
    EXPECT_EQ(p.peakGemCounter, 90);
    EXPECT_EQ(p.spareCounter, 6);

    // The same record is applied again, now with a high score above its 5,000,000, so the high
    // score must not be lowered.
    game.currentStage = 2;
    p.highScore = 7'000'000;
    game.BeginStage();
    EXPECT_EQ(p.highScore, 7'000'000u) << "a higher one stays";

    game.currentStage = 3;
    game.BeginStage();
    // Each value is moved to the nearest end of its range: the score and the peak gem counter to
    // their maximum, a million bombs to the infinite stock, and the negative lives and gems to 0.
    EXPECT_EQ(p.score, PlayerContext::kMaxScore);
    EXPECT_EQ(p.lives, 0);
    EXPECT_EQ(p.bombs, PlayerContext::kInfinite);
    EXPECT_EQ(p.gemCounter, 0);
    EXPECT_EQ(p.peakGemCounter, PlayerContext::kMaxGemCounter);

    game.currentStage = 4;  // not recorded: the player goes on as they are
    p.score = 1;
    game.BeginStage();
    EXPECT_EQ(p.score, 1u);
    EXPECT_EQ(game.GetRecorder()->GetState(), 0) << "playback records nothing";
}

TEST(GameContext, ClearedAfterTheFifthStage) {
    FakeHost host;
    GameContext game(&host);
    // The index is twice the stage, so the fifth stage has 10 and 12 is the value a sixth would
    // have. 11 is still not cleared. The first element names the pair type that the braced ones
    // after it take on.
    for (const auto& [progress, cleared] : {std::pair{11, false}, {12, true}, {2, false}}) {
        game.progressIndex = progress;
        EXPECT_EQ(game.IsGameCleared(), cleared) << progress;
    }
}

}  // namespace
