/*
 * Checks how parameters get from definition tables and text cells to the values the game reads.
 * Values are held as 32-bit fixed point with 12 fraction bits, so 1.0 is stored as 4096.
 * BuildParamVector starts from the defaults and applies the cells of a map, and OverlayParamVector
 * then changes the rows named in a second map. AppGame::BindParams combines these steps into one
 * global table and one table per mode, and until it has run the getters answer 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/app_game.h"
#include "app/app_game_task.h"
#include "app/param_table.h"
#include "engine/content/param_map.h"

namespace {

using game::ParamMap;

// Widens byte by byte, which is right for ASCII only; the keys and numbers in these tests are all
// ASCII.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

ParamMap Map(std::initializer_list<std::pair<const char*, const char*>> cells) {
    ParamMap map;
    for (const auto& [k, v] : cells) map.SetValue(U16(k), U16(v));
    return map;
}

// Narrows the zero-terminated UTF-16 name so that a mismatch prints as readable text. Characters
// above one byte would be cut, so this too suits ASCII names only.
std::string Name(const game::ParamDefinition& d) {
    std::string s;
    for (const char16_t* p = d.name; *p; ++p) s += static_cast<char>(*p);
    return s;
}

// The value is in natural units, and the test scales it by 4096 before comparing it with the
// stored default.
struct Golden {
    int row;
    const char* name;
    double value;
};

// Row numbers are checked against names because the code reads values by index: a row inserted or
// moved in a table would shift all later parameters. Each table closes with a COUNT row whose
// default is 0.
TEST(ParamTables, NamesAndDefaultsInRowOrder) {
    const Golden params[] = {
        {0, "PARAM_MAX_ENEMY_COUNT", 4096},       {1, "PARAM_MAX_BULLET_COUNT", 1024},
        {3, "PARAM_INVALID_PAUSE_FRAMES", 20},    {4, "PARAM_STAGE_END_WAIT_FRAMES", 360},
        {5, "PARAM_STAGE_DEMO_FRAMES", 180},      {6, "PARAM_DEMO_PLAY_STAGES", 3},
        {11, "PARAM_DEMO_PLAY_FRAMES_STAGE5", 3600}, {13, "PARAM_DEBUG_LOG_ENEMY_DATA_NO", -2},
        {15, "PARAM_RANKER_AUTO_BOMB", 1},        {16, "PARAM_COUNT", 0},
    };
    for (const Golden& g : params) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(Name(game::GetParamDefinitions()[g.row]), g.name);
        EXPECT_EQ(game::GetParamDefinitions()[g.row].defaultRaw, static_cast<int32_t>(g.value * 4096));
    }
    const Golden gparams[] = {
        {0, "GPARAM_CREDITS", 9},
        {6, "GPARAM_FORCE_DROP_POINT", 200},
        {15, "GPARAM_LIFE_UP_SCORE_1ST_B", 1500},
        {27, "GPARAM_GEM_AREA_LEFT", -272},
        {32, "GPARAM_GEM_VEL_MAGNI", 4915 / 4096.0},
        {46, "GPARAM_GEM_RADIUS_GOLD_07", 23},
        {59, "GPARAM_INITIAL_POS_X", -120},
        {84, "GPARAM_SWORD_DAMAGE_1", 880},
        {91, "GPARAM_SWORD_DAMAGE_8", 630},
        {103, "GPARAM_BULLET_RADIUS_01", 7.5},
        {117, "GPARAM_BULLET_RADIUS_15", 2},
        {121, "GPARAM_ENEMY_SCREEN_OUT_SCALE", 1.5},
        {125, "GPARAM_ENEMY_CRYSTAL_FAR_BONUS", 2},
        {126, "GPARAM_COUNT", 0},
    };
    for (const Golden& g : gparams) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(Name(game::GetGameParamDefinitions()[g.row]), g.name);
        // Scaling by a power of two is exact for these values, so the cast loses nothing: 7.5
        // gives 30720, -272 gives -1114112 and 4915 / 4096.0 gives 4915 again.
        EXPECT_EQ(game::GetGameParamDefinitions()[g.row].defaultRaw, static_cast<int32_t>(g.value * 4096));
    }
}

TEST(ParamTables, CellsAreReadAsFloatThenIntAndOthersKeepTheDefault) {
    // Four kinds of cell: 2.5 is stored as 10240 and reads as 2 or 2.5; -0.5 is stored as -2048,
    // which shifts down to -1; text that is no number leaves the default; 600000 x 4096 =
    // 2457600000 does not fit in 32 bits.
    const ParamMap map = Map({{"GPARAM_LIFE_COUNT", "2.5"},
                              {"GPARAM_BOMB_COUNT", "-0.5"},
                              {"GPARAM_CREDITS", "not a number"},
                              {"GPARAM_FORCE_DROP_POINT", "600000"}});
    game::ParamVector v;
    ASSERT_TRUE(game::BuildParamVector(&v, game::GPARAM_COUNT, game::GetGameParamDefinitions(), &map));
    // GPARAM_COUNT is the size of the vector, so the closing row is not stored, and reading at
    // that index already lies beyond the end.
    ASSERT_EQ(v.raw.size(), 126u);
    EXPECT_EQ(game::ParamValue(v, game::GPARAM_LIFE_COUNT), 2);
    EXPECT_EQ(game::ParamValueReal(v, game::GPARAM_LIFE_COUNT), 2.5f);
    EXPECT_EQ(game::ParamValue(v, game::GPARAM_BOMB_COUNT), -1) << "the shift rounds down";
    EXPECT_EQ(game::ParamValue(v, game::GPARAM_CREDITS), 9);
    EXPECT_EQ(v.raw[game::GPARAM_FORCE_DROP_POINT], INT_MIN) << "out of range, not undefined";
    EXPECT_EQ(game::ParamValue(v, game::GPARAM_COUNT), 0) << "a row beyond the table reads 0";
    EXPECT_EQ(game::ParamValue(v, -1), 0);
}

// A cell whose product does not fit still changes its row, to INT_MIN; rows the map does not name
// keep their previous raw value.
TEST(ParamTables, OverlayChangesOnlyItsRowsAndRefusesTooLargeProducts) {
    game::ParamVector v;
    // A null map is allowed and leaves the defaults in place.
    game::BuildParamVector(&v, game::GPARAM_COUNT, game::GetGameParamDefinitions(), nullptr);
    const auto before = v.raw;
    const ParamMap ranker = Map({{"GPARAM_LIFE_COUNT", "1"}, {"GPARAM_SLOW_SPEED", "600000"}});
    game::OverlayParamVector(&v, &ranker);
    for (size_t i = 0; i < v.raw.size(); ++i) {
        if (i == game::GPARAM_LIFE_COUNT)
            EXPECT_EQ(v.raw[i], 4096);
        else if (i == game::GPARAM_SLOW_SPEED)
            EXPECT_EQ(v.raw[i], INT_MIN);
        else
            EXPECT_EQ(v.raw[i], before[i]) << "row " << i;
    }
    // The overlay never adds rows, so a vector that was not built stays empty even though the map
    // has cells.
    game::ParamVector empty;
    game::OverlayParamVector(&empty, &ranker);
    EXPECT_TRUE(empty.raw.empty());
}

// The game object is only constructed, never run, so its tables are absent until a test calls
// BindParams.
class AppGameParams : public ::testing::Test {
protected:
    AppGame app;
};

// Mode 0 reads the default file alone. Mode 1 starts from the same file and then takes the ranker
// cells, so its life count is 2.5 while its bomb count is still 2. Modes outside these two read as
// 0.
TEST_F(AppGameParams, RankerTableIsTheDefaultFileOverlaidWithTheRankerFile) {
    const ParamMap params = Map({{"PARAM_DEBUG_INVINCIBILITY", "-1"}, {"PARAM_NORMAL_AUTO_BOMB", "0"}});
    const ParamMap modeDefault = Map({{"GPARAM_LIFE_COUNT", "4"}, {"GPARAM_BOMB_COUNT", "2"}});
    const ParamMap modeRanker = Map({{"GPARAM_LIFE_COUNT", "2.5"}});
    app.BindParams(&params, &modeDefault, &modeRanker);
    EXPECT_EQ(app.GetGameParam(0, game::GPARAM_LIFE_COUNT), 4);
    EXPECT_EQ(app.GetGameParam(1, game::GPARAM_LIFE_COUNT), 2);
    EXPECT_EQ(app.GetGameParamReal(1, game::GPARAM_LIFE_COUNT), 2.5f);
    EXPECT_EQ(app.GetGameParam(1, game::GPARAM_BOMB_COUNT), 2) << "the ranker file lists only what differs";
    EXPECT_EQ(app.GetGameParam(2, game::GPARAM_LIFE_COUNT), 0);
    EXPECT_EQ(app.GetGameParam(-1, game::GPARAM_LIFE_COUNT), 0);
    // The default is stored as raw 4915, and 4915 / 4096 is exactly this number, not 1.2.
    EXPECT_EQ(app.GetGameParamReal(1, game::GPARAM_GEM_VEL_MAGNI), 1.199951171875f);
    EXPECT_TRUE(app.IsParamSet(game::PARAM_DEBUG_INVINCIBILITY)) << "a negative raw value is set";
    EXPECT_EQ(app.GetParam(game::PARAM_STAGE_DEMO_FRAMES), 180);

    // The NORMAL row was bound to 0 above, and the RANKER row has no cell and keeps its default of
    // 1, so the two modes must give different answers.
    AppGameTask task("T", &app);
    EXPECT_FALSE(task.IsAutoBombSelectable(0));
    EXPECT_TRUE(task.IsAutoBombSelectable(1));
    EXPECT_FALSE(task.IsAutoBombSelectable(2)) << "other modes ask the NORMAL row";
}

TEST_F(AppGameParams, DebugSettersWriteTheirRowsAndAbsentTablesReadZero) {
    // Without a table there is no row to write to. The call is harmless but is not remembered: the
    // flag has to be set again after BindParams.
    app.SetDebugInvincibility(true);
    EXPECT_FALSE(app.IsParamSet(game::PARAM_DEBUG_INVINCIBILITY)) << "nothing bound yet";
    EXPECT_EQ(app.GetGameParam(0, game::GPARAM_CREDITS), 0);
    EXPECT_EQ(app.GetGameParamTable(0), nullptr);

    // Binding three null maps still builds the tables, filled with defaults, which is why credits
    // now read 9 instead of 0.
    app.BindParams(nullptr, nullptr, nullptr);
    EXPECT_EQ(app.GetGameParam(1, game::GPARAM_CREDITS), 9);
    app.SetDebugInvincibility(true);
    EXPECT_TRUE(app.IsParamSet(game::PARAM_DEBUG_INVINCIBILITY));
    app.SetDebugInvincibility(false);
    EXPECT_FALSE(app.IsParamSet(game::PARAM_DEBUG_INVINCIBILITY));
    app.SetDebugLogEnemyDataNo(-1);
    EXPECT_EQ(app.GetParam(game::PARAM_DEBUG_LOG_ENEMY_DATA_NO), -1);
    app.SetDebugLogEnemyDataNo(7);
    EXPECT_EQ(app.GetParam(game::PARAM_DEBUG_LOG_ENEMY_DATA_NO), 7);
}

}  // namespace
