/*
 * Checks how Game::UpdateGameTime turns its two arguments, the frame's real time and the real
 * total, into a GameTime. After SetFixedTimeStep game time grows by a constant step, and without
 * it game time copies real time. The totals live in the Game, so every test builds its own and
 * reads the result through GetGameTime. Ticks are 100 ns long: 0.5 s is 5,000,000.
 */
#include <gtest/gtest.h>

#include "engine/game.h"

namespace {

TEST(GameTime, FixedStepAddsExactly166666TicksPerFrameWhateverRealTimeDoes) {
    qor::Game game;
    game.SetFixedTimeStep();
    EXPECT_EQ(game.GetTargetElapsedTime().ticks, 166666);
    const float elapsed[] = {0.0f, 0.001f, 1.0f / 60.0f, 0.5f, 0.0166f};
    double total = 0;
    for (int i = 0; i < 600; ++i) {
        float e = elapsed[i % 5];
        total += e;
        game.UpdateGameTime(e, total);
    }
    const qor::GameTime* t = game.GetGameTime();
    EXPECT_EQ(t->totalGameTime.ticks, 600 * 166666);
    EXPECT_EQ(t->elapsedGameTime.ticks, 166666);
    EXPECT_EQ(t->totalRealTime, qor::TimeSpanFromSeconds(static_cast<float>(total)));
    // The last frame is i = 599, and 599 % 5 = 4 picks 0.0166f.
    EXPECT_EQ(t->elapsedRealTime, qor::TimeSpanFromSeconds(0.0166f));
}

struct SlowCase {
    float elapsed;
    bool slow;
};

TEST(GameTime, RunningSlowlyWhenTheRealStepExceedsTheFixedStep) {
    // clang-format off
    const SlowCase cases[] = {
        {0.0f, false},
        {1.0f / 60.0f, false},   // 166,666 ticks: equal is not slow
        {0.0166668f, true},      // 166,667 ticks
        {0.02f, true},
        {0.01f, false},
    };
    // clang-format on
    for (const SlowCase& c : cases) {
        qor::Game game;
        game.SetFixedTimeStep();
        game.UpdateGameTime(c.elapsed, 10.0);
        EXPECT_EQ(game.GetGameTime()->isRunningSlowly, c.slow) << c.elapsed;
    }
}

TEST(GameTime, WithoutFixedStepGameTimeIsRealTime) {
    qor::Game game;
    game.UpdateGameTime(0.5f, 3.25);
    const qor::GameTime* t = game.GetGameTime();
    EXPECT_EQ(t->elapsedGameTime.ticks, 5'000'000);
    EXPECT_EQ(t->totalGameTime.ticks, 32'500'000);
    EXPECT_FALSE(t->isRunningSlowly);
}

TEST(GameTime, TotalRealTimeIsRoundedToSinglePrecisionFirst) {
    qor::Game game;
    game.SetFixedTimeStep();
    // The nearest float is about 1000.123474, some 170 ticks away, so converting the double
    // directly would give a different span.
    const double total = 1000.123456789;
    game.UpdateGameTime(0.0f, total);
    EXPECT_EQ(game.GetGameTime()->totalRealTime, qor::TimeSpanFromSeconds(static_cast<float>(total)));
}

}  // namespace
