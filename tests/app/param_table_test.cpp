/*
 * Checks how text cells become numeric game parameters. A definition table gives each row a name,
 * a default and a permitted range, and values are held as integers scaled by 4096. Building a
 * vector starts from the defaults and takes acceptable cells from a map; overlaying changes only
 * the rows whose cells are acceptable. The last tests go through the application object, which
 * keeps one general table and one table for each of two modes, and must have them bound before
 * reads give anything but zero.
 */
#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "app/app_game_task.h"
#include "app/param_table.h"
#include "engine/content/param_map.h"

namespace {

using game::ParamMap;

// Widens byte by byte without decoding, so it suits only ASCII text such as the names and cells
// used here.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Builds a parameter map from name and cell pairs. The text is converted to new strings first, so
// the C strings need to live only for the duration of the call.
ParamMap Map(std::initializer_list<std::pair<const char*, const char*>> cells) {
    ParamMap map;
    for (const auto& [k, v] : cells) map.SetValue(U16(k), U16(v));
    return map;
}

// Narrows a definition's zero-terminated UTF-16 name so that it can be compared and printed. The
// cast keeps just the low part of each unit, which is lossless only for ASCII names.
std::string Name(const game::ParamDefinition& d) {
    std::string s;
    for (const char16_t* p = d.name; *p; ++p) s += static_cast<char>(*p);
    return s;
}

// Every row of both tables, in row order: its name and built-in default.
struct Row {
    const char* name;
    // The value is in plain units, not scaled: the test multiplies it by 4096 before comparing it
    // with the stored raw value.
    double value;
};

// Rows are matched to the definitions by index, so their order must follow the parameter enum. The
// closing sentinel is left out here and checked separately.
const Row kParamRows[] = {
    {"PARAM_MAX_ENEMY_COUNT", 4096},         {"PARAM_MAX_BULLET_COUNT", 1024},
    {"PARAM_MAX_GEM_COUNT", 1024},           {"PARAM_INVALID_PAUSE_FRAMES", 20},
    {"PARAM_STAGE_END_WAIT_FRAMES", 360},    {"PARAM_STAGE_DEMO_FRAMES", 180},
    {"PARAM_DEMO_PLAY_STAGES", 3},           {"PARAM_DEMO_PLAY_FRAMES_STAGE1", 3600},
    {"PARAM_DEMO_PLAY_FRAMES_STAGE2", 3600}, {"PARAM_DEMO_PLAY_FRAMES_STAGE3", 3600},
    {"PARAM_DEMO_PLAY_FRAMES_STAGE4", 3600}, {"PARAM_DEMO_PLAY_FRAMES_STAGE5", 3600},
    {"PARAM_DEBUG_INVINCIBILITY", 0},        {"PARAM_DEBUG_LOG_ENEMY_DATA_NO", -2},
    {"PARAM_NORMAL_AUTO_BOMB", 1},           {"PARAM_RANKER_AUTO_BOMB", 1},
};

// Fractions are listed as they are meant, so a radius of 7.5 stands for a raw 30720. The 4915 /
// 4096.0 entry is written as a quotient so that multiplying by 4096 gives back exactly 4915. As
// above, position matters: a new parameter needs its row at the same index as in the enum.
const Row kGameParamRows[] = {
    {"GPARAM_CREDITS", 9},
    {"GPARAM_LIFE_COUNT", 3},
    {"GPARAM_BOMB_COUNT", 3},
    {"GPARAM_MAX_LIFE_COUNT", 5},
    {"GPARAM_MAX_BOMB_COUNT", 6},
    {"GPARAM_LAST_STAGE", 5},
    {"GPARAM_FORCE_DROP_POINT", 200},
    {"GPARAM_SCORE_SHOT_HIT", 10},
    {"GPARAM_SCORE_EX_SHOT_HIT", 100},
    {"GPARAM_SCORE_SWORD_HIT", 100},
    {"GPARAM_SCORE_CRYSTAL_00", 10},
    {"GPARAM_SCORE_CRYSTAL_01", 10},
    {"GPARAM_SCORE_CRYSTAL_02", 10},
    {"GPARAM_SCORE_GOLD_BASE", 1},
    {"GPARAM_LIFE_UP_SCORE_1ST_A", 0},
    {"GPARAM_LIFE_UP_SCORE_1ST_B", 1500},
    {"GPARAM_LIFE_UP_SCORE_1ST_C", 0},
    {"GPARAM_LIFE_UP_SCORE_2ND_A", 0},
    {"GPARAM_LIFE_UP_SCORE_2ND_B", 5000},
    {"GPARAM_LIFE_UP_SCORE_2ND_C", 0},
    {"GPARAM_LIFE_UP_SCORE_3RD_A", 0},
    {"GPARAM_LIFE_UP_SCORE_3RD_B", 0},
    {"GPARAM_LIFE_UP_SCORE_3RD_C", 0},
    {"GPARAM_LIFE_MAX_BONUS_A", 0},
    {"GPARAM_LIFE_MAX_BONUS_B", 100},
    {"GPARAM_BOMB_MAX_BONUS_A", 0},
    {"GPARAM_BOMB_MAX_BONUS_B", 50},
    {"GPARAM_GEM_AREA_LEFT", -272},
    {"GPARAM_GEM_AREA_RIGHT", 272},
    {"GPARAM_GEM_AREA_TOP", -32},
    {"GPARAM_GEM_AREA_BOTTOM", 672},
    {"GPARAM_GEM_INITIAL_VELOCITY", 4},
    {"GPARAM_GEM_VEL_MAGNI", 4915 / 4096.0},
    {"GPARAM_GEM_CRYSTAL_POINT_00", 5},
    {"GPARAM_GEM_CRYSTAL_POINT_01", 10},
    {"GPARAM_GEM_CRYSTAL_POINT_02", 20},
    {"GPARAM_GEM_RADIUS_CRYSTAL_00", 16},
    {"GPARAM_GEM_RADIUS_CRYSTAL_01", 16},
    {"GPARAM_GEM_RADIUS_CRYSTAL_02", 24},
    {"GPARAM_GEM_RADIUS_GOLD_00", 16},
    {"GPARAM_GEM_RADIUS_GOLD_01", 16},
    {"GPARAM_GEM_RADIUS_GOLD_02", 24},
    {"GPARAM_GEM_RADIUS_GOLD_03", 24},
    {"GPARAM_GEM_RADIUS_GOLD_04", 24},
    {"GPARAM_GEM_RADIUS_GOLD_05", 24},
    {"GPARAM_GEM_RADIUS_GOLD_06", 24},
    {"GPARAM_GEM_RADIUS_GOLD_07", 23},
    {"GPARAM_MOVABLE_AREA_LEFT", -224},
    {"GPARAM_MOVABLE_AREA_RIGHT", 224},
    {"GPARAM_MOVABLE_AREA_TOP", 72},
    {"GPARAM_MOVABLE_AREA_BOTTOM", 568},
    {"GPARAM_NORMAL_RADIUS", 2},
    {"GPARAM_GROUND_RADIUS", 128},
    {"GPARAM_BARRIER_RADIUS", 32},
    {"GPARAM_AUTO_GEM_COLLECT_RADIUS", 256},
    {"GPARAM_NORMAL_SPEED", 5},
    {"GPARAM_SLOW_SPEED", 2},
    {"GPARAM_WIDE_NORMAL_SPEED", 4},
    {"GPARAM_WIDE_SLOW_SPEED", 2},
    {"GPARAM_INITIAL_POS_X", -120},
    {"GPARAM_INITIAL_POS_Y", 0},
    {"GPARAM_INVINCIBLE_FRAMES", 240},
    {"GPARAM_NO_BULLET_FRAMES", 180},
    {"GPARAM_SLOW_FRAMES", 10},
    {"GPARAM_SHOT_DAMAGE_1", 11},
    {"GPARAM_SHOT_DAMAGE_2", 9},
    {"GPARAM_WIDE_SHOT_DAMAGE_1", 15},
    {"GPARAM_WIDE_SHOT_DAMAGE_2", 8},
    {"GPARAM_WIDE_SHOT_DAMAGE_3", 6},
    {"GPARAM_EX_SHOT_PREPARED_FRAMES", 20},
    {"GPARAM_EX_SHOT_END_FRAMES", 30},
    {"GPARAM_EX_SHOT_DAMAGE", 0},
    {"GPARAM_EX_SHOT_SPEED", 32},
    {"GPARAM_EX_SHOT_RADIUS", 16},
    {"GPARAM_SWORD_ATTACK_FRAME", 10},
    {"GPARAM_SWORD_TIME_OUT_FRAME", 80},
    {"GPARAM_SWORD_FRAME_1", 3},
    {"GPARAM_SWORD_FRAME_2", 5},
    {"GPARAM_SWORD_FRAME_3", 6},
    {"GPARAM_SWORD_FRAME_4", 8},
    {"GPARAM_SWORD_FRAME_5", 8},
    {"GPARAM_SWORD_FRAME_6", 13},
    {"GPARAM_SWORD_FRAME_7", 15},
    {"GPARAM_SWORD_FRAME_8", 20},
    {"GPARAM_SWORD_DAMAGE_1", 880},
    {"GPARAM_SWORD_DAMAGE_2", 880},
    {"GPARAM_SWORD_DAMAGE_3", 880},
    {"GPARAM_SWORD_DAMAGE_4", 780},
    {"GPARAM_SWORD_DAMAGE_5", 780},
    {"GPARAM_SWORD_DAMAGE_6", 730},
    {"GPARAM_SWORD_DAMAGE_7", 680},
    {"GPARAM_SWORD_DAMAGE_8", 630},
    {"GPARAM_BOMB_FRAMES", 192},
    {"GPARAM_BOMB_INVINCIBLE_FRAMES", 256},
    {"GPARAM_BOMB_DAMAGE", 38},
    {"GPARAM_BOMB_WIDTH", 80},
    {"GPARAM_BOMB_INITIAL_LENGTH", 64},
    {"GPARAM_BOMB_SPEED", 30},
    {"GPARAM_BULLET_AREA_LEFT", -240},
    {"GPARAM_BULLET_AREA_RIGHT", 240},
    {"GPARAM_BULLET_AREA_TOP", 64},
    {"GPARAM_BULLET_AREA_BOTTOM", 576},
    {"GPARAM_BULLET_RADIUS_00", 6},
    {"GPARAM_BULLET_RADIUS_01", 7.5},
    {"GPARAM_BULLET_RADIUS_02", 1.5},
    {"GPARAM_BULLET_RADIUS_03", 2.5},
    {"GPARAM_BULLET_RADIUS_04", 3.5},
    {"GPARAM_BULLET_RADIUS_05", 3.5},
    {"GPARAM_BULLET_RADIUS_06", 3},
    {"GPARAM_BULLET_RADIUS_07", 2},
    {"GPARAM_BULLET_RADIUS_08", 6},
    {"GPARAM_BULLET_RADIUS_09", 7.5},
    {"GPARAM_BULLET_RADIUS_10", 1.5},
    {"GPARAM_BULLET_RADIUS_11", 2.5},
    {"GPARAM_BULLET_RADIUS_12", 3.5},
    {"GPARAM_BULLET_RADIUS_13", 3.5},
    {"GPARAM_BULLET_RADIUS_14", 3},
    {"GPARAM_BULLET_RADIUS_15", 2},
    {"GPARAM_ENEMY_MORIBUND_HP", 110},
    {"GPARAM_ENEMY_CAN_SHOOT_MIN_Y", 216},
    {"GPARAM_ENEMY_SCREEN_OUT_FRAME", 120},
    {"GPARAM_ENEMY_SCREEN_OUT_SCALE", 1.5},
    {"GPARAM_ENEMY_CRYSTAL_NEAR_RANGE", 80},
    {"GPARAM_ENEMY_CRYSTAL_FAR_RANGE", 150},
    {"GPARAM_ENEMY_CRYSTAL_NEAR_BONUS", 3},
    {"GPARAM_ENEMY_CRYSTAL_FAR_BONUS", 2},
};

TEST(ParamTables, NamesAndDefaultsInRowOrder) {
    // Putting both tables in one array lets the same loop check them; each entry pairs the real
    // definitions with the expected rows and the name that closes the table.
    const struct {
        const char* table;
        const game::ParamDefinition* definitions;
        const Row* rows;
        size_t count;
        const char* sentinel;
    } tables[] = {
        {"PARAM", game::GetParamDefinitions(), kParamRows, std::size(kParamRows), "PARAM_COUNT"},
        {"GPARAM", game::GetGameParamDefinitions(), kGameParamRows, std::size(kGameParamRows), "GPARAM_COUNT"},
    };
    // Stops the build when a parameter is added without a row here, and guarantees that the loop
    // below covers each enum value of both tables.
    static_assert(std::size(kParamRows) == game::PARAM_COUNT && std::size(kGameParamRows) == game::GPARAM_COUNT);
    for (const auto& t : tables) {
        for (size_t i = 0; i < t.count; ++i) {
            SCOPED_TRACE(std::string(t.table) + " row " + std::to_string(i) + " " + t.rows[i].name);
            const game::ParamDefinition& d = t.definitions[i];
            EXPECT_EQ(Name(d), t.rows[i].name);
            // The cast cuts toward zero, but the products in use are whole numbers: 1.5 gives 6144
            // and -2 gives -8192.
            EXPECT_EQ(d.defaultRaw, static_cast<int32_t>(t.rows[i].value * 4096));
            EXPECT_LE(d.minRaw, d.maxRaw);
            // The default is used when a cell is refused, so a default outside its own range would
            // put a refused value into play.
            EXPECT_TRUE(game::ParamInRange(d, d.defaultRaw)) << "the default is a value the game plays with";
        }
        // The definition array has one more entry than the enum has parameters, which makes
        // reading index count valid. That entry carries the sentinel name and a zero default.
        EXPECT_EQ(Name(t.definitions[t.count]), t.sentinel);
        EXPECT_EQ(t.definitions[t.count].defaultRaw, 0);
    }
}

// A cell is taken when it reads as a number inside its row's range; the
// shift of an int read rounds down. Build falls back to the row's default,
// Overlay keeps what the row had.
TEST(ParamTables, ACellIsTakenOnlyAsANumberInsideItsRowsRange) {
    // No row has 77 as its default, so a kept value cannot be mistaken for a fallback to the
    // default.
    const int32_t kHad = 77 * 4096;  // what each row holds before the overlay
    const struct {
        // Each case sets one of the two enums. The other stays at its count value, which serves as
        // the mark for not used and decides which table the case belongs to.
        game::Param param = game::PARAM_COUNT;
        game::GameParam gparam = game::GPARAM_COUNT;
        // Cells are chosen around the limits. 600000 x 4096 is 2457600000, more than an int32 can
        // hold, whereas 524287 x 4096 would still fit and is refused by the row's own range. Both
        // ends of a range are accepted, as 1024 and 65536 show for the enemy count. The range
        // belongs to the row: -0.5 is refused as a bomb count but accepted as a start position.
        const char* cell;
        bool taken;
        // Expected scaled value, such as 2.5 x 4096 = 10240. It is left at 0 for refused cells,
        // where the checks compare with the default or the earlier value instead.
        int32_t raw = 0;  // when taken
    } cases[] = {
        {.gparam = game::GPARAM_LIFE_COUNT, .cell = "2.5", .taken = true, .raw = 10240},
        {.gparam = game::GPARAM_INITIAL_POS_X, .cell = "-0.5", .taken = true, .raw = -2048},
        {.gparam = game::GPARAM_CREDITS, .cell = "not a number", .taken = false},
        {.gparam = game::GPARAM_FORCE_DROP_POINT, .cell = "600000", .taken = false},
        {.gparam = game::GPARAM_SLOW_SPEED, .cell = "600000", .taken = false},
        {.gparam = game::GPARAM_BOMB_COUNT, .cell = "-0.5", .taken = false},
        {.gparam = game::GPARAM_LAST_STAGE, .cell = "6", .taken = false},
        {.gparam = game::GPARAM_LAST_STAGE, .cell = "5", .taken = true, .raw = 5 * 4096},
        {.param = game::PARAM_MAX_ENEMY_COUNT, .cell = "0", .taken = false},
        {.param = game::PARAM_MAX_ENEMY_COUNT, .cell = "-5", .taken = false},
        {.param = game::PARAM_MAX_ENEMY_COUNT, .cell = "nan", .taken = false},
        {.param = game::PARAM_MAX_ENEMY_COUNT, .cell = "1023.5", .taken = false},
        {.param = game::PARAM_MAX_ENEMY_COUNT, .cell = "1024", .taken = true, .raw = 1024 * 4096},
        {.param = game::PARAM_MAX_ENEMY_COUNT, .cell = "65536", .taken = true, .raw = 65536 * 4096},
        {.param = game::PARAM_MAX_ENEMY_COUNT, .cell = "65537", .taken = false},
        {.param = game::PARAM_STAGE_END_WAIT_FRAMES, .cell = "524287", .taken = false},
        {.param = game::PARAM_DEMO_PLAY_FRAMES_STAGE1, .cell = "0", .taken = false},
        // A flag plays with any value: a negative one is set.
        {.param = game::PARAM_DEBUG_INVINCIBILITY, .cell = "-1", .taken = true, .raw = -4096},
    };
    for (const auto& c : cases) {
        const bool isParam = c.param != game::PARAM_COUNT;
        const int32_t row = isParam ? static_cast<int32_t>(c.param) : static_cast<int32_t>(c.gparam);
        const game::ParamDefinition* table = isParam ? game::GetParamDefinitions() : game::GetGameParamDefinitions();
        const int32_t rows = isParam ? int32_t{game::PARAM_COUNT} : int32_t{game::GPARAM_COUNT};
        SCOPED_TRACE(Name(table[row]) + " '" + c.cell + "'");
        std::u16string name(table[row].name);
        // The temporary string behind c_str() lives until the end of this statement, and by then
        // Map has copied its text.
        const ParamMap map = Map({{std::string(name.begin(), name.end()).c_str(), c.cell}});

        // With one cell in the map, the built vector must still have a value for every row. The
        // tested row takes the cell's value or falls back to its default.
        game::ParamVector built;
        ASSERT_TRUE(game::BuildParamVector(&built, rows, table, &map));
        ASSERT_EQ(built.raw.size(), size_t(rows));
        EXPECT_EQ(built.raw[row], c.taken ? c.raw : table[row].defaultRaw);

        game::ParamVector overlaid;
        // A null map fills the vector with defaults, which gives it the right size. The loop then
        // replaces each value with the marker so that the overlay's effect can be told apart.
        game::BuildParamVector(&overlaid, rows, table, nullptr);
        for (int32_t& raw : overlaid.raw) raw = kHad;
        game::OverlayParamVector(&overlaid, &map);
        // Looks at the whole vector, not just the tested row, because an overlay must leave rows
        // without a cell alone.
        for (int32_t i = 0; i < rows; ++i)
            EXPECT_EQ(overlaid.raw[i], i == row && c.taken ? c.raw : kHad) << "row " << i;

        // Only a cell that is present and refused is reported. The many rows with no cell in the
        // map produce no message.
        EXPECT_EQ(game::DescribeRefusedParamCells(table, rows, map).size(), c.taken ? 0u : 1u);
    }
    game::ParamVector v;
    // The temporary map lives until the end of this call statement. The reads below happen after
    // it is gone, so the vector has to hold the values themselves.
    game::BuildParamVector(
        &v, game::GPARAM_COUNT, game::GetGameParamDefinitions(),
        std::make_unique<ParamMap>(Map({{"GPARAM_INITIAL_POS_X", "-0.5"}, {"GPARAM_LIFE_COUNT", "2.5"}})).get());
    // -0.5 is stored as -2048, and shifting that right by 12 bits gives -1, where a division would
    // have given 0. For positive values both agree: 10240 becomes 2, and the real read gives 10240
    // / 4096 = 2.5.
    EXPECT_EQ(game::ParamValue(v, game::GPARAM_INITIAL_POS_X), -1) << "the shift rounds down";
    EXPECT_EQ(game::ParamValue(v, game::GPARAM_LIFE_COUNT), 2);
    EXPECT_EQ(game::ParamValueReal(v, game::GPARAM_LIFE_COUNT), 2.5f);
    EXPECT_EQ(game::ParamValue(v, game::GPARAM_COUNT), 0) << "a row beyond the table reads 0";
    // A negative index is guarded like one past the end, so neither reads outside the vector.
    EXPECT_EQ(game::ParamValue(v, -1), 0);
    EXPECT_EQ(game::RawFromReal(600000.0f), INT_MIN) << "too large a product, not undefined";

    game::ParamVector empty;
    const ParamMap one = Map({{"GPARAM_LIFE_COUNT", "1"}});
    // Overlaying never adds rows: a vector that was not built first stays empty, even though the
    // map has a valid cell.
    game::OverlayParamVector(&empty, &one);
    EXPECT_TRUE(empty.raw.empty());
}

TEST(ParamTables, TheRefusedCellsAreNamedWithTheirValueAndWhy) {
    // Two cells lie out of range, one is not a number and the last is acceptable, so three
    // messages are expected. They quote the cell as written and give the limits in plain units,
    // not in the scaled form.
    const ParamMap map = Map({{"PARAM_MAX_ENEMY_COUNT", "0"},
                              {"PARAM_STAGE_END_WAIT_FRAMES", "524287"},
                              {"PARAM_STAGE_DEMO_FRAMES", "soon"},
                              {"PARAM_MAX_GEM_COUNT", "1024"}});
    EXPECT_EQ(game::DescribeRefusedParamCells(game::GetParamDefinitions(), game::PARAM_COUNT, map),
              (std::vector<std::string>{"PARAM_MAX_ENEMY_COUNT '0' lies outside 1024 to 65536",
                                        "PARAM_STAGE_END_WAIT_FRAMES '524287' lies outside 0 to 3600",
                                        "PARAM_STAGE_DEMO_FRAMES 'soon' is not a number"}));
    // The limit applies to the fractional value: 8.5 is refused although its whole part, 8, is
    // permitted.
    const ParamMap real = Map({{"GPARAM_GEM_VEL_MAGNI", "8.5"}});
    EXPECT_EQ(game::DescribeRefusedParamCells(game::GetGameParamDefinitions(), game::GPARAM_COUNT, real),
              std::vector<std::string>{"GPARAM_GEM_VEL_MAGNI '8.5' lies outside 0 to 8"});
}

class AppGameParams : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an application that
    // has no tables bound.
    AppGame app;
};

TEST_F(AppGameParams, RankerTableIsTheDefaultFileOverlaidWithTheRankerFile) {
    const ParamMap params = Map({{"PARAM_DEBUG_INVINCIBILITY", "-1"}, {"PARAM_NORMAL_AUTO_BOMB", "0"}});
    const ParamMap modeDefault = Map({{"GPARAM_LIFE_COUNT", "4"}, {"GPARAM_BOMB_COUNT", "2"}});
    const ParamMap modeRanker = Map({{"GPARAM_LIFE_COUNT", "2.5"}});
    // The first map fills the general table, the second is the base of both mode tables, and the
    // third is laid over mode 1 alone. The life count is therefore 4 in mode 0 and 2.5 in mode 1,
    // while the bomb count of 2 is the same in both.
    app.BindParams(&params, &modeDefault, &modeRanker);
    EXPECT_EQ(app.GetGameParam(0, game::GPARAM_LIFE_COUNT), 4);
    EXPECT_EQ(app.GetGameParam(1, game::GPARAM_LIFE_COUNT), 2);
    EXPECT_EQ(app.GetGameParamReal(1, game::GPARAM_LIFE_COUNT), 2.5f);
    EXPECT_EQ(app.GetGameParam(1, game::GPARAM_BOMB_COUNT), 2) << "the ranker file lists only what differs";
    // Modes other than 0 and 1 have no table, and reading them gives 0 instead of failing.
    EXPECT_EQ(app.GetGameParam(2, game::GPARAM_LIFE_COUNT), 0);
    EXPECT_EQ(app.GetGameParam(-1, game::GPARAM_LIFE_COUNT), 0);
    // None of the maps names this row, so the built-in default comes through both layers. 4915 /
    // 4096 has an exact float form, which is why plain equality works.
    EXPECT_EQ(app.GetGameParamReal(1, game::GPARAM_GEM_VEL_MAGNI), 1.199951171875f);
    EXPECT_TRUE(app.IsParamSet(game::PARAM_DEBUG_INVINCIBILITY)) << "a negative raw value is set";
    EXPECT_EQ(app.GetParam(game::PARAM_STAGE_DEMO_FRAMES), 180);

    // The maps above turn the NORMAL flag off and leave the ranker flag at its default of 1, so
    // the answer shows which row each mode consults.
    AppGameTask task("T", &app);
    EXPECT_FALSE(task.IsAutoBombSelectable(0));
    EXPECT_TRUE(task.IsAutoBombSelectable(1));
    EXPECT_FALSE(task.IsAutoBombSelectable(2)) << "other modes ask the NORMAL row";
}

TEST_F(AppGameParams, DebugSettersWriteTheirRowsAndAbsentTablesReadZero) {
    // Setting a flag before anything is bound must be harmless: there is no row to write, and the
    // read that follows still reports it as not set.
    app.SetDebugInvincibility(true);
    EXPECT_FALSE(app.IsParamSet(game::PARAM_DEBUG_INVINCIBILITY)) << "nothing bound yet";
    EXPECT_EQ(app.GetGameParam(0, game::GPARAM_CREDITS), 0);
    EXPECT_EQ(app.GetGameParamTable(0), nullptr);

    // Null maps stand for absent files. The tables still come into being, filled with defaults, so
    // credits read 9 instead of the 0 seen before binding.
    app.BindParams(nullptr, nullptr, nullptr);
    EXPECT_EQ(app.GetGameParam(1, game::GPARAM_CREDITS), 9);
    app.SetDebugInvincibility(true);
    EXPECT_TRUE(app.IsParamSet(game::PARAM_DEBUG_INVINCIBILITY));
    app.SetDebugInvincibility(false);
    EXPECT_FALSE(app.IsParamSet(game::PARAM_DEBUG_INVINCIBILITY));
    // The default of this row is -2, so reading back -1 proves that the setter wrote the row and
    // that negative numbers survive the scaling: -1 is stored as -4096 and shifts back to -1.
    app.SetDebugLogEnemyDataNo(-1);
    EXPECT_EQ(app.GetParam(game::PARAM_DEBUG_LOG_ENEMY_DATA_NO), -1);
    app.SetDebugLogEnemyDataNo(7);
    EXPECT_EQ(app.GetParam(game::PARAM_DEBUG_LOG_ENEMY_DATA_NO), 7);
}

}  // namespace
