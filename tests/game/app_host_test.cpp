/*
 * Checks the values that AppHost passes from the application to the game: a mode's top score, the
 * training stock, and zeros when there is no application. The fixture first stores a known top
 * score for mode 1 and known training settings; the tests then read them back through a host, or
 * through a GameContext started over the same application.
 */
#include "game/app_host.h"

#include <gtest/gtest.h>

#include "app/app_game.h"
#include "game/game_context.h"
#include "tests/game/stage_rig.h"

namespace {

// An application with its saves in a folder of its own: default rankings,
// default settings.
class AppHostTest : public ::testing::Test {
protected:
    AppHostTest() {
        app_.GetScoreData()->Insert(1, 0, 4, 7'654'321, u"TOP");
        AppSettings* settings = app_.GetSettings();
        settings->trainingLives = 7;
        settings->trainingBombStock = 0x7fff;
        settings->trainingCounter = 5000;
    }

    stage_rig::StageRig rig_{true};
    // A reference into rig_, which must stay declared above it, since members are initialised in
    // declaration order.
    AppGame& app_ = rig_.App();
};

TEST_F(AppHostTest, TheTopScoreIsRowOneOfTheModesRankingAndZeroForAnyOtherMode) {
    const game::AppHost host(&app_);
    const struct {
        int32_t mode;
        uint64_t top;
    } cases[] = {
        {0, static_cast<uint64_t>(app_.GetScoreData()->GetEntry(0, 0)->score)},
        {1, 7'654'321},
        {2, 0},
        {-1, 0},
    };
    // A top of 0 would look the same as a mode without a ranking.
    ASSERT_GT(cases[0].top, 0u) << "the default NORMAL ranking has a score on top";
    for (const auto& c : cases) EXPECT_EQ(host.GetTopScore(c.mode), c.top) << c.mode;
}

TEST_F(AppHostTest, AnEmptyRankingHasNoTopScore) {
    app_.GetScoreData()->Clear();
    EXPECT_EQ(game::AppHost(&app_).GetTopScore(0), 0u);
}

TEST_F(AppHostTest, TheTrainingValuesAreTheSettings) {
    const game::TrainingStock t = game::AppHost(&app_).GetTrainingStock();
    EXPECT_EQ(t.lives, 7);
    EXPECT_EQ(t.bombs, 0x7fff);
    EXPECT_EQ(t.counter, 5000);
}

TEST_F(AppHostTest, AContextOverTheApplicationStartsWithItsTopScoreAndTrainingValues) {
    game::GameContext context(&app_);
    context.Start(1, game::GameContext::kTraining, 1, 0, false, nullptr);
    EXPECT_EQ(context.topScore, 7'654'321u);
    EXPECT_EQ(context.GetPlayerContext()->lives, 7);
    EXPECT_EQ(context.GetPlayerContext()->bombs, 0x7fff);
}

// Not a fixture test, as the fixture would build an application.
TEST(AppHost, WithoutAnApplicationEveryValueIsZero) {
    const game::AppHost host(nullptr);
    EXPECT_EQ(host.GetGameParam(0, 0), 0);
    EXPECT_EQ(host.GetTopScore(0), 0u);
    EXPECT_EQ(host.GetTrainingStock().lives, 0);
}

}  // namespace
