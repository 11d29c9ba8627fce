// Evaluation takes shortcuts (angles set without a callback, work decided
// once per model). Each must leave every node exactly as the general path
// leaves it: the same model is evaluated both ways and every field compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/models/sa_model.h"
#include "tests/fixtures/sab_fixture.h"

namespace fx = fixtures::models;

using namespace qor::sa;
using tools::models::FloatKey;
using tools::models::IntKey;
using tools::models::StringKey;

namespace {

// root -> 1 -> 2 -> 3, root -> 4 -> 5, root -> 6. Node 3 names node 5 as its
// parent (evaluated after it: it reads the state 5 was left in), node 6 a
// parent out of range. Strings in the records and in tracks, a cell track,
// angle and colour tracks, mixed inherit flags.
tools::models::ModelDesc TreeModel() {
    tools::models::ModelDesc m = fx::FlatModel(0);
    const int16_t parents[] = {-1, 0, 1, 2, 0, 4, 0};
    for (int i = 1; i <= 6; ++i) {
        tools::models::NodeDesc n;
        n.name = "n" + std::to_string(i);
        n.parent = parents[i];
        n.x = 3.0f * static_cast<float>(i) - 7.5f;
        n.y = 0.1f * static_cast<float>(i);
        n.angle = 5000u * static_cast<uint32_t>(i);
        n.colour = 0x80FF40C0u + static_cast<uint32_t>(i);
        n.scaleX = 1.5f;
        n.atlas = 1;
        n.cell = static_cast<int16_t>(i % 2 == 0 ? 0 : 7);  // 7: no such cell
        n.uOffset = i == 4 ? 0.25f : 0.0f;
        n.inherit = static_cast<uint16_t>(i % 2 == 0 ? 0x1F : kInheritPosition | kInheritAngle);
        n.userString1 = i == 2 ? "record" : "";
        n.userString2 = i == 5 ? "kept" : "";
        m.nodes.push_back(n);
    }
    m.atlases[1].cells.push_back({"half", 0.0f, 0.0f, 0.5f, 0.5f});
    tools::models::LinkTree(m);
    m.nodes[3].parent = 5;
    m.nodes[6].parent = 40;
    tools::models::MotionDesc motion;
    motion.name = "move";
    motion.length = 30;
    tools::models::TrackDesc t;
    t.node = 2;
    t.channels[kChannelAngle] = {IntKey(0, kInterpLinear, 0u), IntKey(29, kInterpLinear, 40000u)};
    t.channels[kChannelUserString1] = {StringKey(0, ""), StringKey(10, "ten"), StringKey(20, "")};
    t.channels[kChannelCell] = {IntKey(0, kInterpStep, 1u), IntKey(15, kInterpStep, 0u)};
    motion.tracks.push_back(t);
    t = {};
    t.node = 4;
    t.channels[kChannelColour] = {IntKey(0, kInterpLinear, 0xFFFFFFFFu), IntKey(29, kInterpLinear, 0x00102030u)};
    t.channels[kChannelX] = {FloatKey(0, kInterpLinear, -4.0f), FloatKey(29, kInterpLinear, 9.0f)};
    motion.tracks.push_back(t);
    m.motions.push_back(motion);
    return m;
}

void ExpectSameModel(const SAModel& a, const SAModel& b, const std::string& where) {
    const int32_t n = a.GetInstance()->GetNodeCount();
    ASSERT_EQ(n, b.GetInstance()->GetNodeCount());
    for (int32_t i = 0; i < n; ++i)
        fx::ExpectSameNodeState(*a.GetInstance()->GetNodeState(i), *b.GetInstance()->GetNodeState(i),
                                where + " node " + std::to_string(i));
}

// Two instances of one model, its motion playing in both.
struct Pair {
    Pair() : data(fx::LoadModel(TreeModel())) {
        for (SAModel* m : {&a, &b}) {
            EXPECT_TRUE(m->SetData(nullptr, data));
            m->GetMotion(0)->SetActive(true);
        }
    }
    std::shared_ptr<SAModelData> data;
    SAModel a, b;
};

// What a caller did before angles could be handed over: a callback that
// sets them in OnNode, the last pair naming a node winning.
class AngleCallback : public libsa::Callback {
public:
    explicit AngleCallback(std::vector<SANodeAngle> angles) : angles_(std::move(angles)) {}
    void OnNode(SAModelInstance*, int32_t node, SANodeState* s) override {
        for (const SANodeAngle& a : angles_)
            if (a.node == node) s->angle = a.angle;
    }

private:
    std::vector<SANodeAngle> angles_;
};

// Logs the angle each node has when OnNode sees it.
class AngleLog : public libsa::Callback {
public:
    void OnNode(SAModelInstance*, int32_t, SANodeState* s) override { seen.push_back(s->angle); }
    std::vector<uint32_t> seen;
};

}  // namespace

TEST(SAShortcut, AnglesHandedOverMatchACallbackSettingThem) {
    // Node 2 has an angle track and children; two pairs name it (the last
    // wins), one names a node the model does not have.
    const std::vector<SANodeAngle> angles = {{2, 100u}, {9, 5u}, {4, 0xFFFFu}, {2, 300u}, {-1, 7u}};
    Pair p;
    AngleCallback cb(angles);
    const SATransform place{10.0f, -20.0f, 2.0f, 0.5f, 1234u, 0xC0FFEE80u};
    for (int frame = 0; frame < 40; ++frame) {
        p.a.UpdateAnimation(1.0f, frame % 3 == 0 ? nullptr : &place, nullptr, angles);
        p.b.UpdateAnimation(1.0f, frame % 3 == 0 ? nullptr : &place, &cb);
        ExpectSameModel(p.a, p.b, "frame " + std::to_string(frame));
        if (testing::Test::HasFailure()) return;
    }
}

TEST(SAShortcut, AnglesAreSetBeforeTheCallbackSeesTheNode) {
    Pair p;
    AngleLog log;
    p.a.UpdateAnimation(1.0f, nullptr, &log, std::vector<SANodeAngle>{{1, 77u}, {3, 99u}});
    ASSERT_EQ(log.seen.size(), 7u);
    EXPECT_EQ(log.seen[1], 77u);
    EXPECT_EQ(log.seen[3], 99u);
}

TEST(SAShortcut, AnglesHandedOverApplyToASubtreeEvaluatedAlone) {
    const std::vector<SANodeAngle> angles = {{3, 4242u}, {1, 1u}};
    Pair p;
    AngleCallback cb(angles);
    for (int frame = 0; frame < 3; ++frame) {
        const SabNode* node = p.data->GetImage()->GetNode(2);
        p.a.GetInstance()->EvaluateNode(node, nullptr, nullptr, angles);
        p.b.GetInstance()->EvaluateNode(node, nullptr, &cb);
        ExpectSameModel(p.a, p.b, "frame " + std::to_string(frame));
    }
    EXPECT_EQ(p.a.GetInstance()->GetNodeState(3)->angle, 4242u + p.a.GetInstance()->GetNodeState(5)->angle);
}

namespace {

// Scribbles over every node between frames, as a caller holding the states
// may: evaluation must put back all that the record and tracks decide.
void Scribble(SAModel& model) {
    for (int32_t i = 0; i < model.GetInstance()->GetNodeCount(); ++i) {
        SANodeState* s = model.GetInstance()->GetNodeState(i);
        s->userString1 = "scribbled";
        if (i % 2 == 0) s->userString2 = "over";
        s->cell = 5;
        s->uOffset = 0.5f;
        s->corners[1] = {7.0f, 7.0f};
    }
}

}  // namespace

TEST(SAShortcut, EvaluationWithoutACallbackMatchesTheGeneralPath) {
    // A callback that does nothing takes the general path.
    for (bool scribble : {false, true}) {
        Pair p;
        libsa::Callback general;
        const SATransform place{-3.0f, 8.0f, 1.0f, 2.0f, 60000u, 0xFFFFFFFFu};
        const std::vector<SANodeAngle> angles = {{4, 999u}};
        for (int frame = 0; frame < 40; ++frame) {
            const std::span<const SANodeAngle> some =
                frame % 2 ? std::span<const SANodeAngle>(angles) : std::span<const SANodeAngle>();
            if (scribble && frame % 5 == 0) {
                Scribble(p.a);
                Scribble(p.b);
            }
            p.a.UpdateAnimation(1.0f, &place, nullptr, some);
            p.b.UpdateAnimation(1.0f, &place, &general, some);
            ExpectSameModel(p.a, p.b, "frame " + std::to_string(frame) + (scribble ? " scribbled" : ""));
            if (testing::Test::HasFailure()) return;
        }
    }
}

TEST(SAShortcut, ScribbledStringsAreResetWhereNoTrackOrRecordSetsThem) {
    Pair p;
    p.a.UpdateAnimation(1.0f, nullptr, nullptr);
    Scribble(p.a);
    p.a.UpdateAnimation(1.0f, nullptr, nullptr);
    for (int32_t i : {0, 1, 3, 4, 6}) {
        EXPECT_EQ(p.a.GetInstance()->GetNodeState(i)->userString1, "") << i;
        EXPECT_EQ(p.a.GetInstance()->GetNodeState(i)->userString2, "") << i;
    }
    EXPECT_EQ(p.a.GetInstance()->GetNodeState(5)->userString2, "kept");
    // Emptied, the record's strings come back.
    p.a.GetInstance()->GetNodeState(5)->userString2.clear();
    p.a.UpdateAnimation(1.0f, nullptr, nullptr);
    EXPECT_EQ(p.a.GetInstance()->GetNodeState(5)->userString2, "kept");
}

TEST(SAShortcut, TheWholeModelIsTheWalkFromNodeZero) {
    // UpdateAnimation walks from node 0 without looking it up.
    Pair p;
    AngleLog logA, logB;
    const SATransform place{1.0f, 2.0f, 3.0f, 4.0f, 5u, 0x80808080u};
    for (int frame = 0; frame < 12; ++frame) {
        p.a.UpdateAnimation(1.0f, &place, frame % 2 ? &logA : nullptr);
        p.b.GetInstance()->Update(1.0f);
        p.b.GetInstance()->EvaluateNode(p.data->GetImage()->GetNode(0), &place, frame % 2 ? &logB : nullptr);
        ExpectSameModel(p.a, p.b, "frame " + std::to_string(frame));
    }
    EXPECT_EQ(logA.seen, logB.seen);
    EXPECT_EQ(logA.seen.size(), 6u * 7u);
}

TEST(SAShortcut, TurningAfterEvaluationMatchesTheTransformsAngle) {
    // Node 7 is a second root, outside the walk from node 0: neither way
    // turns it. Angles near the wrap check the sum wraps alike.
    tools::models::ModelDesc desc = TreeModel();
    tools::models::NodeDesc loose;
    loose.name = "loose";
    loose.parent = -1;
    loose.angle = 123u;
    desc.nodes.push_back(loose);
    const std::shared_ptr<SAModelData> data = fx::LoadModel(desc);
    ASSERT_TRUE(data);
    SAModel a, b;
    for (SAModel* m : {&a, &b}) {
        ASSERT_TRUE(m->SetData(nullptr, data));
        m->GetMotion(0)->SetActive(true);
    }
    const std::vector<SANodeAngle> angles = {{2, 700u}};
    for (const uint32_t turn : {0u, 1u, 0x8000u, 0xFFFFFFF0u}) {
        SATransform turned{4.0f, -2.0f, 1.0f, 1.0f, turn, 0xFFFFFFFFu};
        SATransform unturned = turned;
        unturned.angle = 0;
        a.UpdateAnimation(1.0f, &turned, nullptr, angles);
        b.UpdateAnimation(1.0f, &unturned, nullptr, angles);
        b.GetInstance()->TurnEvaluated(turn);
        ExpectSameModel(a, b, "turn " + std::to_string(turn));
    }
}
