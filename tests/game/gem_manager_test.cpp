// The gem manager: the pool and its lists, Spawn's refusals and its serial
// age, a frame's fall and homing, the release at the area's edge, and the
// crystals a destroyed enemy scatters with the generator's draws they cost.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/enemy/enemy_task.h"
#include "game/gem/gem_manager_task.h"
#include "game/stage_context.h"
#include "game/stage_format.h"
#include "tests/fixtures/stage_enemies.h"
#include "tests/fixtures/stage_fixtures.h"

namespace {

using fixtures::EnemyStage;
using game::Gem;
using game::GemManagerTask;
using game::Vector2;

// Enemy type 0 has one shape of radius 20 and 3 crystals; type 1 no shape.
const char* const kStage =
    "[enemies]\nbig hp=10 crystals=3 model=\"enemy.sab\" shape=1,1,20\nbare hp=10 crystals=2\n"
    "[spawns]\ns type=big main=idle death=idle\nt type=bare main=idle death=idle\n"
    "[code]\nidle: Wait 100000\n End\n[timeline]\nset 1000000\n  Nop\n";

// A gem manager of its own pool size on a stage at the parameters' defaults
// (area x -272..272, y -32..672; speed 4, growth 4915/4096), stepped by hand.
class Field {
public:
    // Each default Field assembles kStage again and owns its own stage, gems and generator, so
    // nothing one case does reaches the next.
    explicit Field(int32_t poolSize = 8) : Field(fixtures::AssembleStageOrFail(kStage), poolSize) {}
    Field(const std::vector<uint8_t>& stageFile, int32_t poolSize)
        : stage_(stageFile), gems_(&stage_.App(), &stage_.Stage(), poolSize) {
        stage_.StandInShip();
    }
    GemManagerTask& Gems() { return gems_; }
    EnemyStage& Stage() { return stage_; }
    fixtures::ShipStandIn& Ship() { return stage_.StandInShip(); }
    // Spawn itself only says whether it placed the gem, so the gem is fetched as the last of its
    // type's list; this relies on new gems being appended at the back. The early return matters as
    // well: a refused type such as -1 or 11 has no list to look in.
    Gem* Spawn(int32_t type, float x, float y) {
        if (!gems_.Spawn(type, {x, y})) return nullptr;
        return &gems_.GetList(type).Back();
    }
    // Everything Spawn may change, to see that a refusal changes none of it.
    std::vector<size_t> Counts() const {
        // The active count, the serial and the free list's size come first, then one size per
        // type, so a single comparison of two vectors covers them all.
        std::vector<size_t> c{static_cast<size_t>(gems_.GetActiveCount()), static_cast<size_t>(gems_.GetSpawnSerial()),
                              gems_.GetFreeList().Size()};
        for (int32_t t = 0; t < GemManagerTask::kTypeCount; ++t) c.push_back(gems_.GetList(t).Size());
        return c;
    }

private:
    // The stage must be declared before the gems: members are constructed in this order and
    // destroyed in reverse, and gems_ is given pointers into stage_.
    EnemyStage stage_;
    GemManagerTask gems_;
};

TEST(GemPool, TheSizeIsClampedAndEveryGemStartsFree) {
    struct Case {
        // Sizes below 0 become 0 and sizes above 65536 become 65536; the neighbours 65536 and
        // 65537 pin the upper limit.
        int32_t asked, size;
    } cases[] = {{-5, 0},      {INT32_MIN, 0}, {0, 0},         {1, 1},
                 {1024, 1024}, {65536, 65536}, {65537, 65536}, {INT32_MAX, 65536}};
    for (const Case& c : cases) {
        Field field(c.asked);
        EXPECT_EQ(field.Gems().GetPoolSize(), c.size) << c.asked;
        EXPECT_EQ(field.Gems().GetFreeList().Size(), static_cast<size_t>(c.size));
        EXPECT_EQ(field.Gems().GetActiveCount(), 0);
    }
    // With a pool of one, the front of the free list is the only gem, and its fields can be read
    // before any Spawn has written them.
    Field field(1);
    const Gem& g = *field.Gems().GetFreeList().begin();
    EXPECT_EQ(g.age, 0);
    EXPECT_EQ(g.type, 0);
    EXPECT_EQ(g.speed, 0.0f);
    EXPECT_EQ(g.attracted, 0);
}

TEST(GemPool, TheParametersAreReadOnceAtTheirDefaults) {
    Field field;
    const game::FloatRect& a = field.Gems().GetArea();
    EXPECT_EQ(a.minX, -272.0f);
    EXPECT_EQ(a.maxX, 272.0f);
    EXPECT_EQ(a.minY, -32.0f);
    EXPECT_EQ(a.maxY, 672.0f);
    EXPECT_EQ(field.Gems().GetInitialSpeed(), 4.0f);
    // 4915 / 4096 is 1.199951171875, which a float holds exactly, so an exact comparison can tell
    // it from 1.2f.
    EXPECT_EQ(field.Gems().GetSpeedGrowth(), 4915.0f / 4096.0f) << "the table's real, not 1.2";
    // Indexed by type: 16 for types 0, 1, 3 and 4, 23 for type 10 and 24 for the rest.
    const float radii[] = {16, 16, 24, 16, 16, 24, 24, 24, 24, 24, 23};
    for (int32_t t = 0; t < GemManagerTask::kTypeCount; ++t) EXPECT_EQ(field.Gems().GetRadius(t), radii[t]) << t;
}

// The area holds its minimum edges and not its maximum ones, so x = -272 is placed and x = 272 is
// refused. NaN compares false with everything, so a test written as "below the minimum or past the
// maximum" would let it in; the case demands a refusal.
TEST(GemSpawn, RefusesABadTypeAPlaceOutsideTheAreaAndAFullPool) {
    struct Case {
        const char* what;
        int32_t type;
        float x, y;
        bool placed;
    } cases[] = {
        {"type 0 in the middle", 0, 0, 300, true},
        {"type 10", 10, 0, 300, true},
        {"type 11 (a gold tier above 8)", 11, 0, 300, false},
        {"negative type", -1, 0, 300, false},
        {"INT_MIN type", INT32_MIN, 0, 300, false},
        {"the left edge is in", 1, -272, 300, true},
        {"the right edge is out", 1, 272, 300, false},
        {"the lower edge is in", 1, 0, -32, true},
        {"the upper edge is out", 1, 0, 672, false},
        {"below", 1, 0, -32.5f, false},
        {"NaN", 1, NAN, 300, false},
    };
    for (const Case& c : cases) {
        // A new field per case keeps the numbers fixed: one gem placed out of eight leaves seven
        // free.
        Field field;
        const auto before = field.Counts();
        Gem* g = field.Spawn(c.type, c.x, c.y);
        EXPECT_EQ(g != nullptr, c.placed) << c.what;
        if (!g) {
            // The counts include the serial, so a refused gem must not shift the starting age of
            // the next one either.
            EXPECT_EQ(field.Counts(), before) << c.what << ": a refusal changes nothing";
        } else {
            EXPECT_EQ(g->type, c.type);
            EXPECT_EQ(g->speed, 4.0f);
            EXPECT_EQ(field.Gems().GetActiveCount(), 1);
            EXPECT_EQ(field.Gems().GetFreeList().Size(), 7u);
        }
    }
    // Types 0 and 3 fill a pool of two between them: the pool is shared by the types, not divided
    // among them.
    Field full(2);
    EXPECT_TRUE(full.Spawn(0, 0, 300));
    EXPECT_TRUE(full.Spawn(3, 0, 300));
    const auto before = full.Counts();
    EXPECT_FALSE(full.Spawn(0, 0, 300)) << "exhausted";
    EXPECT_EQ(full.Counts(), before);
}

TEST(GemSpawn, TheNthGemStartsAtAge5nSoNeighboursShowOtherFrames) {
    Field field;
    struct Case {
        // The frame is age / 4 modulo 4: age 15 gives 3, and age 20 gives 5, which wraps to 1.
        int32_t age, frame;
    } cases[] = {{0, 0}, {5, 1}, {10, 2}, {15, 3}, {20, 1}};
    // The pointers are read only after all the spawns, so a gem has to keep its address while
    // others are taken from the pool.
    std::vector<Gem*> gems;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A refusal between does not count.
        EXPECT_FALSE(field.Spawn(0, 0, 1000));
        // Types 0 and 1 alternate to show that one serial runs across types. Both strips start at
        // x 0 with frames 32 wide, so the same formula gives the expected x for either.
        gems.push_back(field.Spawn(static_cast<int32_t>(i % 2), 0, 300));
        ASSERT_TRUE(gems.back());
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(gems[i]->age, cases[i].age) << i;
        const GemManagerTask::Frame f = GemManagerTask::FrameOf(*gems[i]);
        EXPECT_EQ(f.x, 32.0f * static_cast<float>(cases[i].frame)) << i;
    }
}

TEST(GemSprite, EachTypeShowsItsStripOfFourFramesEachHeldFourUpdates) {
    // clang-format off
    struct Case {
        // A frame's x is the strip's left edge plus the frame's index times its width. Type 4 at
        // age 12 shows frame 3 of a strip from x 256 with frames 48 wide: 256 + 3 * 48 = 400. For
        // age -1 the index must come out as 3; a plain -1 / 4 truncates to 0 and would show the
        // first frame.
        int32_t type, age;
        GemManagerTask::Frame frame;
    } cases[] = {
        {0, 0, {0, 0, 32, 32}},     {0, 3, {0, 0, 32, 32}},      {0, 4, {32, 0, 32, 32}},
        {0, 15, {96, 0, 32, 32}},   {0, 16, {0, 0, 32, 32}},     {1, 8, {64, 32, 32, 32}},
        {2, 4, {48, 64, 48, 48}},   {3, 12, {352, 0, 32, 32}},   {4, 12, {400, 32, 48, 32}},
        {5, 0, {192, 96, 48, 48}},  {6, 4, {48, 160, 48, 48}},   {7, 8, {96, 208, 48, 48}},
        {8, 12, {192, 256, 64, 48}}, {9, 4, {64, 304, 64, 48}},  {10, 12, {192, 352, 64, 64}},
        // A wrapped age still picks one of the four.
        {0, INT32_MIN, {0, 0, 32, 32}}, {0, -1, {96, 0, 32, 32}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Gem g;
        g.type = c.type;
        g.age = c.age;
        const GemManagerTask::Frame f = GemManagerTask::FrameOf(g);
        EXPECT_EQ(f.x, c.frame.x) << c.type << " at " << c.age;
        EXPECT_EQ(f.y, c.frame.y) << c.type;
        EXPECT_EQ(f.width, c.frame.width) << c.type;
        EXPECT_EQ(f.height, c.frame.height) << c.type;
    }
}

TEST(GemStep, AFreeGemFallsAtItsSpeedAndAHomingOneGrowsIt) {
    const float growth = 4915.0f / 4096.0f;
    struct Case {
        const char* what;
        // A homing gem moves by its present speed and grows it afterwards, so the first step is 4
        // long and not 4 * growth. From (0, 300) the ship at (3, 302) is about 3.6 away, less than
        // the step, and the gem lands on it instead of overshooting. With the gem already on the
        // ship the distance is 0, and the position must stay a number.
        float x, y, speed;
        bool attracted, alive;
        Vector2 player;
        float nx, ny, nspeed;
        bool attractedAfter;
    } cases[] = {
        {"falls", 10, 300, 4, false, true, {0, 72}, 10, 296, 4, false},
        {"falls at a grown speed", 10, 300, 9.5f, false, true, {0, 72}, 10, 290.5f, 9.5f, false},
        // 3-4-5: (0, 300) to (30, 340) is 50 away, one step is 0.6, 0.8 times 4.
        {"homes along the line", 0, 300, 4, true, true, {30, 340}, 0.6f * 4, 300 + 0.8f * 4, 4 * growth, true},
        {"lands on the ship within a step", 0, 300, 4, true, true, {3, 302}, 3, 302, 4 * growth, true},
        {"exactly a step away homes on", 0, 300, 5, true, true, {3, 304}, 3, 304, 5 * growth, true},
        {"on the ship with no speed", 3, 302, 0, true, true, {3, 302}, 3, 302, 0, true},
        {"a dying ship lets go: it falls at its speed", 0, 300, 7, true, false, {30, 340}, 0, 293, 7, false},
    };
    for (const Case& c : cases) {
        Field field;
        Gem* g = field.Spawn(0, c.x, c.y);
        ASSERT_TRUE(g) << c.what;
        // Speed and attraction are written straight into the pooled gem, so a case can begin in
        // mid-flight without the steps that would lead there.
        g->speed = c.speed;
        g->attracted = c.attracted ? 1 : 0;
        const int32_t age = g->age;
        field.Gems().Step(c.player, c.alive);
        EXPECT_EQ(g->age, age + 1) << c.what;
        // The position goes through a distance and a direction, so it may differ in the last bits;
        // the speed is a single product and is compared exactly.
        EXPECT_FLOAT_EQ(g->x, c.nx) << c.what;
        EXPECT_FLOAT_EQ(g->y, c.ny) << c.what;
        EXPECT_EQ(g->speed, c.nspeed) << c.what;
        EXPECT_EQ(g->attracted != 0, c.attractedAfter) << c.what;
    }
}

TEST(GemStep, TheGrowthIsTheTablesRealCompounded) {
    Field field;
    // Ten homing steps from speed 4 cover about 104 units, so the gem neither reaches the ship 600
    // above nor leaves the area while its speed is compared.
    Gem* g = field.Spawn(0, 0, 0);
    ASSERT_TRUE(g);
    g->attracted = 1;
    float speed = 4.0f;
    for (int i = 0; i < 10; ++i) {
        field.Gems().Step({0.0f, 600.0f}, true);
        // The product is rounded to a float at each step, as the gem's speed is; raising the
        // growth to a power in one go could round differently and fail the exact comparison.
        speed = speed * 1.199951171875f;
        ASSERT_EQ(g->speed, speed) << "step " << i;
    }
    // After ten steps the two growths are about 0.01 apart, enough to show which one was used.
    EXPECT_NE(g->speed, 4.0f * std::pow(1.2f, 10.0f));
}

TEST(GemStep, LeavingTheAreaFreesTheGemAndTheLastFreedIsSpawnedFirst) {
    // Four gems fill the pool, so the free list is empty and afterwards holds just what the step
    // frees.
    Field field(4);
    Gem* a = field.Spawn(0, 0, 300);
    Gem* low = field.Spawn(0, 0, -30);  // 4 a frame: out after one step
    Gem* c = field.Spawn(5, 0, 300);
    Gem* d = field.Spawn(5, 271, 300);
    ASSERT_TRUE(a && low && c && d);
    d->attracted = 1;  // drawn out of the area's right edge towards the ship
    // The low gem falls from -30 to -34, below -32, and d moves from 271 to 275, past 272. The
    // other two are not attracted and merely fall to 296.
    field.Gems().Step({600.0f, 300.0f}, true);
    EXPECT_EQ(field.Gems().GetActiveCount(), 2);
    EXPECT_EQ(field.Gems().GetFreeList().Size(), 2u);
    EXPECT_EQ(field.Gems().GetList(0).Size(), 1u);
    EXPECT_EQ(field.Gems().GetList(5).Size(), 1u);
    EXPECT_EQ(&*field.Gems().GetFreeList().begin(), d) << "freed last, first again";
    // The freed gems come back as type 1 though they were types 0 and 5: a gem belongs to a list
    // only while it is in use.
    EXPECT_EQ(field.Spawn(1, 0, 300), d);
    EXPECT_EQ(field.Spawn(1, 0, 300), low);
    EXPECT_EQ(field.Spawn(1, 0, 300), nullptr);

    // Collected: off its list, to the front of the free list; twice is once.
    field.Gems().Release(*c);
    // The second call must notice that the gem is already free; otherwise the active count would
    // fall to 2 and the gem would be listed twice.
    field.Gems().Release(*c);
    EXPECT_EQ(field.Gems().GetActiveCount(), 3);
    EXPECT_EQ(field.Gems().GetFreeList().Size(), 1u);
}

// What DropForEnemy leaves: the gems it placed and the generator's draws.
struct Drop {
    // Stays -1 when no crystal was placed.
    int32_t type;
    size_t placed;
    int draws;
};

// Spawn 0 is the "s" row of kStage, the big enemy with a shape, and 1 is the "t" row without one.
// The field should hold no crystals beforehand, since the whole list is counted as placed.
Drop DropFrom(Field& field, int32_t spawn, Vector2 enemyAt, Vector2 player) {
    field.Ship().position = player;
    auto e = field.Stage().Spawn(spawn, enemyAt);
    EXPECT_TRUE(e);
    if (!e) return {};
    // A reference to the stage's generator, so it shows the draws made by the drop, while the copy
    // below keeps the state from before them.
    std::mt19937& random = field.Stage().Stage().GetStageContext()->random;
    const std::mt19937 before = random;
    field.Gems().DropForEnemy(*e);
    Drop d{-1, 0, 0};
    // Stopping at the first gold type leaves out the gold gems a test uses to fill the pool.
    for (int32_t t = 0; t < game::GemManagerTask::kFirstGoldType; ++t)
        if (field.Gems().GetList(t).Size() > 0) {
            d.type = t;
            d.placed = field.Gems().GetList(t).Size();
        }
    // Generators compare equal when their states match, so stepping the old copy until it equals
    // the live one counts the draws. The limit ends the loop if the states never meet.
    std::mt19937 counter = before;
    while (counter != random && d.draws < 100000) {
        counter();
        ++d.draws;
    }
    return d;
}

TEST(GemDrop, TheSizeFollowsTheShipsDistanceFromTheEnemysEdge) {
    // near 80, far 150, radius 20: large below 100, medium below 170.
    struct Case {
        // The enemy is at y 300 and shares the ship's x, so the distance is the difference in y.
        // At 100 away, less the radius 20, exactly 80 is left, which is not below near, and the
        // crystal is medium; at 99.5 it is large.
        float playerY;
        int32_t type;
    } cases[] = {{300 - 99.5f, 2}, {300 - 100, 1}, {300 - 169.5f, 1}, {300 - 170, 0}, {0, 0}};
    for (const Case& c : cases) {
        Field field;
        const Drop d = DropFrom(field, 0, {0.0f, 300.0f}, {0.0f, c.playerY});
        EXPECT_EQ(d.type, c.type) << c.playerY;
        EXPECT_EQ(d.placed, 3u);
        EXPECT_EQ(d.draws, 6) << "two a crystal";
    }
    // No hit shape: radius 1 for the size and the scatter.
    Field field;
    const Drop d = DropFrom(field, 1, {0.0f, 300.0f}, {0.0f, 300.0f - 81.0f});
    EXPECT_EQ(d.type, 1) << "81 - 1 is not below 80";
    EXPECT_EQ(d.placed, 2u);
    for (const Gem& g : field.Gems().GetList(1)) {
        EXPECT_LE(std::fabs(g.x), 1.0f);
        EXPECT_LE(std::fabs(g.y - 300.0f), 1.0f);
    }
}

TEST(GemDrop, TheScatterIsTheNextTwoDrawsPerCrystal) {
    Field field;
    // Copied before the drop, so its next outputs are the ones the drop will consume.
    std::mt19937 copy = field.Stage().Stage().GetStageContext()->random;
    // The ship is about 231 away, or 211 from the enemy's edge, beyond far: the crystals are small
    // and land in list 0.
    DropFrom(field, 0, {40.0f, 300.0f}, {0.0f, 72.0f});
    std::vector<Vector2> expected;
    for (int i = 0; i < 3; ++i) {
        // A draw divided by 2^32 gives a fraction from 0 to 1. Separate statements fix the order,
        // x before y; swapping them would exchange the coordinates.
        const float u1 = static_cast<float>(static_cast<uint32_t>(copy())) * (1.0f / 4294967296.0f);
        const float u2 = static_cast<float>(static_cast<uint32_t>(copy())) * (1.0f / 4294967296.0f);
        // Each axis spreads on its own over the radius either side of the enemy, a square and not
        // a circle: u1 = 0.25 gives -20 + 10, so x = 30. The grouping matters, as the floats are
        // compared exactly.
        expected.push_back({40.0f + (-20.0f + 40.0f * u1), 300.0f + (-20.0f + 40.0f * u2)});
    }
    size_t i = 0;
    for (const Gem& g : field.Gems().GetList(0)) {
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(g.x, expected[i].x) << i;
        EXPECT_EQ(g.y, expected[i].y) << i;
        ++i;
    }
    EXPECT_EQ(i, 3u);
}

TEST(GemDrop, AFullPoolStillCostsTwoDrawsPerCrystalAndACountStopsAtThePoolSize) {
    // clang-format off
    struct Case {
        const char* what;
        // The count is first limited to the pool's size, then each crystal costs its two draws
        // whether or not a gem is free. With 7 of 8 taken, 3 crystals place one gem and still draw
        // 6 times, so the generator's later values do not depend on how full the pool is.
        // INT32_MAX on a pool of 5 stops at 5 crystals and 10 draws.
        int32_t pool, taken, crystals;
        size_t placed;
        int draws;
    } cases[] = {
        {"room for all", 8, 0, 3, 3, 6},
        {"room for one", 8, 7, 3, 1, 6},
        {"a full pool", 8, 8, 3, 0, 6},
        {"more than the pool holds", 2, 0, 3, 2, 4},
        {"no pool", 0, 0, 3, 0, 0},
        {"none asked", 8, 0, 0, 0, 0},
        {"a negative count", 8, 0, -4, 0, 0},
        {"a damaged count", 5, 0, INT32_MAX, 5, 10},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto bytes = fixtures::AssembleStageOrFail(kStage);
        // Row 0 is the big enemy that DropFrom spawns; its count is patched in the assembled bytes
        // before the field loads them.
        bytes = fixtures::PatchEnemyTypeWord(bytes, 0, offsetof(game::stage_file::EnemyTypeRow, crystals), c.crystals);
        Field field(bytes, c.pool);
        // The pool's other gems are gold, so the crystals count alone.
        for (int32_t i = 0; i < c.taken; ++i) ASSERT_TRUE(field.Spawn(3, 0, 600));
        const Drop d = DropFrom(field, 0, {0.0f, 300.0f}, {0.0f, 72.0f});
        EXPECT_EQ(d.placed, c.placed) << c.what;
        EXPECT_EQ(d.draws, c.draws) << c.what;
    }
}

TEST(GemSlowdown, TheStagesGemsCountTowardsTheForcedSlowdownAboveTheDropPoint) {
    // The drop point's default is 200; a frame of the stage moves the gems
    // first and the slowdown manager counts them after.
    struct Case {
        // 200 and 201 sit on either side of the limit: the slowdown needs more gems than the drop
        // point, not as many.
        int gems;
        bool raised;
    } cases[] = {{0, false}, {200, false}, {201, true}, {1024, true}};
    for (const Case& c : cases) {
        // These gems go into the stage's own manager, and a whole frame runs instead of a lone
        // Step. At y 600 and x from -200 to 199 they stay inside the area through that frame, so
        // none is lost before the count.
        EnemyStage stage(kStage);
        for (int i = 0; i < c.gems; ++i)
            ASSERT_TRUE(stage.Gems().Spawn(i % 11, {static_cast<float>(i % 400) - 200.0f, 600.0f}));
        EXPECT_EQ(stage.Stage().GetActiveBulletAndGemCount(), c.gems);
        stage.Frame();
        EXPECT_EQ(stage.Stage().GetStageContext()->forcedSlowdown, c.raised) << c.gems;
    }
}

}  // namespace
