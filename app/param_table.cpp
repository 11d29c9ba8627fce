/*
 * Holds the built-in tuning tables and turns them, with optional cells from a parameter file, into
 * vectors of 20.12 fixed-point values. BuildParamVector starts each row at its default,
 * OverlayParamVector lays another map over the result, and both pass each cell through the same
 * number and range test. The ParamValue readers then look rows up by enum index, which ties the
 * order of the tables to the enums. DescribeRefusedParamCells repeats the test only to report
 * which cells were not taken.
 */
#include "app/param_table.h"

#include <climits>
#include <cstdio>

#include "engine/content/param_map.h"

namespace game {

namespace {

// Scales by 4096 and cuts toward zero: 7.5 becomes 30720. The largest whole number that fits is
// 524287, as 524288 * 4096 is already 2^31; in these constexpr tables a larger one does not
// compile.
constexpr int32_t Fixed(double v) { return static_cast<int32_t>(v * 4096.0); }

// Each row: name, type, default and the range of values the game plays
// with (both ends included). A flag plays with any value, and so do the
// rows nothing reads.
#define KRV_INT(name, v, lo, hi) \
    { u## #name, u"", kParamInt, Fixed(v), Fixed(lo), Fixed(hi) }
// Scaled exactly as KRV_INT is; only the type tag differs, and no code here reads it.
#define KRV_REAL(name, v, lo, hi) \
    { u## #name, u"", kParamReal, Fixed(v), Fixed(lo), Fixed(hi) }
// The full int range lets every raw value through, including the INT_MIN that RawFromReal gives
// for a number too large to hold.
#define KRV_REAL_ANY(name, v) \
    { u## #name, u"", kParamReal, Fixed(v), INT_MIN, INT_MAX }
#define KRV_BOOL(name, v) \
    { u## #name, u"", kParamBool, Fixed(v), INT_MIN, INT_MAX }
// Closes a table. Its name is the COUNT enumerator, and it lies outside the rows when the row
// count passed on is that COUNT.
#define KRV_SENTINEL(name) \
    { u## #name, u"", kParamInt, 0, 0, 0 }

// Rows stand in the order of the Param enum, because readers index by enumerator and not by name.
// Add, move or remove a row in both places together: a row left out still compiles, shifts the
// ones after it and leaves a zeroed entry with a null name at the end.
constexpr ParamDefinition kParams[PARAM_COUNT + 1] = {
    KRV_INT(PARAM_MAX_ENEMY_COUNT, 4096, 1024, 65536),
    KRV_INT(PARAM_MAX_BULLET_COUNT, 1024, 64, 65536),
    KRV_INT(PARAM_MAX_GEM_COUNT, 1024, 64, 65536),
    KRV_INT(PARAM_INVALID_PAUSE_FRAMES, 20, 0, 600),
    KRV_INT(PARAM_STAGE_END_WAIT_FRAMES, 360, 0, 3600),
    KRV_INT(PARAM_STAGE_DEMO_FRAMES, 180, 0, 3600),
    KRV_INT(PARAM_DEMO_PLAY_STAGES, 3, 1, 5),
    KRV_INT(PARAM_DEMO_PLAY_FRAMES_STAGE1, 3600, 1, 36000),
    KRV_INT(PARAM_DEMO_PLAY_FRAMES_STAGE2, 3600, 1, 36000),
    KRV_INT(PARAM_DEMO_PLAY_FRAMES_STAGE3, 3600, 1, 36000),
    KRV_INT(PARAM_DEMO_PLAY_FRAMES_STAGE4, 3600, 1, 36000),
    KRV_INT(PARAM_DEMO_PLAY_FRAMES_STAGE5, 3600, 1, 36000),
    KRV_BOOL(PARAM_DEBUG_INVINCIBILITY, 0),
    KRV_INT(PARAM_DEBUG_LOG_ENEMY_DATA_NO, -2, -2, 65535),
    KRV_BOOL(PARAM_NORMAL_AUTO_BOMB, 1),
    KRV_BOOL(PARAM_RANKER_AUTO_BOMB, 1),
    KRV_SENTINEL(PARAM_COUNT),
};

// Follows the order of the GameParam enum under the same rule. GPARAM_GEM_VEL_MAGNI gives its
// default as a raw value, 4915, which is about 1.2 (4915 / 4096); its limits still go through
// Fixed. The limit 524287 seen in many rows is the largest whole number the format holds.
constexpr ParamDefinition kGameParams[GPARAM_COUNT + 1] = {
    KRV_INT(GPARAM_CREDITS, 9, 0, 99),
    KRV_INT(GPARAM_LIFE_COUNT, 3, 1, 99),
    KRV_INT(GPARAM_BOMB_COUNT, 3, 0, 99),
    KRV_INT(GPARAM_MAX_LIFE_COUNT, 5, 0, 99),
    KRV_INT(GPARAM_MAX_BOMB_COUNT, 6, 0, 99),
    KRV_INT(GPARAM_LAST_STAGE, 5, 1, 5),
    KRV_INT(GPARAM_FORCE_DROP_POINT, 200, 0, 131072),
    KRV_INT(GPARAM_SCORE_SHOT_HIT, 10, 0, 524287),
    KRV_INT(GPARAM_SCORE_EX_SHOT_HIT, 100, 0, 524287),
    KRV_INT(GPARAM_SCORE_SWORD_HIT, 100, 0, 524287),
    KRV_INT(GPARAM_SCORE_CRYSTAL_00, 10, 0, 524287),
    KRV_INT(GPARAM_SCORE_CRYSTAL_01, 10, 0, 524287),
    KRV_INT(GPARAM_SCORE_CRYSTAL_02, 10, 0, 524287),
    KRV_INT(GPARAM_SCORE_GOLD_BASE, 1, 0, 524287),
    KRV_INT(GPARAM_LIFE_UP_SCORE_1ST_A, 0, 0, 524287),
    KRV_INT(GPARAM_LIFE_UP_SCORE_1ST_B, 1500, 0, 524287),
    KRV_INT(GPARAM_LIFE_UP_SCORE_1ST_C, 0, 0, 524287),
    KRV_INT(GPARAM_LIFE_UP_SCORE_2ND_A, 0, 0, 524287),
    KRV_INT(GPARAM_LIFE_UP_SCORE_2ND_B, 5000, 0, 524287),
    KRV_INT(GPARAM_LIFE_UP_SCORE_2ND_C, 0, 0, 524287),
    KRV_INT(GPARAM_LIFE_UP_SCORE_3RD_A, 0, 0, 524287),
    KRV_INT(GPARAM_LIFE_UP_SCORE_3RD_B, 0, 0, 524287),
    KRV_INT(GPARAM_LIFE_UP_SCORE_3RD_C, 0, 0, 524287),
    KRV_INT(GPARAM_LIFE_MAX_BONUS_A, 0, 0, 524287),
    KRV_INT(GPARAM_LIFE_MAX_BONUS_B, 100, 0, 524287),
    KRV_INT(GPARAM_BOMB_MAX_BONUS_A, 0, 0, 524287),
    KRV_INT(GPARAM_BOMB_MAX_BONUS_B, 50, 0, 524287),
    KRV_REAL(GPARAM_GEM_AREA_LEFT, -272, -4096, 4096),
    KRV_REAL(GPARAM_GEM_AREA_RIGHT, 272, -4096, 4096),
    KRV_REAL(GPARAM_GEM_AREA_TOP, -32, -4096, 4096),
    KRV_REAL(GPARAM_GEM_AREA_BOTTOM, 672, -4096, 4096),
    KRV_REAL(GPARAM_GEM_INITIAL_VELOCITY, 4, 0, 64),
    {u"GPARAM_GEM_VEL_MAGNI", u"", kParamReal, 4915, Fixed(0), Fixed(8)},
    KRV_INT(GPARAM_GEM_CRYSTAL_POINT_00, 5, 0, 99999),
    KRV_INT(GPARAM_GEM_CRYSTAL_POINT_01, 10, 0, 99999),
    KRV_INT(GPARAM_GEM_CRYSTAL_POINT_02, 20, 0, 99999),
    KRV_REAL(GPARAM_GEM_RADIUS_CRYSTAL_00, 16, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_CRYSTAL_01, 16, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_CRYSTAL_02, 24, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_GOLD_00, 16, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_GOLD_01, 16, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_GOLD_02, 24, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_GOLD_03, 24, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_GOLD_04, 24, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_GOLD_05, 24, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_GOLD_06, 24, 0, 1024),
    KRV_REAL(GPARAM_GEM_RADIUS_GOLD_07, 23, 0, 1024),
    KRV_REAL(GPARAM_MOVABLE_AREA_LEFT, -224, -240, 240),
    KRV_REAL(GPARAM_MOVABLE_AREA_RIGHT, 224, -240, 240),
    KRV_REAL(GPARAM_MOVABLE_AREA_TOP, 72, 0, 640),
    KRV_REAL(GPARAM_MOVABLE_AREA_BOTTOM, 568, 0, 640),
    KRV_REAL(GPARAM_NORMAL_RADIUS, 2, 0, 1024),
    KRV_REAL(GPARAM_GROUND_RADIUS, 128, 0, 1024),
    KRV_REAL(GPARAM_BARRIER_RADIUS, 32, 0, 1024),
    KRV_REAL(GPARAM_AUTO_GEM_COLLECT_RADIUS, 256, 0, 1024),
    KRV_REAL(GPARAM_NORMAL_SPEED, 5, 0, 64),
    KRV_REAL(GPARAM_SLOW_SPEED, 2, 0, 64),
    KRV_REAL(GPARAM_WIDE_NORMAL_SPEED, 4, 0, 64),
    KRV_REAL(GPARAM_WIDE_SLOW_SPEED, 2, 0, 64),
    KRV_REAL(GPARAM_INITIAL_POS_X, -120, -240, 240),
    KRV_REAL(GPARAM_INITIAL_POS_Y, 0, -640, 640),
    KRV_INT(GPARAM_INVINCIBLE_FRAMES, 240, 0, 3600),
    KRV_INT(GPARAM_NO_BULLET_FRAMES, 180, 0, 3600),
    KRV_INT(GPARAM_SLOW_FRAMES, 10, 0, 600),
    KRV_INT(GPARAM_SHOT_DAMAGE_1, 11, 0, 100000),
    KRV_INT(GPARAM_SHOT_DAMAGE_2, 9, 0, 100000),
    KRV_INT(GPARAM_WIDE_SHOT_DAMAGE_1, 15, 0, 100000),
    KRV_INT(GPARAM_WIDE_SHOT_DAMAGE_2, 8, 0, 100000),
    KRV_INT(GPARAM_WIDE_SHOT_DAMAGE_3, 6, 0, 100000),
    KRV_INT(GPARAM_EX_SHOT_PREPARED_FRAMES, 20, 0, 600),
    KRV_INT(GPARAM_EX_SHOT_END_FRAMES, 30, 0, 600),
    KRV_INT(GPARAM_EX_SHOT_DAMAGE, 0, 0, 100000),
    KRV_REAL(GPARAM_EX_SHOT_SPEED, 32, 0, 256),
    KRV_REAL(GPARAM_EX_SHOT_RADIUS, 16, 0, 1024),
    KRV_INT(GPARAM_SWORD_ATTACK_FRAME, 10, 0, 600),
    KRV_INT(GPARAM_SWORD_TIME_OUT_FRAME, 80, 0, 3600),
    KRV_INT(GPARAM_SWORD_FRAME_1, 3, 0, 600),
    KRV_INT(GPARAM_SWORD_FRAME_2, 5, 0, 600),
    KRV_INT(GPARAM_SWORD_FRAME_3, 6, 0, 600),
    KRV_INT(GPARAM_SWORD_FRAME_4, 8, 0, 600),
    KRV_INT(GPARAM_SWORD_FRAME_5, 8, 0, 600),
    KRV_INT(GPARAM_SWORD_FRAME_6, 13, 0, 600),
    KRV_INT(GPARAM_SWORD_FRAME_7, 15, 0, 600),
    KRV_INT(GPARAM_SWORD_FRAME_8, 20, 0, 600),
    KRV_INT(GPARAM_SWORD_DAMAGE_1, 880, 0, 524287),
    KRV_INT(GPARAM_SWORD_DAMAGE_2, 880, 0, 524287),
    KRV_INT(GPARAM_SWORD_DAMAGE_3, 880, 0, 524287),
    KRV_INT(GPARAM_SWORD_DAMAGE_4, 780, 0, 524287),
    KRV_INT(GPARAM_SWORD_DAMAGE_5, 780, 0, 524287),
    KRV_INT(GPARAM_SWORD_DAMAGE_6, 730, 0, 524287),
    KRV_INT(GPARAM_SWORD_DAMAGE_7, 680, 0, 524287),
    KRV_INT(GPARAM_SWORD_DAMAGE_8, 630, 0, 524287),
    KRV_INT(GPARAM_BOMB_FRAMES, 192, 1, 3600),
    KRV_INT(GPARAM_BOMB_INVINCIBLE_FRAMES, 256, 0, 3600),
    KRV_INT(GPARAM_BOMB_DAMAGE, 38, 0, 100000),
    KRV_REAL(GPARAM_BOMB_WIDTH, 80, 0, 1024),
    KRV_REAL(GPARAM_BOMB_INITIAL_LENGTH, 64, 0, 1024),
    KRV_REAL(GPARAM_BOMB_SPEED, 30, 0, 1024),
    KRV_REAL(GPARAM_BULLET_AREA_LEFT, -240, -4096, 4096),
    KRV_REAL(GPARAM_BULLET_AREA_RIGHT, 240, -4096, 4096),
    KRV_REAL(GPARAM_BULLET_AREA_TOP, 64, -4096, 4096),
    KRV_REAL(GPARAM_BULLET_AREA_BOTTOM, 576, -4096, 4096),
    KRV_REAL(GPARAM_BULLET_RADIUS_00, 6, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_01, 7.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_02, 1.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_03, 2.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_04, 3.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_05, 3.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_06, 3, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_07, 2, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_08, 6, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_09, 7.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_10, 1.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_11, 2.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_12, 3.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_13, 3.5, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_14, 3, 0, 1024),
    KRV_REAL(GPARAM_BULLET_RADIUS_15, 2, 0, 1024),
    KRV_INT(GPARAM_ENEMY_MORIBUND_HP, 110, 0, 524287),
    KRV_REAL(GPARAM_ENEMY_CAN_SHOOT_MIN_Y, 216, -4096, 4096),
    KRV_INT(GPARAM_ENEMY_SCREEN_OUT_FRAME, 120, 1, 36000),
    KRV_REAL(GPARAM_ENEMY_SCREEN_OUT_SCALE, 1.5, 0, 64),
    KRV_REAL(GPARAM_ENEMY_CRYSTAL_NEAR_RANGE, 80, 0, 4096),
    KRV_REAL(GPARAM_ENEMY_CRYSTAL_FAR_RANGE, 150, 0, 4096),
    KRV_REAL_ANY(GPARAM_ENEMY_CRYSTAL_NEAR_BONUS, 3),
    KRV_REAL_ANY(GPARAM_ENEMY_CRYSTAL_FAR_BONUS, 2),
    KRV_SENTINEL(GPARAM_COUNT),
};

#undef KRV_INT
#undef KRV_REAL
#undef KRV_REAL_ANY
#undef KRV_BOOL
#undef KRV_SENTINEL

// A float cell first, an int cell second; false when the cell is neither.
bool CellNumber(const ParamMap& map, const char16_t* name, int32_t* raw) {
    // Set by each getter to say whether the cell read as that type; raw is written only after a
    // success, so a failed read leaves it alone.
    bool valid = false;
    float f = map.GetFloat(name, &valid);
    if (valid) {
        *raw = RawFromReal(f);
        return true;
    }
    int32_t i = map.GetInt(name, &valid);
    if (valid) {
        // Shifted as unsigned: the bits of int << 12 without overflow.
        *raw = static_cast<int32_t>(static_cast<uint32_t>(i) << 12);
        return true;
    }
    return false;
}

// The cell's value when the game takes it for the row.
bool CellRaw(const ParamMap& map, const ParamDefinition& row, int32_t* raw) {
    // Read into a local first, so that a refused cell leaves the caller's value untouched. Both
    // Build and Overlay rely on this to keep the default or the earlier value without testing the
    // result.
    int32_t value = 0;
    if (!CellNumber(map, row.name, &value) || !ParamInRange(row, value)) return false;
    *raw = value;
    return true;
}

// Makes UTF-16 text printable as plain ASCII for the report. Characters from space to tilde pass
// through and others become an escape, so U+00E9 turns into a backslash and u00e9; a character
// stored as a surrogate pair gives two escapes. Null gives an empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (const char16_t* p = text; p && *p; ++p) {
        if (*p >= 0x20 && *p < 0x7F) {
            out += static_cast<char>(*p);
        } else {
            // An escape is six characters and a terminator, since one unit never needs more than
            // four hex digits.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(*p));
            out += escaped;
        }
    }
    return out;
}

// Writes a raw value as the number a person would type in the file: 30720 gives 7.5 and 4194304
// gives 1024, without trailing zeros.
std::string RawText(int32_t raw) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", static_cast<double>(raw) / 4096.0);
    return text;
}

}  // namespace

// The tables last for the whole program, so a ParamVector can keep the bare pointer.
const ParamDefinition* GetParamDefinitions() { return kParams; }
const ParamDefinition* GetGameParamDefinitions() { return kGameParams; }

int32_t RawFromReal(float value) {
    // 1.5 gives 6144. 600000 gives a product above 2^31 and so INT_MIN, which lies below the
    // minimum of every row that has a real range and is refused there. The upper test is a strict
    // one against 2^31 because a float cannot hold INT_MAX exactly.
    float product = value * 4096.0f;
    // NaN fails both tests and lands on INT_MIN too.
    if (product >= -2147483648.0f && product < 2147483648.0f) return static_cast<int32_t>(product);
    return INT_MIN;
}

// Fills a vector from scratch, dropping what it held. A null map is allowed and gives pure
// defaults, which are not range-checked themselves. The definitions must have at least rowCount
// rows; a negative count or a null vector or table returns false and changes nothing.
bool BuildParamVector(ParamVector* vector, int32_t rowCount, const ParamDefinition* definitions, const ParamMap* map) {
    if (!vector || !definitions || rowCount < 0) return false;
    vector->definitions = definitions;
    vector->raw.assign(static_cast<size_t>(rowCount), 0);
    for (int32_t i = 0; i < rowCount; ++i) {
        int32_t raw = definitions[i].defaultRaw;
        if (map) CellRaw(*map, definitions[i], &raw);
        vector->raw[static_cast<size_t>(i)] = raw;
    }
    return true;
}

// Needs a vector already filled by BuildParamVector, which sets its table and row count. Maps can
// be laid on in turn: for each row the last one with an acceptable cell wins. Having nothing to
// lay on counts as success.
bool OverlayParamVector(ParamVector* vector, const ParamMap* map) {
    if (!vector || !vector->definitions || !map) return true;
    for (size_t i = 0; i < vector->raw.size(); ++i) CellRaw(*map, vector->definitions[i], &vector->raw[i]);
    return true;
}

// Applies the two tests of CellRaw one by one, so that the line can say which failed. A null table
// gives an empty list.
std::vector<std::string> DescribeRefusedParamCells(const ParamDefinition* definitions, int32_t rowCount,
                                                   const ParamMap& map) {
    std::vector<std::string> lines;
    for (int32_t i = 0; definitions && i < rowCount; ++i) {
        const ParamDefinition& row = definitions[i];
        const char16_t* text = map.GetString(row.name);
        // A row the file does not mention is no refusal; it just keeps its value.
        if (!text) continue;
        // Both reasons start with this, as in PARAM_MAX_ENEMY_COUNT '0' lies outside 1024 to
        // 65536.
        const std::string said = Narrow(row.name) + " '" + Narrow(text) + "'";
        int32_t raw = 0;
        if (!CellNumber(map, row.name, &raw))
            lines.push_back(said + " is not a number");
        else if (!ParamInRange(row, raw))
            lines.push_back(said + " lies outside " + RawText(row.minRaw) + " to " + RawText(row.maxRaw));
    }
    return lines;
}

// The shift rounds down, not toward zero: 7.5 reads as 7, but -1.5 (raw -6144) reads as -2.
int32_t ParamValue(const ParamVector& vector, int32_t row) {
    return vector.Has(row) ? (vector.raw[static_cast<size_t>(row)] >> 12) : 0;
}

float ParamValueReal(const ParamVector& vector, int32_t row) {
    if (!vector.Has(row)) return 0.0f;
    // A double holds any raw value exactly and 1/4096 is a power of two, so the only rounding is
    // in the final cast to float.
    return static_cast<float>(static_cast<double>(vector.raw[static_cast<size_t>(row)]) * (1.0 / 4096.0));
}

// True when the whole part is not zero, the same as ParamValue != 0. Raw 4096 (1.0) is set and
// 2048 (0.5) is not; a negative value counts as set, because as unsigned it is very large.
bool ParamIsSet(const ParamVector& vector, int32_t row) {
    return vector.Has(row) && static_cast<uint32_t>(vector.raw[static_cast<size_t>(row)]) > 4095u;
}

}  // namespace game
