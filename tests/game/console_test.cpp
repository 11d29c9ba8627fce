// The in-game display: digits, lives and bombs from the player's values, the
// gauge's opening and closing and its phase markers, and models that lack
// the cells or nodes the display writes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/models/sa_model.h"
#include "game/console/console_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/game_context.h"
#include "game/player_context.h"
#include "tests/game/stage_rig.h"

namespace {

using game::ConsoleTask;
using stage_rig::StageRig;

// Atlas 1: cell 0 a blank, cells 1..10 the digits 0..9, cells 11..17 the
// life strips for 0..6 lives; cell k has u0 = k / 100, so a node's corners
// tell which cell it shows.
std::string Cells(int digits = 10) {
    // Digits and life strips all end at u = 0.9, so only their left edges differ. The bar test
    // relies on c0 spanning 0.01 to 0.9.
    std::string text = "atlas a texture=a.png\ncell blank 0 0 0.001 1\n";
    for (int d = 0; d < digits; ++d)
        text += "cell c" + std::to_string(d) + " " + std::to_string((1 + d) / 100.0) + " 0 0.9 1\n";
    // The strips come only with the full set of digits. After five digits l0 would land on cell 6
    // instead of 11, so a shortened atlas ends with its last digit: Cells(5) holds cells 0 to 5.
    for (int k = 0; k < 7 && digits == 10; ++k)
        text += "cell l" + std::to_string(k) + " " + std::to_string((11 + k) / 100.0) + " 0 0.9 1\n";
    return text;
}

// Node numbers follow the order of the text: root is 0, the label 1, and the digits begin at 2
// with the units first. Digit nodes start on c0, so one that is left unwritten reads as 0.
std::string DigitModel(int nodes, int digits = 10) {
    std::string text = "node root\nnode label parent=root atlas=a cell=blank width=8 height=8\n";
    for (int i = 0; i < nodes; ++i)
        text += "node d" + std::to_string(i) + " parent=root atlas=a cell=c0 width=12 height=18\n";
    return text + Cells(digits);
}

// The order fixes the indices the tests use: frame 1, bar 2, trough 3 and markers from 4. The
// bar's pivot is its left end, so a narrower bar still begins at x = -100, where the markers also
// wait until they are moved.
std::string GaugeModel(int markers) {
    std::string text =
        "node root\nnode frame parent=root atlas=a cell=blank width=208 height=14\n"
        "node bar parent=root atlas=a cell=c0 width=200 height=8 x=-100 pivotx=0\n"
        "node trough parent=root atlas=a cell=blank width=200 height=8\n";
    for (int i = 0; i < markers; ++i)
        text += "node m" + std::to_string(i) + " parent=root atlas=a cell=blank width=4 height=16 x=-100\n";
    return text + Cells();
}

// Rounds to the nearest number, because 0.07 held as a float and multiplied by 100 may fall just
// short of 7, and a plain cast would then give 6.
int CellOf(const qor::sa::SANodeState* s) { return static_cast<int>(std::lround(s->corners[0].u * 100.0f)); }

// The digits a model shows from node 2 up, most significant first; "?" for
// a node showing no digit cell.
std::string Shown(const qor::sa::SAModel& model, int digits) {
    // Missing and hidden nodes add nothing to the string, so suppressed leading zeros make it
    // shorter, and a model with fewer nodes than digits can be read too. Cell 8 gives '7' and the
    // blank cell 0 gives '?'.
    std::string out;
    for (int i = digits - 1; i >= 0; --i) {
        const qor::sa::SANodeState* s = model.GetInstance()->GetNodeState(ConsoleTask::kFirstDigitNode + i);
        if (!s || !s->visible) continue;
        const int cell = CellOf(s);
        out += cell >= 1 && cell <= 10 ? static_cast<char>('0' + cell - 1) : '?';
    }
    return out;
}

// An enemy of 4000 hit points that names itself for the gauge, with phases
// at 3000 and 1000 hit points (record s), and one that does not (record t).
const char* const kBossSource = R"([enemies]
boss hp=4000
[spawns]
s type=boss main=boss_main death=gone
t type=boss main=idle death=gone
[code]
boss_main:
  ShowHitPointGauge
  SetHitPointJump phase1 3000
  SetHitPointJump phase2 1000
idle:
  Wait 100000
phase1:
  Wait 100000
phase2:
  Wait 100000
gone:
  End
[timeline]
set 0
  Nop
)";

class Console : public ::testing::Test {
protected:
    // Supplies a complete set of models. Sources and models go to the rig before Start, and the
    // derived fixtures keep that order while supplying fewer of them.
    void SetUp() override {
        rig_.AddStageSource(kBossSource);
        rig_.AddModelText("sys_frame.sab", DigitModel(0));
        rig_.AddModelText("sys_crystal.sab", DigitModel(5));
        rig_.AddModelText("sys_life.sab",
                          "node root\nnode ships parent=root atlas=a cell=l0 width=112 height=16\n" + Cells());
        rig_.AddModelText("sys_score.sab", DigitModel(14));
        rig_.AddModelText("sys_high_score.sab", DigitModel(14));
        rig_.AddModelText("sys_bomb_icon.sab", DigitModel(0));
        rig_.AddModelText("sys_hit_point_gauge.sab", GaugeModel(10));
        Start();
    }
    // Finds the console by its type among the stage's children. Both pointers are borrowed, so
    // they are good only while the rig keeps its stage.
    void Start() {
        rig_.Start();
        for (const auto& child : rig_.Stage()->GetChildren())
            if (auto* c = dynamic_cast<ConsoleTask*>(child.get())) console_ = c;
        ASSERT_NE(console_, nullptr);
        player_ = rig_.Stage()->GetGameContext()->GetPlayerContext();
        ASSERT_NE(player_, nullptr);
        rig_.Stage()->GetGameContext()->topScore = 0;  // the rankings' own would show as the high score
    }
    // For models the fixture has supplied, since the result is dereferenced. Tests of absent
    // models ask GetModel directly.
    qor::sa::SAModel& Model(int32_t which) {
        auto m = console_->GetModel(which);
        EXPECT_TRUE(m) << which;
        return *m;
    }
    qor::sa::SANodeState* GaugeNode(int32_t node) {
        return Model(ConsoleTask::kGauge).GetInstance()->GetNodeState(node);
    }
    // The caller shares ownership of the enemy, so a test that wants it gone has to drop its own
    // reference as well.
    std::shared_ptr<game::EnemyTask> Spawn(int32_t record, int32_t hitPoints = 4000) {
        game::StageTask* s = rig_.Stage();
        const int32_t index =
            s->GetEnemyManagerTask()->CreateEnemy(s->GetStageData()->GetSpawnRecord(record), {0, 300}, 0);
        auto enemy = s->GetEnemyManagerTask()->GetEnemy(index);
        if (enemy && hitPoints != 4000) enemy->Damage(4000 - hitPoints);
        return enemy;
    }

    StageRig rig_{true};
    ConsoleTask* console_ = nullptr;
    game::PlayerContext* player_ = nullptr;
};

// Fourteen digits are the most these models can show. A larger score is held at all nines and not
// cut to its low digits, which for 100,000,000,000,000 would be nothing but zeros.
TEST_F(Console, ScoresShowTheirDigitsWithoutLeadingZeros) {
    struct Case {
        uint64_t value;
        const char* shown;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {1234, "1234"},
        {1000000, "1000000"},
        {99'999'999'999'999ull, "99999999999999"},
        {100'000'000'000'000ull, "99999999999999"},
        {~0ull, "99999999999999"},
    };
    for (const Case& c : cases) {
        player_->score = c.value;
        player_->highScore = c.value;
        // The display takes up the player's values during a step, so they are set first. The
        // fixture left topScore at 0, which lets the player's own high score through.
        rig_.Step(1);
        EXPECT_EQ(Shown(Model(ConsoleTask::kScore), 14), c.shown) << c.value;
        EXPECT_EQ(Shown(Model(ConsoleTask::kHighScore), 14), c.shown) << c.value;
    }
}

TEST_F(Console, TheHighScoreIsTheLargerOfTheRankingsAndThePlayers) {
    struct Case {
        // Each source is the larger one once. The last row shows that the limit of fourteen nines
        // also applies to the value that wins.
        uint64_t top, player;
        const char* shown;
    } cases[] = {{5000, 1234, "5000"}, {1234, 5000, "5000"}, {0, 0, "0"}, {~0ull, 3, "99999999999999"}};
    for (const Case& c : cases) {
        rig_.Stage()->GetGameContext()->topScore = c.top;
        player_->highScore = c.player;
        rig_.Step(1);
        EXPECT_EQ(Shown(Model(ConsoleTask::kHighScore), 14), c.shown) << c.top << " " << c.player;
    }
}

// Each value is brought into the range its display has: gems into 0 to 99999, lives and icons into
// 0 to 6. Seven lives therefore show cell 11 + 6 = 17, the same as six, and -1 shows cell 11.
TEST_F(Console, TheGemCounterLivesAndBombs) {
    // clang-format off
    struct Case {
        int32_t gems;
        const char* gemsShown;
        int32_t lives;
        int lifeCell;  // 11 is the strip for no lives
        int32_t bombs;
        int32_t icons;
    } cases[] = {
        {0, "0", 0, 11, 0, 0},          {100000, "99999", 5, 16, 3, 3},  {99999, "99999", 7, 17, 0x7fff, 6},
        {12, "12", 6, 17, 6, 6},        {-5, "0", -1, 11, -2, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        player_->gemCounter = c.gems;
        player_->lives = c.lives;
        player_->bombs = c.bombs;
        rig_.Step(1);
        EXPECT_EQ(Shown(Model(ConsoleTask::kCrystal), 5), c.gemsShown) << c.gems;
        EXPECT_EQ(CellOf(Model(ConsoleTask::kLife).GetInstance()->GetNodeState(1)), c.lifeCell) << c.lives;
        EXPECT_EQ(console_->GetBombIconsShown(), c.icons) << c.bombs;
    }
}

TEST(ConsoleGauge, OpensAfterTheDelayAndClosesBackThroughIt) {
    // Each row: frames stepped with or without a gauge enemy, then the
    // counters (delay, opening).
    struct Row {
        const char* what;
        bool named;
        int frames;
        int32_t delay, opening;
    } rows[] = {
        {"closed", false, 3, 0, 0},
        {"waiting", true, 15, 15, 0},
        {"the 16th frame opens it", true, 1, 16, 1},
        {"half open", true, 7, 16, 8},
        {"lost at opening 8", false, 1, 16, 7},
        {"closed after 8 frames", false, 7, 16, 0},
        {"the delay runs back", false, 10, 6, 0},
        {"named again during the delay", true, 10, 16, 1},
        {"fully open", true, 40, 16, 16},
        {"lost", false, 16, 16, 0},
        {"back to closed", false, 16, 0, 0},
        {"and stays", false, 5, 0, 0},
    };
    // The counters live outside the loop, so each row goes on from where the one before it
    // stopped, and the rows depend on their order.
    int32_t delay = 0, opening = 0;
    for (const Row& r : rows) {
        // In the 16th named frame the delay reaches 16 and the opening goes to 1 at once. When the
        // name is lost at opening 8, eight frames bring the opening to 0 while the delay holds at
        // 16; only after that does the delay count down.
        for (int i = 0; i < r.frames; ++i) ConsoleTask::StepGauge(r.named, &delay, &opening);
        EXPECT_EQ(delay, r.delay) << r.what;
        EXPECT_EQ(opening, r.opening) << r.what;
    }
}

TEST_F(Console, TheGaugeFollowsTheNamedEnemy) {
    rig_.Step(1);
    EXPECT_FALSE(Model(ConsoleTask::kGauge).IsVisible());
    EXPECT_EQ(GaugeNode(2)->width, 0.0f) << "no enemy, no bar";
    auto boss = Spawn(0);
    ASSERT_TRUE(boss);
    // Fifteen steps already give a delay of 15, so the console sees the name in the same step in
    // which the boss sets it.
    rig_.Step(15);  // the boss names itself in its first update
    EXPECT_EQ(console_->GetGaugeDelay(), 15);
    EXPECT_FALSE(Model(ConsoleTask::kGauge).IsVisible());
    rig_.Step(1);
    EXPECT_EQ(console_->GetGaugeOpening(), 1);
    EXPECT_TRUE(Model(ConsoleTask::kGauge).IsVisible());
    // An index outside the table names nobody: the gauge closes.
    game::EnemyManagerTask* enemies = rig_.Stage()->GetEnemyManagerTask();
    // The table size is one past the last index. The opening drops from 1 to 0 in the next frame,
    // and the delay stays at 16 because it runs back only from a closed gauge.
    enemies->SetGaugeEnemy(enemies->GetTableSize());
    rig_.Step(1);
    EXPECT_EQ(console_->GetGaugeOpening(), 0);
    EXPECT_EQ(console_->GetGaugeDelay(), 16);
    // Nor does an enemy that has gone.
    auto minion = Spawn(1);
    // This enemy's script does not ask for the gauge, so the test names it. The delay is still 16,
    // so there is no new wait and two steps give an opening of 2.
    enemies->SetGaugeEnemy(minion->GetTableIndex());
    rig_.Step(2);
    EXPECT_EQ(console_->GetGaugeOpening(), 2);
    minion->Damage(4000);
    // Gives up the test's own share, which would otherwise keep the enemy object alive whatever
    // the manager does.
    minion.reset();
    rig_.Step(5);
    EXPECT_FALSE(enemies->GetEnemy(enemies->GetGaugeEnemy()));
    EXPECT_EQ(console_->GetGaugeOpening(), 0);
    EXPECT_FALSE(Model(ConsoleTask::kGauge).IsVisible());
}

TEST_F(Console, TheBarAndMarkersShowHitPointsAndPhases) {
    // Floors 3000 and 1000 of 4000 on a 200-pixel bar.
    struct Case {
        int32_t hitPoints;
        float width;
        bool shown[3];  // markers 0..2
    } cases[] = {
        {4000, 200.0f, {true, true, false}},
        {2000, 100.0f, {false, true, false}},
        {500, 25.0f, {false, false, false}},
    };
    auto boss = Spawn(0);
    ASSERT_TRUE(boss);
    rig_.Step(2);
    for (const Case& c : cases) {
        // Damage stops at each phase's floor; the phase moves on in the
        // enemy's next update.
        for (int n = 0; n < 4 && boss->GetHitPoints() > c.hitPoints; ++n) {
            // Going from 4000 to 2000 takes two rounds: the first stops at 3000, and once phase1
            // has taken over, the second removes the remaining 1000. From 2000 to 500 the stop is
            // at 1000.
            boss->Damage(boss->GetHitPoints() - c.hitPoints);
            rig_.Step(2);
        }
        // The widths and markers below hold only for the exact hit points, so the test ends here
        // if four rounds did not reach them.
        ASSERT_EQ(boss->GetHitPoints(), c.hitPoints);
        const float left = GaugeNode(2)->x;  // the markers start on the bar's left end
        EXPECT_EQ(GaugeNode(2)->width, c.width) << c.hitPoints;
        const auto* bar = GaugeNode(2);
        // The texture is cropped along with the bar and not squeezed into it: at 2000 hit points
        // the width is 100 and the u span 0.89 * 0.5 = 0.445. Both pairs of corners must be cut
        // alike or the image would slant.
        EXPECT_FLOAT_EQ(bar->corners[1].u - bar->corners[0].u, (0.9f - 0.01f) * c.width / 200.0f) << c.hitPoints;
        EXPECT_FLOAT_EQ(bar->corners[3].u - bar->corners[2].u, (0.9f - 0.01f) * c.width / 200.0f) << c.hitPoints;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(GaugeNode(4 + i)->visible, c.shown[i]) << c.hitPoints << " marker " << i;
        // A marker stands at its phase's share of the bar: 3000 / 4000 * 200 = 150 and 1000 / 4000
        // * 200 = 50. The places are the same in all three cases, even where the marker is hidden.
        EXPECT_EQ(GaugeNode(4)->x - left, 150.0f);
        EXPECT_EQ(GaugeNode(5)->x - left, 50.0f);
        EXPECT_EQ(GaugeNode(6)->x - left, 0.0f) << "a marker without a phase stays";
    }
}

class ConsoleWithBadModels : public Console {
protected:
    // Starts nothing, so that the test body can supply its own models before it calls Start.
    void SetUp() override {}
};

TEST_F(ConsoleWithBadModels, MissingCellsAndNodesAreLeftAlone) {
    // Digits 5..9 and the life strips are missing, the gauge has two markers
    // and the score only three digit nodes; the frame and icons are missing.
    rig_.AddStageSource(kBossSource);
    rig_.AddModelText("sys_score.sab", DigitModel(1) + "");
    rig_.AddModelText("sys_high_score.sab", DigitModel(14, 5));
    rig_.AddModelText("sys_crystal.sab", DigitModel(5, 5));
    rig_.AddModelText("sys_life.sab",
                      "node root\nnode ships parent=root atlas=a cell=c4 width=112 height=16\n" + Cells(5));
    rig_.AddModelText("sys_hit_point_gauge.sab", GaugeModel(2));
    Start();
    // A model that was not supplied comes back empty, and so does an index on either side of the
    // valid range.
    EXPECT_FALSE(console_->GetModel(ConsoleTask::kFrame));
    EXPECT_FALSE(console_->GetModel(ConsoleTask::kFirstBombIcon));
    EXPECT_FALSE(console_->GetModel(-1));
    EXPECT_FALSE(console_->GetModel(ConsoleTask::kModelCount));
    // The values ask for what is missing: 987 has two digits without a node, 1789 has three digits
    // without a cell, and 55 needs the absent cell for 5.
    player_->score = 987;
    player_->highScore = 1789;
    player_->gemCounter = 55;
    player_->lives = 6;
    player_->bombs = 6;
    auto boss = Spawn(0);
    ASSERT_TRUE(boss);
    // Covers the 16 frames of delay and the opening after them, so the gauge is in view when it is
    // checked.
    rig_.Step(40);
    // A digit without its cell shows the digit-0 cell the node has.
    EXPECT_EQ(Shown(Model(ConsoleTask::kScore), 14), "7") << "only the units node exists";
    EXPECT_EQ(Shown(Model(ConsoleTask::kHighScore), 14), "1000");
    EXPECT_EQ(Shown(Model(ConsoleTask::kCrystal), 5), "00");
    // The ships node starts on c4, which is cell 5 and the last in this atlas. With no cell six
    // places further on, the node keeps the one it has.
    EXPECT_EQ(CellOf(Model(ConsoleTask::kLife).GetInstance()->GetNodeState(1)), 5) << "cell 4 + 6 is missing";
    EXPECT_EQ(console_->GetBombIconsShown(), 6) << "counted, though no icon is drawn";
    EXPECT_TRUE(Model(ConsoleTask::kGauge).IsVisible());
    EXPECT_EQ(Model(ConsoleTask::kGauge).GetInstance()->GetNodeState(4)->x -
                  Model(ConsoleTask::kGauge).GetInstance()->GetNodeState(5)->x,
              100.0f);
    // The call returns nothing to check; coming back from it with models and nodes absent is the
    // result.
    console_->Draw(nullptr, ConsoleTask::kDrawKey);
}

class ConsoleWithoutModels : public Console {
protected:
    void SetUp() override {
        rig_.AddStageSource(kBossSource);
        Start();
    }
};

TEST_F(ConsoleWithoutModels, TheDisplayGoesWithoutItsElements) {
    for (int32_t m = 0; m < ConsoleTask::kModelCount; ++m) EXPECT_FALSE(console_->GetModel(m)) << m;
    player_->score = 1234;
    player_->bombs = 3;
    auto boss = Spawn(0);
    rig_.Step(20);
    console_->Draw(nullptr, ConsoleTask::kDrawKey);
    // Step 16 brings the opening to 1 and steps 17 to 20 add four more, which makes 5.
    EXPECT_EQ(console_->GetGaugeOpening(), 5) << "the counters run without a gauge model";
    EXPECT_EQ(console_->GetBombIconsShown(), 3);
}

TEST(ConsoleGauge, RatioAndMarkersWithoutDividingByNoHitPoints) {
    // clang-format off
    struct Case {
        int32_t hitPoints, full, floor;
        float width;
        float ratio, offset;
    } cases[] = {
        {4000, 4000, 3000, 200.0f, 1.0f, 150.0f},
        {2000, 4000, 1000, 200.0f, 0.5f, 50.0f},
        {0, 4000, 3999, 200.0f, 0.0f, 199.0f},  // the offset rounds down
        {100, 3, 1, 200.0f, 100.0f / 3.0f, 66.0f},
        {5, 0, 3000, 200.0f, 0.0f, 0.0f},       // a type of no hit points
        {5, -4, 3000, 200.0f, 0.0f, 0.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The ratio is not limited to 1, as 100 of 3 shows. The offset drops its fraction: 1 / 3 *
        // 200 = 66.67 becomes 66, and 3999 / 4000 * 200 = 199.95 becomes 199. A full value of zero
        // or below gives 0 for both.
        EXPECT_EQ(ConsoleTask::GaugeRatio(c.hitPoints, c.full), c.ratio) << c.hitPoints << "/" << c.full;
        EXPECT_EQ(ConsoleTask::MarkerOffset(c.floor, c.width, c.full), c.offset) << c.floor << "/" << c.full;
    }
}

}  // namespace
