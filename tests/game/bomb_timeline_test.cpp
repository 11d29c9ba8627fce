// The bomb's frames: the start (stock, auto-bomb's halving), the wind-up,
// the beam's growth, the fade of the last nine frames and the end, for
// wind-ups of several lengths and for tables whose length never matches.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/bomb/bomb_timeline.h"
#include "game/player_context.h"

namespace {

using game::BombParams;
using game::BombTimeline;
using game::PlayerContext;

// Stands in for the ship's player: a context built on nullptr with just the two counters set that
// a bomb start can change.
struct Player {
    Player(int32_t bombs, int32_t gems) : context(nullptr) {
        context.bombs = bombs;
        context.gemCounter = gems;
    }
    PlayerContext context;
};

// One update's outcome, as the trace records it.
struct Step {
    // The trace gets one step per update from 0 on, so this number is also the step's index in the
    // trace.
    int32_t update;
    bool bombing;
    int32_t frame, pose;
    float length, fadeA, fadeB;
};

TEST(BombTimeline, TheDefaultBombForAWindUpOfN) {
    // No wind-up at all, a single frame of it, and one long enough to have updates between its
    // first and last.
    for (int32_t n : {0, 1, 15}) {
        SCOPED_TRACE(n);
        Player p(3, 0);
        BombTimeline bomb;
        const BombParams params;
        int grown = 0, beamOut = 0, started = 0, shown = 0;
        std::vector<Step> trace;
        // The default bomb runs for updates 0 to 191, so 200 updates also record the idle state
        // after its end.
        for (int32_t u = 0; u < 200; ++u) {
            // Read before the update, as growth shows only as a difference between two lengths.
            const float before = bomb.GetLength();
            const BombTimeline::Frame f = bomb.Update(u == 0, p.context, params, n, {10.0f, 80.0f});
            // The start sets the first length; a growth adds to it.
            if (bomb.IsBombing() && bomb.GetLength() != (f.started ? params.initialLength : before)) ++grown;
            beamOut += f.beamOut;
            started += f.started;
            shown += f.swordShown;
            trace.push_back(
                {u, bomb.IsBombing(), bomb.GetFrame(), f.pose, bomb.GetLength(), bomb.GetFadeA(), bomb.GetFadeB()});
        }
        EXPECT_EQ(started, 1);
        EXPECT_EQ(p.context.bombs, 2);
        // With n = 0 the bomb starts directly in pose 12, so there is no turn to report.
        EXPECT_EQ(beamOut, n > 0 ? 1 : 0) << "only a turn from 11 to 12 sounds";
        EXPECT_EQ(grown, 183 - n) << "grows on bomb frames n to 182";
        EXPECT_EQ(shown, 192 - n);
        // One growth of 30 for each beam frame up to 182, on top of the initial 64: for n = 15
        // that is 64 + 30 * 168 = 5104.
        const float top = 64.0f + 30.0f * static_cast<float>(183 - n);
        // For n = 0 the first two rows describe the same update and agree. Fade A loses an eighth
        // per frame from 183 and reaches 0 at 190; fade B starts only at 191. Multiples of 30 and
        // eighths are exact in a float, so the rows can be compared with EXPECT_EQ.
        const Step expected[] = {
            {0, true, 0, n > 0 ? 11 : 12, n > 0 ? 64.0f : 94.0f, 1, 1},
            {n, true, n, 12, 94, 1, 1},
            {182, true, 182, 12, top, 1, 1},
            {183, true, 183, 12, top, 0.875f, 1},
            {189, true, 189, 12, top, 0.125f, 1},
            {190, true, 190, 12, top, 0, 1},
            {191, true, 191, 12, top, 0, 0.5f},
            {192, false, 0, 0, 0, 1, 1},
            {199, false, 0, 0, 0, 1, 1},
        };
        for (const Step& e : expected) {
            const Step& s = trace[static_cast<size_t>(e.update)];
            EXPECT_EQ(s.bombing, e.bombing) << "update " << e.update;
            EXPECT_EQ(s.frame, e.frame) << "update " << e.update;
            EXPECT_EQ(s.pose, e.pose) << "update " << e.update;
            EXPECT_EQ(s.length, e.length) << "update " << e.update;
            EXPECT_EQ(s.fadeA, e.fadeA) << "update " << e.update;
            EXPECT_EQ(s.fadeB, e.fadeB) << "update " << e.update;
        }
        // The loop is empty for n = 0 and n = 1, where no update lies between the start and the
        // beam.
        for (int32_t u = 1; u < n; ++u) EXPECT_EQ(trace[static_cast<size_t>(u)].pose, 11) << u;
    }
}

TEST(BombTimeline, TheBeamRisesFromTheShipAndTheWindUpLeavesTheEmptyRectangle) {
    Player p(1, 0);
    BombTimeline bomb;
    const BombParams params;
    bomb.Update(true, p.context, params, 2, {10.0f, 80.0f});
    EXPECT_EQ(bomb.GetRect().width, 0.0f) << "the wind-up: {0, 0, 0, 0}";
    EXPECT_EQ(bomb.GetDamage(), 0);
    // Frame 1 is still wind-up; the next update is frame 2, the first with a beam.
    bomb.Update(false, p.context, params, 2, {10.0f, 80.0f});
    bomb.Update(false, p.context, params, 2, {-300.0f, 80.0f});  // before the clamp
    // The beam is centred on the ship: half of its width of 80 to the left of -300.
    EXPECT_EQ(bomb.GetRect().x, -340.0f);
    EXPECT_EQ(bomb.GetRect().y, 80.0f);
    EXPECT_EQ(bomb.GetRect().width, 80.0f);
    EXPECT_EQ(bomb.GetRect().height, 94.0f);
    EXPECT_EQ(bomb.GetDamage(), 38);

    // A shape whose lowest point is 90 up holds the beam there; the next
    // frame grows from it.
    const game::HitCircle enemy{1, -300.0f, 190.0f, 20.0f};
    // The circle's lowest point is 190 - 20 = 170, which is 90 above the base at 80. The uncut
    // beam reaches 174, so it is cut by 4.
    ASSERT_TRUE(bomb.CutBy(game::HitCircleSpan{&enemy, 1}));
    EXPECT_EQ(bomb.GetLength(), 90.0f);
    EXPECT_EQ(bomb.GetRect().height, 90.0f);
    bomb.Update(false, p.context, params, 2, {-300.0f, 80.0f});
    // 90 + 30: the cut changes the stored length itself, not just the rectangle of that frame.
    EXPECT_EQ(bomb.GetLength(), 120.0f);
}

TEST(BombTimeline, ABombStartsOnlyWithAStockAndAnAutoBombHalvesTheGems) {
    // Halving drops the remainder, 101 to 50. A press together with a request still costs one bomb
    // but halves the gems, and a stock of 0x7FFF is not counted down.
    struct Case {
        const char* what;
        int32_t bombs, gems;
        bool pressed, autoRequest;
        bool started;
        int32_t bombsAfter, gemsAfter;
    } cases[] = {
        {"pressed", 2, 101, true, false, true, 1, 101},
        {"auto-bomb", 2, 101, false, true, true, 1, 50},
        {"both", 2, 101, true, true, true, 1, 50},
        {"none left", 0, 101, true, true, false, 0, 101},
        {"the infinite stock", 0x7FFF, 8, true, false, true, 0x7FFF, 8},
        {"neither", 2, 101, false, false, false, 2, 101},
    };
    for (const Case& c : cases) {
        Player p(c.bombs, c.gems);
        BombTimeline bomb;
        // The request has to be in place before the update, which consumes it even when no bomb
        // can start.
        if (c.autoRequest) bomb.RequestAutoBomb();
        const BombTimeline::Frame f = bomb.Update(c.pressed, p.context, BombParams{}, 10, {});
        EXPECT_EQ(f.started, c.started) << c.what;
        EXPECT_EQ(bomb.IsBombing(), c.started) << c.what;
        EXPECT_EQ(p.context.bombs, c.bombsAfter) << c.what;
        EXPECT_EQ(p.context.gemCounter, c.gemsAfter) << c.what;
        EXPECT_FALSE(bomb.HasAutoRequest()) << c.what << ": the request is taken either way";
    }
    // A press while a bomb runs is ignored.
    Player p(3, 0);
    BombTimeline bomb;
    bomb.Update(true, p.context, BombParams{}, 10, {});
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(bomb.Update(true, p.context, BombParams{}, 10, {}).started);
    EXPECT_EQ(p.context.bombs, 2);
    // The start was frame 0 and twenty updates followed, so the ignored presses did not restart
    // the count either.
    EXPECT_EQ(bomb.GetFrame(), 20);
}

// A length below 1 acts like a length of 1: the bomb is active after the update that starts it and
// over after the next. A length of 2 lasts one update more.
TEST(BombTimeline, ALengthOfZeroOrLessStillEndsTheBomb) {
    struct Case {
        int32_t frames;
        int32_t updatesBombing;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {INT32_MIN, 1}};
    for (const Case& c : cases) {
        Player p(1, 0);
        BombTimeline bomb;
        BombParams params;
        params.frames = c.frames;
        int bombing = 0;
        for (int u = 0; u < 10; ++u) {
            bomb.Update(u == 0, p.context, params, 0, {});
            bombing += bomb.IsBombing();
        }
        EXPECT_EQ(bombing, c.updatesBombing) << c.frames;
        // Read after all ten updates, when the bomb of each case has ended.
        EXPECT_GE(bomb.GetFadeA(), 0.0f);
        EXPECT_GE(bomb.GetFadeB(), 0.0f);
    }
}

}  // namespace
