#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {
template <class Char>
class BasicParamMap;
}

namespace game {

// One row of a built-in parameter table. Values are 20.12 fixed point.
struct ParamDefinition {
    const char16_t* name;
    const char16_t* description;
    uint32_t type;  // 0 int, 2 real, 3 bool; documents the use only
    int32_t defaultRaw;
    // The values the game plays with, both ends included: a cell outside
    // them is not taken, as a cell that is not a number is not.
    int32_t minRaw;
    int32_t maxRaw;
};

inline bool ParamInRange(const ParamDefinition& row, int32_t raw) { return raw >= row.minRaw && raw <= row.maxRaw; }

enum ParamType : uint32_t { kParamInt = 0, kParamReal = 2, kParamBool = 3 };

// PARAM_* rows.
enum Param : int32_t {
    PARAM_MAX_ENEMY_COUNT,
    PARAM_MAX_BULLET_COUNT,
    PARAM_MAX_GEM_COUNT,
    PARAM_INVALID_PAUSE_FRAMES,
    PARAM_STAGE_END_WAIT_FRAMES,
    PARAM_STAGE_DEMO_FRAMES,
    PARAM_DEMO_PLAY_STAGES,
    PARAM_DEMO_PLAY_FRAMES_STAGE1,
    PARAM_DEMO_PLAY_FRAMES_STAGE2,
    PARAM_DEMO_PLAY_FRAMES_STAGE3,
    PARAM_DEMO_PLAY_FRAMES_STAGE4,
    PARAM_DEMO_PLAY_FRAMES_STAGE5,
    PARAM_DEBUG_INVINCIBILITY,
    PARAM_DEBUG_LOG_ENEMY_DATA_NO,
    PARAM_NORMAL_AUTO_BOMB,
    PARAM_RANKER_AUTO_BOMB,
    PARAM_COUNT
};

// GPARAM_* rows.
enum GameParam : int32_t {
    GPARAM_CREDITS,
    GPARAM_LIFE_COUNT,
    GPARAM_BOMB_COUNT,
    GPARAM_MAX_LIFE_COUNT,
    GPARAM_MAX_BOMB_COUNT,
    GPARAM_LAST_STAGE,
    GPARAM_FORCE_DROP_POINT,
    GPARAM_SCORE_SHOT_HIT,
    GPARAM_SCORE_EX_SHOT_HIT,
    GPARAM_SCORE_SWORD_HIT,
    GPARAM_SCORE_CRYSTAL_00,
    GPARAM_SCORE_CRYSTAL_01,
    GPARAM_SCORE_CRYSTAL_02,
    GPARAM_SCORE_GOLD_BASE,
    GPARAM_LIFE_UP_SCORE_1ST_A,
    GPARAM_LIFE_UP_SCORE_1ST_B,
    GPARAM_LIFE_UP_SCORE_1ST_C,
    GPARAM_LIFE_UP_SCORE_2ND_A,
    GPARAM_LIFE_UP_SCORE_2ND_B,
    GPARAM_LIFE_UP_SCORE_2ND_C,
    GPARAM_LIFE_UP_SCORE_3RD_A,
    GPARAM_LIFE_UP_SCORE_3RD_B,
    GPARAM_LIFE_UP_SCORE_3RD_C,
    GPARAM_LIFE_MAX_BONUS_A,
    GPARAM_LIFE_MAX_BONUS_B,
    GPARAM_BOMB_MAX_BONUS_A,
    GPARAM_BOMB_MAX_BONUS_B,
    GPARAM_GEM_AREA_LEFT,
    GPARAM_GEM_AREA_RIGHT,
    GPARAM_GEM_AREA_TOP,
    GPARAM_GEM_AREA_BOTTOM,
    GPARAM_GEM_INITIAL_VELOCITY,
    GPARAM_GEM_VEL_MAGNI,
    GPARAM_GEM_CRYSTAL_POINT_00,
    GPARAM_GEM_CRYSTAL_POINT_01,
    GPARAM_GEM_CRYSTAL_POINT_02,
    GPARAM_GEM_RADIUS_CRYSTAL_00,
    GPARAM_GEM_RADIUS_CRYSTAL_01,
    GPARAM_GEM_RADIUS_CRYSTAL_02,
    GPARAM_GEM_RADIUS_GOLD_00,
    GPARAM_GEM_RADIUS_GOLD_01,
    GPARAM_GEM_RADIUS_GOLD_02,
    GPARAM_GEM_RADIUS_GOLD_03,
    GPARAM_GEM_RADIUS_GOLD_04,
    GPARAM_GEM_RADIUS_GOLD_05,
    GPARAM_GEM_RADIUS_GOLD_06,
    GPARAM_GEM_RADIUS_GOLD_07,
    GPARAM_MOVABLE_AREA_LEFT,
    GPARAM_MOVABLE_AREA_RIGHT,
    GPARAM_MOVABLE_AREA_TOP,
    GPARAM_MOVABLE_AREA_BOTTOM,
    GPARAM_NORMAL_RADIUS,
    GPARAM_GROUND_RADIUS,
    GPARAM_BARRIER_RADIUS,
    GPARAM_AUTO_GEM_COLLECT_RADIUS,
    GPARAM_NORMAL_SPEED,
    GPARAM_SLOW_SPEED,
    GPARAM_WIDE_NORMAL_SPEED,
    GPARAM_WIDE_SLOW_SPEED,
    GPARAM_INITIAL_POS_X,
    GPARAM_INITIAL_POS_Y,
    GPARAM_INVINCIBLE_FRAMES,
    GPARAM_NO_BULLET_FRAMES,
    GPARAM_SLOW_FRAMES,
    GPARAM_SHOT_DAMAGE_1,
    GPARAM_SHOT_DAMAGE_2,
    GPARAM_WIDE_SHOT_DAMAGE_1,
    GPARAM_WIDE_SHOT_DAMAGE_2,
    GPARAM_WIDE_SHOT_DAMAGE_3,
    GPARAM_EX_SHOT_PREPARED_FRAMES,
    GPARAM_EX_SHOT_END_FRAMES,
    GPARAM_EX_SHOT_DAMAGE,
    GPARAM_EX_SHOT_SPEED,
    GPARAM_EX_SHOT_RADIUS,
    GPARAM_SWORD_ATTACK_FRAME,
    GPARAM_SWORD_TIME_OUT_FRAME,
    GPARAM_SWORD_FRAME_1,
    GPARAM_SWORD_FRAME_2,
    GPARAM_SWORD_FRAME_3,
    GPARAM_SWORD_FRAME_4,
    GPARAM_SWORD_FRAME_5,
    GPARAM_SWORD_FRAME_6,
    GPARAM_SWORD_FRAME_7,
    GPARAM_SWORD_FRAME_8,
    GPARAM_SWORD_DAMAGE_1,
    GPARAM_SWORD_DAMAGE_2,
    GPARAM_SWORD_DAMAGE_3,
    GPARAM_SWORD_DAMAGE_4,
    GPARAM_SWORD_DAMAGE_5,
    GPARAM_SWORD_DAMAGE_6,
    GPARAM_SWORD_DAMAGE_7,
    GPARAM_SWORD_DAMAGE_8,
    GPARAM_BOMB_FRAMES,
    GPARAM_BOMB_INVINCIBLE_FRAMES,
    GPARAM_BOMB_DAMAGE,
    GPARAM_BOMB_WIDTH,
    GPARAM_BOMB_INITIAL_LENGTH,
    GPARAM_BOMB_SPEED,
    GPARAM_BULLET_AREA_LEFT,
    GPARAM_BULLET_AREA_RIGHT,
    GPARAM_BULLET_AREA_TOP,
    GPARAM_BULLET_AREA_BOTTOM,
    GPARAM_BULLET_RADIUS_00,
    GPARAM_BULLET_RADIUS_01,
    GPARAM_BULLET_RADIUS_02,
    GPARAM_BULLET_RADIUS_03,
    GPARAM_BULLET_RADIUS_04,
    GPARAM_BULLET_RADIUS_05,
    GPARAM_BULLET_RADIUS_06,
    GPARAM_BULLET_RADIUS_07,
    GPARAM_BULLET_RADIUS_08,
    GPARAM_BULLET_RADIUS_09,
    GPARAM_BULLET_RADIUS_10,
    GPARAM_BULLET_RADIUS_11,
    GPARAM_BULLET_RADIUS_12,
    GPARAM_BULLET_RADIUS_13,
    GPARAM_BULLET_RADIUS_14,
    GPARAM_BULLET_RADIUS_15,
    GPARAM_ENEMY_MORIBUND_HP,
    GPARAM_ENEMY_CAN_SHOOT_MIN_Y,
    GPARAM_ENEMY_SCREEN_OUT_FRAME,
    GPARAM_ENEMY_SCREEN_OUT_SCALE,
    GPARAM_ENEMY_CRYSTAL_NEAR_RANGE,
    GPARAM_ENEMY_CRYSTAL_FAR_RANGE,
    GPARAM_ENEMY_CRYSTAL_NEAR_BONUS,
    GPARAM_ENEMY_CRYSTAL_FAR_BONUS,
    GPARAM_COUNT
};

// The built-in tables, each followed by its COUNT sentinel row.
const ParamDefinition* GetParamDefinitions();
const ParamDefinition* GetGameParamDefinitions();

using ParamMap = qor::BasicParamMap<char16_t>;

// The bound values of one table, one raw 20.12 value per row.
struct ParamVector {
    const ParamDefinition* definitions = nullptr;
    std::vector<int32_t> raw;

    bool Has(int32_t row) const { return row >= 0 && static_cast<size_t>(row) < raw.size(); }
};

// A real cell scaled by 4096 and truncated; a product outside the int range
// gives INT_MIN (as the hardware conversion does) instead of undefined
// behaviour.
int32_t RawFromReal(float value);

// A file's value for a row is taken when its cell reads as a number (a
// float first, an int second) inside the row's range; otherwise the row
// keeps its default (Build) or the value it had (Overlay).
bool BuildParamVector(ParamVector* vector, int32_t rowCount, const ParamDefinition* definitions, const ParamMap* map);
bool OverlayParamVector(ParamVector* vector, const ParamMap* map);
// One line per row of the table whose cell the game does not take, naming
// the row, the cell and why ("PARAM_MAX_ENEMY_COUNT 0 lies outside 1024 to
// 65536"); empty when every cell is taken.
std::vector<std::string> DescribeRefusedParamCells(const ParamDefinition* definitions, int32_t rowCount,
                                                   const ParamMap& map);

// raw >> 12; 0 for a row the vector does not have.
int32_t ParamValue(const ParamVector& vector, int32_t row);
float ParamValueReal(const ParamVector& vector, int32_t row);
bool ParamIsSet(const ParamVector& vector, int32_t row);

}  // namespace game
