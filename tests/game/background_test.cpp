// The background: its motions play one after another from PATH_00, the
// root's movement in whole pixels is the scroll, and each draw key shows one
// layer. Without its model it scrolls 0 and draws nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/models/sa_model.h"
#include "game/background/bg_task.h"
#include "game/draw_keys.h"
#include "tests/game/stage_rig.h"

namespace {

using game::BGTask;
namespace draw_key = game::draw_key;
using stage_rig::StageRig;

// A map whose root moves along y in each named motion (NAME LENGTH MODE
// Y0 Y1), keyed linearly from the first frame to the last.
std::string Map(const std::vector<std::string>& motions, float rootY = 0) {
    std::string text = "node root y=" + std::to_string(rootY) +
                       "\nnode ground parent=root layer=0\nnode road parent=root layer=-1\n"
                       "node haze parent=root layer=-2\nnode cloud parent=root layer=-3\n";
    for (const std::string& m : motions) text += m;
    return text;
}
std::string Motion(const std::string& name, int length, const char* mode, float y0, float y1, int lastKey = -1) {
    return "motion " + name + " length=" + std::to_string(length) + " mode=" + mode + "\ntrack root\nkey y 0 linear " +
           std::to_string(y0) + "\nkey y " + std::to_string(lastKey < 0 ? length - 1 : lastKey) + " linear " +
           std::to_string(y1) + "\n";
}

struct Rig {
    explicit Rig(const std::string& map) {
        rig.AddStageSource("[timeline]\nset 0\n Nop\n");
        if (!map.empty()) rig.AddModelText("map01.sab", map);
        rig.Start();
        bg = rig.Stage()->GetBGTask();
    }
    bool Active(int motion) const { return bg->GetModel()->GetMotion(motion)->GetState()->active; }
    StageRig rig{true};
    std::shared_ptr<BGTask> bg;
};

TEST(Background, MotionsUpToPath00StartAndTheSequenceMovesOnWhenEachEnds) {
    Rig r(Map({Motion("OPENING", 100, "loop", 0, 0), Motion("PATH_00", 5, "once", 0, -4),
               Motion("PATH_01", 3, "once", -4, -6), Motion("AFTER", 2, "once", 0, 0)}));
    ASSERT_TRUE(r.bg->GetModel());
    EXPECT_EQ(r.bg->GetCurrentMotion(), 1);
    EXPECT_TRUE(r.Active(0)) << "the opening plays on beside the path";
    EXPECT_TRUE(r.Active(1));
    EXPECT_FALSE(r.Active(2));
    r.rig.Step(4);  // PATH_00 on its last frame
    EXPECT_EQ(r.bg->GetCurrentMotion(), 1);
    r.rig.Step(1);
    EXPECT_EQ(r.bg->GetCurrentMotion(), 2);
    EXPECT_FALSE(r.Active(1));
    EXPECT_TRUE(r.Active(2));
    EXPECT_TRUE(r.Active(0));
}

TEST(Background, TheScrollIsTheRootsMovementInWholePixels) {
    // 1 pixel a frame for 5 frames, then 2.5 a frame: floored, the steps
    // come in whole pixels.
    Rig r(Map({Motion("PATH_00", 6, "once", 0, -5), Motion("PATH_01", 5, "once", -5, -15)}));
    std::vector<float> steps;
    for (int i = 0; i < 10; ++i) {
        r.rig.Step(1);
        steps.push_back(r.bg->GetScrollStepY());
    }
    // The switch to PATH_01 starts it where PATH_00 ended; at its end the
    // last motion holds.
    EXPECT_EQ(steps, (std::vector<float>{1, 1, 1, 1, 1, 3, 2, 3, 2, 0}));
    EXPECT_EQ(r.bg->GetScrollTotalY(), 15.0f);
    EXPECT_EQ(r.bg->GetScrollTotalX(), 0.0f);
}

TEST(Background, FloorsTheSteadyStepButNotTheFirstStepOrAMotionSwitch) {
    // Kept as the game does it: the pose evaluated in Start and after a
    // motion switch is not snapped, so those steps may be fractional.
    // y: 100.7 (record), then 100.7, 102.2, 103.9 on frames 1..3.
    Rig r(Map({"motion PATH_00 length=4 mode=once\ntrack root\nkey y 0 linear 99\nkey y 1 linear 100.7\n"
               "key y 2 linear 102.2\nkey y 3 linear 103.9\n"},
              100.7f));
    r.rig.Step(1);
    EXPECT_EQ(r.bg->GetScrollStepY(), -(100.0f - 100.7f)) << "from the unsnapped 100.7 to 100";
    r.rig.Step(1);
    EXPECT_EQ(r.bg->GetScrollStepY(), -2.0f) << "100.7 -> 102.2 is 100 -> 102";
    r.rig.Step(1);
    EXPECT_EQ(r.bg->GetScrollStepY(), -1.0f);
}

TEST(Background, TheLastMotionHoldsItsEndAndALoopingOneNeverEnds) {
    Rig last(Map({Motion("PATH_00", 3, "once", 0, -2)}));
    last.rig.Step(10);
    EXPECT_EQ(last.bg->GetCurrentMotion(), 0);
    EXPECT_EQ(last.bg->GetScrollStepY(), 0.0f) << "it stays on its last frame";
    EXPECT_EQ(last.bg->GetScrollTotalY(), 2.0f);

    Rig looping(Map({Motion("PATH_00", 4, "loop", 0, -3), Motion("PATH_01", 4, "once", 0, 0)}));
    looping.rig.Step(30);
    EXPECT_EQ(looping.bg->GetCurrentMotion(), 0);
}

TEST(Background, WithoutPath00EveryMotionPlaysAndTheFirstIsCurrent) {
    Rig r(Map({Motion("A", 5, "once", 0, -4), Motion("B", 5, "loop", 0, 0)}));
    EXPECT_EQ(r.bg->GetCurrentMotion(), 0);
    EXPECT_TRUE(r.Active(0));
    EXPECT_TRUE(r.Active(1));
}

TEST(Background, WithoutItsModelTheBackgroundScrollsZero) {
    Rig r("");
    EXPECT_EQ(r.bg->GetModel(), nullptr);
    r.rig.Step(20);
    EXPECT_EQ(r.bg->GetScrollTotalY(), 0.0f);
    EXPECT_EQ(r.bg->GetScrollStepY(), 0.0f);
    qor::GameTime t;
    for (int key : {BGTask::kLowerKey, BGTask::kBGKey, BGTask::kUpperKey, BGTask::kTopKey})
        r.bg->Draw(&t, key);  // nothing to draw, nothing read
}

TEST(Background, EachDrawKeyShowsOneLayer) {
    struct Case {
        int32_t key;
        bool draws;
        int32_t layer;
        const char* section;
    } cases[] = {
        {draw_key::kLowerBackground, true, 0, "BGTask::Draw/LowerBG"},
        {draw_key::kBackground, true, -1, "BGTask::Draw/BG"},
        {draw_key::kUpperBackground, true, -2, "BGTask::Draw/UpperBG"},
        {draw_key::kTopBackground, true, -3, "BGTask::Draw/TopBG"},
        {draw_key::kBackground + 1, false, 0, nullptr},
        {draw_key::kEnemyPassBegin, false, 0, nullptr},
        {draw_key::kEnemyPassEnd, false, 0, nullptr},
        {-1, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        int32_t layer = 99;
        const char* section = nullptr;
        EXPECT_EQ(BGTask::LayerForKey(c.key, &layer, &section), c.draws) << c.key;
        if (c.draws) {
            EXPECT_EQ(layer, c.layer) << c.key;
            EXPECT_STREQ(section, c.section) << c.key;
        }
    }
    // The filter passes the nodes of its layer only.
    Rig r(Map({Motion("PATH_00", 3, "once", 0, 0)}));
    qor::sa::SAModelInstance* instance = r.bg->GetModel()->GetInstance();
    for (int32_t layer : {0, -1, -2, -3}) {
        game::BGSADrawCallback filter(layer);
        for (int32_t node = 1; node <= 4; ++node)
            EXPECT_EQ(filter.Filter(instance->GetNodeState(node)), node == 1 - layer) << layer << " " << node;
    }
}

TEST(Background, OnlyTheRootIsSnapped) {
    game::BGSACallBack snap;
    qor::sa::SANodeState root, child;
    root.x = 3.7f;
    root.y = -2.2f;
    child.x = 3.7f;
    child.y = -2.2f;
    snap.OnNode(nullptr, 0, &root);
    snap.OnNode(nullptr, 1, &child);
    EXPECT_EQ(root.x, 3.0f);
    EXPECT_EQ(root.y, -3.0f);
    EXPECT_EQ(child.x, 3.7f);
    EXPECT_EQ(child.y, -2.2f);
}

}  // namespace
