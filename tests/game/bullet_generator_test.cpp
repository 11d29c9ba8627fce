// The enemies' bullet generators: the fan's layout, the volleys' timing, the
// aim modes, the speeds of stacks and volleys, silent volleys, and the
// bounds that keep a damaged pattern from running away.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "game/bullet/bullet_manager_task.h"
#include "game/enemy/enemy_bullet_generator.h"
#include "game/enemy/enemy_task.h"
#include "game/stage_context.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/stage_enemies.h"
#include "tests/fixtures/stage_fixtures.h"

namespace {

using fixtures::EnemyStage;
using Strings = std::vector<std::string>;
namespace pattern = game::bullet_pattern;

// One enemy type without a model (its only node is itself) that runs
// `main`; spawn record 1 runs `other`. `bullets` and `patterns` are the rows
// of those sections.
std::string Source(const std::string& bullets, const std::string& patterns, const std::string& main,
                   const std::string& other = "other: Wait 10000\n End") {
    return "[bullets]\n" + bullets + "\n[patterns]\n" + patterns +
           "\n[enemies]\ne hp=100\n[spawns]\ns type=e main=main death=death\nt type=e main=other death=death\n"
           "[code]\n" +
           main + "\n" + other + "\ndeath: End\n[timeline]\nset 1000000\n  Nop\n";
}

// The Bullet command in the enemy's second update, when it may fire.
const char* const kFireOnce = "main: Wait 1\n Bullet p 0\n Wait 10000\n End";

// The bullets of the last frame (age 0) in list order, as "angle speed
// acceleration" along +y: every test bullet here that checks speeds flies
// at angle 0, where the velocity is the speed.
Strings NewBullets(EnemyStage& stage, bool withSpeeds = false) {
    Strings out;
    for (int32_t t = 0; t < game::BulletManagerTask::kTypeCount; ++t)
        for (const game::BulletNode& b : stage.Bullets().GetList(t)) {
            if (b.age != 0) continue;
            char line[96];
            if (withSpeeds)
                std::snprintf(line, sizeof line, "%d %g %g", b.angle, b.vy - b.ay, b.ay);
            else
                std::snprintf(line, sizeof line, "%d", b.angle);
            out.push_back(line);
        }
    return out;
}

int32_t NewBulletCount(EnemyStage& stage) { return static_cast<int32_t>(NewBullets(stage).size()); }

TEST(BulletPatternLayout, PositionsAndCentringLayTheFanAroundItsAngle) {
    struct Case {
        int32_t rows, columns, gap, step;
        int32_t positions, centring;
    } cases[] = {
        {1, 5, 0, 1024, 5, -2048},
        {2, 3, 1, 1000, 7, -3000},
        {1, 2, 0, 1001, 2, -500},  // trunc(-500.5): the odd half step goes to the first position
        {1, 1, 0, 4096, 1, 0},
        {0, 5, 0, 1024, 0, 0},
        {0, 5, 2, 1024, -2, 0},  // no positions: no offset
        {3, 1, -1, 100, 1, 0},   // a negative gap folds rows onto each other
        // Held within the int range, computed without overflow.
        {INT32_MAX, INT32_MAX, 0, 1, INT32_MAX, -1073741824},
        {INT32_MIN, INT32_MIN, INT32_MIN, 1, INT32_MAX, -1073741824},
        // A fan wider than the int range has no centre: INT_MIN, as the
        // truncation of any out-of-range float.
        {2, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases) {
        game::BulletPattern p;
        p.rows = c.rows;
        p.columns = c.columns;
        p.gap = c.gap;
        p.angleStep = c.step;
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns) + " gap " + std::to_string(c.gap));
        EXPECT_EQ(pattern::Positions(p), c.positions);
        EXPECT_EQ(pattern::Centring(pattern::Positions(p), c.step), c.centring);
    }
}

TEST(BulletPatternLayout, TheFansBulletsFlyAtTheirPositionsAngles) {
    struct Case {
        const char* pattern;
        Strings angles;
    } cases[] = {
        {"p bullet=b aim=1 rows=1 columns=5 step=1024 volleys=1 interval=2", {"63488", "64512", "0", "1024", "2048"}},
        // Positions 0, 1, 2 and 4, 5, 6 of 7: the gap is a position left out.
        {"p bullet=b aim=1 rows=2 columns=3 gap=1 step=1000 volleys=1 interval=2",
         {"62536", "63536", "64536", "1000", "2000", "3000"}},
        {"p bullet=b aim=1 angle=100 rows=1 columns=2 step=1001 volleys=1 interval=2", {"65136", "601"}},
        // A stack of 2.5 is three bullets a position (k = 0, 1, 2).
        {"p bullet=c aim=1 rows=1 columns=2 step=200 volleys=1 interval=2",
         {"65436", "65436", "65436", "100", "100", "100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EnemyStage stage(Source("b type=0 stack=1\nc type=0 stack=2.5", c.pattern, kFireOnce));
        stage.Spawn(0, {0.0f, 300.0f});
        stage.Frame(2);
        EXPECT_EQ(NewBullets(stage), c.angles);
    }
}

TEST(BulletPatternSpeeds, StacksAddTheirSpeedAndVolleysTheirSpeedAndAcceleration) {
    // J = 0: speeds 1, 1.25; J = 1: 1.5, 1.75. The acceleration's stack term
    // goes with J, not with k: 0.125 in volley 0 and 0.125 + 0.0625 + 0.25
    // for both bullets of volley 1.
    EnemyStage stage(
        Source("b type=0 stack=2 speed=1 speed_volley=0.5 speed_stack=0.25 accel=0.125 "
               "accel_volley=0.0625 accel_stack=0.25",
               "p bullet=b aim=1 rows=1 columns=1 volleys=2 interval=2", kFireOnce));
    stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame(2);
    EXPECT_EQ(NewBullets(stage, true), (Strings{"0 1 0.125", "0 1.25 0.125"}));
    stage.Frame(3);
    EXPECT_EQ(NewBullets(stage, true), (Strings{"0 1.5 0.4375", "0 1.75 0.4375"}));
}

TEST(BulletPatternTiming, VolleysComeTwiceTheIntervalLessOneFramesApart) {
    // Per frame from the Bullet command on: 'x' a volley fired, '.' none;
    // then how many generators the enemy keeps after that frame.
    struct Case {
        const char* name;
        int32_t volleys, interval;
        std::string volleyFrames;
        std::string generators;
    } cases[] = {
        {"three volleys, interval 2", 3, 2, "x..x..x.....", "111111110000"},
        {"two volleys, interval 3", 2, 3, "x....x......", "111111111000"},
        // The wait is never positive: volley 0 every frame, the count stays.
        {"one volley, interval 1", 1, 1, "xxxxxxxxxxxx", "111111111111"},
        {"interval 0", 3, 0, "xxxxxxxxxxxx", "111111111111"},
        {"a negative interval", 3, -7, "xxxxxxxxxxxx", "111111111111"},
        {"no volleys", 0, 2, "............", "000000000000"},
        // interval x 2 - 2 held at the int range: one volley, then waiting.
        {"the largest interval", 2, INT32_MAX, "x...........", "111111111111"},
        {"the smallest interval", 2, INT32_MIN, "xxxxxxxxxxxx", "111111111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The interval goes in as the file holds it: the assembler refuses
        // the largest ones.
        std::vector<uint8_t> bytes = fixtures::AssembleStageOrFail(Source(
            "b type=0 stack=1", "p bullet=b aim=1 rows=1 columns=1 volleys=" + std::to_string(c.volleys), kFireOnce));
        bytes =
            fixtures::PatchPatternWord(bytes, 0, offsetof(game::stage_file::BulletPatternRow, interval), c.interval);
        EnemyStage stage(bytes);
        auto e = stage.Spawn(0, {0.0f, 300.0f});
        stage.Frame();
        std::string fired, kept;
        for (size_t frame = 0; frame < c.volleyFrames.size(); ++frame) {
            stage.Frame();
            fired += NewBulletCount(stage) > 0 ? 'x' : '.';
            kept += static_cast<char>('0' + e->GetBulletGeneratorCount());
        }
        EXPECT_EQ(fired, c.volleyFrames);
        EXPECT_EQ(kept, c.generators);
    }
}

TEST(BulletPatternTiming, SilentVolleysStillAdvanceAndTheSpreadIsDrawnOnce) {
    // Each way an enemy may not fire: the generator lives exactly as long as
    // one that fires (deleted 8 frames after the first volley), and the
    // stage's generator gave one draw, at the command.
    struct Case {
        const char* name;
        float y;
        bool beside;       // an exclusive enemy beside it
        bool firstUpdate;  // the Bullet command in the enemy's first update
        int32_t bullets;
    } cases[] = {
        {"firing", 300.0f, false, false, 3},
        {"below the firing line", 200.0f, false, false, 0},
        {"beside an exclusive enemy", 300.0f, true, false, 0},
        {"from the first update", 300.0f, false, true, 2},  // its first volley is silent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string main = c.firstUpdate ? "main: Bullet p 0\n Wait 10000\n End" : kFireOnce;
        const std::string other = "other: SetExclusiveAttack true\n Wait 10000\n End";
        EnemyStage stage(Source("b type=0 stack=1", "p bullet=b aim=1 spread=10 rows=1 columns=1 volleys=3 interval=2",
                                main, other));
        auto e = stage.Spawn(0, {0.0f, c.y});
        if (c.beside) stage.Spawn(1, {100.0f, 300.0f});
        // The first volley's frame: 1 when the command runs in the first update.
        const int first = c.firstUpdate ? 1 : 2;
        stage.Frame(first + 7);
        EXPECT_EQ(e->GetBulletGeneratorCount(), 1u);
        stage.Frame();
        EXPECT_EQ(e->GetBulletGeneratorCount(), 0u);
        EXPECT_EQ(stage.Bullets().GetPeakCount(), c.bullets);
        // Seed 0's first two draws: the spread took the first.
        EXPECT_EQ(stage.Stage().GetStageContext()->random(), 2546248239u);
    }
}

TEST(BulletPatternAim, TheFirstAimAndTheTurnAfterEachVolley) {
    // The thread heads 0x8000 (down). The ship is at (0, 72) below the
    // enemy, or where a case puts it.
    struct Case {
        const char* name;
        const char* aims;  // the pattern's aim keys
        float shipX, shipY;
        Strings angles;  // of volleys 0, 1, 2
    } cases[] = {
        {"added to the heading", "aim=0 angle=100", 0, 72, {"32868", "32868", "32868"}},
        {"absolute", "aim=1 angle=100", 0, 72, {"100", "100", "100"}},
        {"at the ship straight below", "aim=2 angle=100", 0, 72, {"32868", "32868", "32868"}},
        {"at the ship to the right", "aim=2 angle=100", 100, 300, {"16484", "16484", "16484"}},
        {"at a ship on the muzzle: heading 0", "aim=2 angle=100", 0, 300, {"100", "100", "100"}},
        {"another mode keeps the heading", "aim=5 angle=100", 0, 72, {"32768", "32768", "32768"}},
        {"turned by each volley", "aim=1 angle=100 volley_aim=0 volley_angle=1000", 0, 72, {"100", "1100", "2100"}},
        {"set by each volley", "aim=1 angle=100 volley_aim=1 volley_angle=1000", 0, 72, {"100", "1000", "1000"}},
        {"aimed by each volley", "aim=1 angle=100 volley_aim=2 volley_angle=1000", 100, 300, {"100", "17384", "17384"}},
        {"other volley modes keep it", "aim=1 angle=100 volley_aim=9 volley_angle=9", 0, 72, {"100", "100", "100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyStage stage(Source("b type=0 stack=1",
                                std::string("p bullet=b rows=1 columns=1 volleys=3 interval=2 ") + c.aims, kFireOnce));
        stage.StandInShip().position = {c.shipX, c.shipY};
        stage.Spawn(0, {0.0f, 300.0f});
        Strings angles;
        for (int frame = 0; frame < 8; ++frame) {
            stage.Frame();
            for (const std::string& a : NewBullets(stage)) angles.push_back(a);
        }
        EXPECT_EQ(angles, c.angles);
    }
}

TEST(BulletPatternAim, TheSpreadIsUniformWithinPlusOrMinusItsDegrees) {
    // Seed 0's first draw is 0.5488 of the range: 0.0488 x 2 x 10 degrees.
    EnemyStage stage(
        Source("b type=0 stack=1", "p bullet=b aim=1 spread=10 rows=1 columns=1 volleys=1 interval=2", kFireOnce));
    stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame(2);
    EXPECT_EQ(NewBullets(stage), Strings{"177"});
}

TEST(BulletPatternBounds, AVolleyFiresAtMostItsBoundAndAlwaysEnds) {
    struct Case {
        int32_t rows, columns;
        float stack;
        int64_t volley;
    } cases[] = {
        {1, 1, 1.0f, 1},
        {4, 8, 2.5f, 96},
        {256, 256, 1.0f, 65536},
        {256, 256, 1.5f, 65537},  // beyond: counted as one past the bound
        {1, 1, 65536.0f, 65536},
        {1, 1, 1e30f, 65537},
        {1, 1, std::numeric_limits<float>::infinity(), 65537},
        {1, 1, std::numeric_limits<float>::quiet_NaN(), 0},
        {1, 1, -3.0f, 0},
        {INT32_MAX, INT32_MAX, 1.0f, 65537},
        {INT32_MAX, 0, 1.0f, 0},
        {-5, 10, 1.0f, 0},
    };
    for (const Case& c : cases) {
        game::BulletPattern p;
        p.rows = c.rows;
        p.columns = c.columns;
        game::BulletDefinition d;
        d.stackCount = c.stack;
        EXPECT_EQ(pattern::VolleyBullets(p, d), c.volley) << c.rows << " x " << c.columns << " x " << c.stack;
    }

    // A foreign pattern past every bound: its volley fills the pool (1024)
    // and the frame ends. The assembler would refuse it, so the row is patched.
    const std::string source =
        Source("b type=0 stack=1", "p bullet=b aim=1 rows=1 columns=1 step=1 volleys=2 interval=2", kFireOnce);
    std::vector<uint8_t> bytes = fixtures::AssembleStageOrFail(source);
    bytes = fixtures::PatchPatternWord(bytes, 0, offsetof(game::stage_file::BulletPatternRow, rows), INT32_MAX);
    bytes = fixtures::PatchPatternWord(bytes, 0, offsetof(game::stage_file::BulletPatternRow, columns), INT32_MAX);
    bytes = fixtures::PatchPatternWord(bytes, 0, offsetof(game::stage_file::BulletPatternRow, gap), INT32_MAX);
    bytes =
        fixtures::PatchDefinitionFloat(bytes, 0, offsetof(game::stage_file::BulletDefinitionRow, stackCount), 1e30f);
    EnemyStage stage(bytes);
    stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame(2);
    EXPECT_EQ(stage.Bullets().GetActiveCount(), 1024);
}

TEST(BulletPatternBounds, TheWaitIsHeldWithinTheIntRange) {
    struct Case {
        int32_t interval, wait;
    } cases[] = {
        {2, 2},
        {1, 0},
        {0, -2},
        {-3, -8},
        {1 << 30, 2147483646},
        {(1 << 30) + 1, INT32_MAX},
        {INT32_MAX, INT32_MAX},
        {-(1 << 30) + 1, INT32_MIN},  // exactly the lowest
        {-(1 << 30), INT32_MIN},
        {INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(pattern::VolleyWait(c.interval), c.wait) << c.interval;
}

TEST(BulletPatternBounds, PatternsTheStageFileDoesNotHoldStartNothing) {
    // Pattern 1 (a row past the table) and pattern 0 naming definition 5.
    const std::string source = Source("b type=0 stack=1", "p bullet=b aim=1 rows=1 columns=1 volleys=1 interval=2",
                                      "main: Wait 1\n Bullet p 0\n Bullet p 0\n Wait 10000\n End");
    std::vector<uint8_t> bytes = fixtures::AssembleStageOrFail(source);
    game::StageData data;
    ASSERT_TRUE(data.Load(fixtures::MakeBinData(bytes)));
    // Wait(0..1) Bullet(2..4) Bullet(5..7): the second one's pattern operand.
    ASSERT_EQ(data.GetCodeWord(5), 2) << "the layout of the code changed";
    bytes = fixtures::PatchCodeWord(bytes, 6, 1);
    bytes = fixtures::PatchPatternWord(bytes, 0, offsetof(game::stage_file::BulletPatternRow, definition), 5);
    EnemyStage stage(bytes);
    auto e = stage.Spawn(0, {0.0f, 300.0f});
    stage.Frame(2);
    EXPECT_EQ(e->GetBulletGeneratorCount(), 0u);
    EXPECT_EQ(stage.Bullets().GetPeakCount(), 0);
}

}  // namespace
