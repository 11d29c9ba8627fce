// Evaluating the node tree: inheritance, the whole-model transform, texture
// coordinates and the callback points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/models/sa_model.h"
#include "tests/fixtures/sab_fixture.h"

namespace fx = fixtures::models;

using namespace qor::sa;
using tools::models::ModelDesc;
using tools::models::NodeDesc;

namespace {

// root -> parent -> child, values set by the caller.
struct Chain {
    // The fixture supplies the root and node 1; the child is appended as node 2 under node 1.
    // Linking has to come after the parent index is set.
    Chain() {
        m = fx::FlatModel(1);
        m.nodes[1].name = "parent";
        NodeDesc child;
        child.name = "child";
        child.parent = 1;
        m.nodes.push_back(child);
        tools::models::LinkTree(m);
    }
    // Refers into the node vector, so appending a node may leave the reference dangling.
    NodeDesc& Parent() { return m.nodes[1]; }
    NodeDesc& Child() { return m.nodes[2]; }
    // Builds the data from the description as it is now, so set all values first. The state
    // returned is the child's and belongs to the model's instance. No accessor is passed, since
    // evaluation needs no textures.
    SANodeState* Evaluate(const SATransform* t = nullptr, libsa::Callback* cb = nullptr) {
        data = fx::LoadModel(m);
        EXPECT_NE(data, nullptr);
        model.SetData(nullptr, data);
        model.UpdateAnimation(1.0f, t, cb);
        return model.GetInstance()->GetNodeState(2);
    }
    ModelDesc m;
    std::shared_ptr<SAModelData> data;
    SAModel model;
};

}  // namespace

TEST(SAEvaluate, InheritanceByFlag) {
    struct Case {
        const char* what;
        uint16_t flags;
        // px, py and pangle are the parent's, cx and cy the child's own offset, and x, y and angle
        // what the child must end up with. A full turn is 65536, so 16384 is a quarter. Turning is
        // clockwise with y up: (0, 10) becomes (10, 0), and adding the parent's 100 gives (110,
        // 0).
        float px, py;
        uint32_t pangle;
        float cx, cy;
        float x, y;
        uint32_t angle;
    };
    // clang-format off
    const Case cases[] = {
        {"position and angle: the quarter turn carries up to the right", 0x2 | 0x8, 100, 0, 16384, 0, 10, 110, 0, 16384},
        {"position only", 0x2, 100, 0, 16384, 0, 10, 100, 10, 0},
        {"angle only turns the offset", 0x8, 100, 0, 16384, 0, 10, 10, 0, 16384},
        {"a half turn", 0x2 | 0x8, 0, 0, 32768, 3, 10, -3, -10, 32768},
        {"nothing", 0, 100, 50, 16384, 1, 2, 1, 2, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        Chain ch;
        ch.Parent().x = c.px;
        ch.Parent().y = c.py;
        ch.Parent().angle = c.pangle;
        ch.Child().x = c.cx;
        ch.Child().y = c.cy;
        ch.Child().inherit = c.flags;
        const SANodeState* s = ch.Evaluate();
        // Turned offsets go through sine and cosine and may be off by rounding; angles are
        // integers and compare exactly.
        EXPECT_NEAR(s->x, c.x, 1e-4) << c.what;
        EXPECT_NEAR(s->y, c.y, 1e-4) << c.what;
        EXPECT_EQ(s->angle, c.angle) << c.what;
    }
}

TEST(SAEvaluate, ScaleIsInheritedButDoesNotScalePositions) {
    Chain ch;
    ch.Parent().scaleX = 2.0f;
    ch.Parent().scaleY = 3.0f;
    ch.Parent().x = 5.0f;
    ch.Child().x = 10.0f;
    ch.Child().scaleX = 0.5f;
    ch.Child().inherit = kInheritScale | kInheritPosition;
    const SANodeState* s = ch.Evaluate();
    // Scales multiply per axis: 2 x 0.5 = 1 and 3 x 1 = 3.
    EXPECT_EQ(s->scaleX, 1.0f);
    EXPECT_EQ(s->scaleY, 3.0f);
    // 5 + 10. Had the parent's scale stretched the offset, this would be 25.
    EXPECT_EQ(s->x, 15.0f);
}

TEST(SAEvaluate, VisibilityAndColourInheritance) {
    for (bool flag : {true, false}) {
        Chain ch;
        ch.Parent().visible = 0;
        ch.Parent().colour = 0xFF00FF80;
        ch.Child().colour = 0x80FFFFFF;
        ch.Child().inherit = flag ? (kInheritVisible | kInheritColour) : 0;
        const SANodeState* s = ch.Evaluate();
        // The child itself is visible, so only the inherited flag can hide it.
        EXPECT_EQ(s->visible, !flag);
        // Per byte trunc(255 x a/255 x b/255): 0x80 x 1 = 0x80, 0xFF x 0 = 0, 0xFF x 0x80/255 = 0x80.
        EXPECT_EQ(s->colour, flag ? 0x8000FF80u : 0x80FFFFFFu);
    }
}

TEST(SAEvaluate, TransformAppliesOnceToEveryNodeAfterInheritance) {
    Chain ch;
    ch.Parent().x = 10.0f;
    ch.Parent().angle = 100;
    ch.Child().y = 20.0f;
    // The angle is left out, so the parent's 100 neither turns the child's offset nor adds to its
    // angle.
    ch.Child().inherit = kInheritPosition | kInheritScale | kInheritColour;
    SATransform t;
    t.x = 240.0f;
    t.y = -640.0f;
    t.scaleX = t.scaleY = 2.0f;
    t.angle = 5;
    t.colour = 0x80FFFFFF;
    const SANodeState* child = ch.Evaluate(&t);
    const SANodeState* parent = ch.model.GetInstance()->GetNodeState(1);
    // 10 + 240: the transform's scale of 2 leaves the node's own position alone.
    EXPECT_EQ(parent->x, 250.0f);
    EXPECT_EQ(parent->y, -640.0f);
    EXPECT_EQ(parent->angle, 105u);
    EXPECT_EQ(parent->scaleX, 2.0f);
    // The child's distance from the parent keeps its size; its sprite doubles once.
    EXPECT_EQ(child->x, 250.0f);
    EXPECT_EQ(child->y, -620.0f);
    // Would be 4 if the child inherited a scale that already contained the transform's.
    EXPECT_EQ(child->scaleX, 2.0f);
    EXPECT_EQ(child->angle, 5u);
    // Applied twice, the alpha would be 0x80 x 0x80 / 255, cut down to 0x40.
    EXPECT_EQ(child->colour, 0x80FFFFFFu) << "the transform's colour once, not twice";
}

TEST(SAEvaluate, TextureCornersFromTheCellAndOffsets) {
    Chain ch;
    ch.m.atlases[1].cells.push_back({"part", 0.25f, 0.5f, 0.75f, 1.0f});
    ch.Child().atlas = 1;
    ch.Child().cell = 1;
    ch.Child().uOffset = 0.125f;
    ch.Child().vOffset = -0.25f;
    ch.Parent().atlas = 1;
    ch.Parent().cell = 5;  // no such cell: whole texture, offsets ignored
    ch.Parent().uOffset = 0.5f;
    const SANodeState* s = ch.Evaluate();
    // Corners run top-left, top-right, bottom-left, bottom-right. The offsets shift both edges of
    // the cell: u 0.25 + 0.125 = 0.375 and 0.75 + 0.125 = 0.875, v 0.5 - 0.25 = 0.25 and 1 - 0.25
    // = 0.75.
    const float expect[4][2] = {{0.375f, 0.25f}, {0.875f, 0.25f}, {0.375f, 0.75f}, {0.875f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->corners[i].u, expect[i][0]) << i;
        EXPECT_EQ(s->corners[i].v, expect[i][1]) << i;
    }
    const SANodeState* p = ch.model.GetInstance()->GetNodeState(1);
    const float whole[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->corners[i].u, whole[i][0]) << i;
        EXPECT_EQ(p->corners[i].v, whole[i][1]) << i;
    }
}

// A motion may move a node to another cell or shift its offsets, frame by
// frame: the corners follow, and are the record's own again once the motion
// gives the record's values back.
TEST(SAEvaluate, CornersFollowAnAnimatedCellAndOffset) {
    ModelDesc m = fx::FlatModel(1);
    m.atlases[1].cells.push_back({"part", 0.25f, 0.5f, 0.75f, 1.0f});
    m.nodes[1].atlas = 1;
    m.nodes[1].cell = 1;
    // No channel animates this offset, so its 0.25 is part of every v expected below.
    m.nodes[1].vOffset = 0.25f;
    using tools::models::FloatKey;
    using tools::models::IntKey;
    tools::models::MotionDesc motion =
        fx::OneTrackMotion(40, kPlayLoop, 1, kChannelCell,
                           {IntKey(0, kInterpStep, 1), IntKey(10, kInterpStep, 0), IntKey(25, kInterpStep, 1)});
    // Added to the same track, with keys that fall between those of the cell. That gives frames
    // where only the cell, both, or only the offset differ from the record: at 27 the cell is back
    // to 1 while u is still shifted, 0.25 + 0.5 = 0.75.
    motion.tracks[0].channels[kChannelUOffset] = {FloatKey(0, kInterpStep, 0.0f), FloatKey(20, kInterpStep, 0.5f),
                                                  FloatKey(30, kInterpStep, 0.0f)};
    m.motions.push_back(motion);
    const std::shared_ptr<SAModelData> data = fx::LoadModel(m);
    ASSERT_NE(data, nullptr);
    SAModel model;
    ASSERT_TRUE(model.SetData(nullptr, data));
    struct Case {
        float time;
        float u0, v0, u1, v1;  // top-left and bottom-right
    } cases[] = {
        {0.0f, 0.25f, 0.75f, 0.75f, 1.25f},   // the record's cell and offsets
        {12.0f, 0.0f, 0.25f, 1.0f, 1.25f},    // cell 0, the whole texture
        {22.0f, 0.5f, 0.25f, 1.5f, 1.25f},    // and shifted
        {27.0f, 0.75f, 0.75f, 1.25f, 1.25f},  // the record's cell, shifted
        {35.0f, 0.25f, 0.75f, 0.75f, 1.25f},  // the record's again
    };
    SAMotionHandle* h = model.GetMotion(0);
    h->SetActive(true);
    for (const Case& c : cases) {
        h->SetFrame(c.time);
        // A step of 0 evaluates at exactly the time just set.
        model.UpdateAnimation(0.0f, nullptr, nullptr);
        const SANodeState* s = model.GetInstance()->GetNodeState(1);
        EXPECT_EQ(s->corners[0].u, c.u0) << c.time;
        EXPECT_EQ(s->corners[0].v, c.v0) << c.time;
        EXPECT_EQ(s->corners[3].u, c.u1) << c.time;
        EXPECT_EQ(s->corners[3].v, c.v1) << c.time;
        // The remaining two corners share an edge with those above: top-right has the right u,
        // bottom-left the bottom v.
        EXPECT_EQ(s->corners[1].u, c.u1) << c.time;
        EXPECT_EQ(s->corners[2].v, c.v1) << c.time;
    }
}

namespace {

// Puts the parent at x = 5 with a quarter turn in one hook, and logs the
// order of calls.
class MovingCallback : public libsa::Callback {
public:
    // Chooses the hook that moves node 1; the other one only logs.
    explicit MovingCallback(bool inOnNode) : inOnNode_(inOnNode) {}
    void OnNode(SAModelInstance*, int32_t node, SANodeState* s) override {
        log.push_back("node " + std::to_string(node));
        if (inOnNode_ && node == 1) Move(s);
    }
    void OnNodeDone(SAModelInstance*, int32_t node, SANodeState* s) override {
        log.push_back("done " + std::to_string(node));
        if (!inOnNode_ && node == 1) Move(s);
    }
    std::vector<std::string> log;

private:
    static void Move(SANodeState* s) {
        // Assigns instead of adding, so the result shows whether the parent's position is added
        // afterwards.
        s->x = 5.0f;
        s->angle = 16384;
        // The corners show whether the cell was looked up before or after this change.
        s->cell = 1;
    }
    bool inOnNode_;
};

// Nudges node 1 every evaluation.
class NudgingCallback : public libsa::Callback {
public:
    void OnNode(SAModelInstance*, int32_t node, SANodeState* s) override {
        log.push_back("node " + std::to_string(node));
        // Adds to what it finds, so a state carried over from the last evaluation would show up as
        // 10 instead of 5.
        if (node == 1) s->x += 5.0f;
    }
    void OnNodeDone(SAModelInstance*, int32_t node, SANodeState*) override {
        log.push_back("done " + std::to_string(node));
    }
    std::vector<std::string> log;
};

}  // namespace

TEST(SAEvaluate, OnNodeChangesAreInheritedOnNodeDoneChangesAreNot) {
    for (bool inOnNode : {true, false}) {
        Chain ch;
        ch.m.nodes[0].x = 100.0f;  // the parent inherits the root's position
        ch.m.atlases[1].cells.push_back({"half", 0.0f, 0.0f, 0.5f, 0.5f});
        ch.Parent().atlas = 1;
        ch.Child().y = 10.0f;
        ch.Child().inherit = kInheritPosition | kInheritAngle;
        MovingCallback cb(inOnNode);
        const SANodeState* s = ch.Evaluate(nullptr, &cb);
        const SANodeState* p = ch.model.GetInstance()->GetNodeState(1);
        if (inOnNode) {
            // Set before the parent inherits and before its cell is looked up.
            EXPECT_EQ(p->x, 105.0f);
            EXPECT_EQ(p->corners[3].u, 0.5f);
            // The child's offset (0, 10) turns to (10, 0) and is added to the parent's 105.
            EXPECT_NEAR(s->x, 115.0f, 1e-4);
            EXPECT_NEAR(s->y, 0.0f, 1e-4);
            EXPECT_EQ(s->angle, 16384u);
        } else {
            // By OnNodeDone the root's 100 has been added already, so the assignment replaces the
            // sum. The child was evaluated before that and still has 100 + 0, unturned.
            EXPECT_EQ(p->x, 5.0f);
            EXPECT_EQ(p->corners[3].u, 1.0f);
            EXPECT_EQ(s->x, 100.0f);
            EXPECT_EQ(s->y, 10.0f);
            EXPECT_EQ(s->angle, 0u);
        }
        // A node's OnNodeDone comes after its whole subtree, which is why the done entries run
        // backwards along the chain.
        const std::vector<std::string> order = {"node 0", "node 1", "node 2", "done 2", "done 1", "done 0"};
        EXPECT_EQ(cb.log, order);
    }
}

TEST(SAEvaluate, SiblingsInLinkOrderAndStatesResetEachFrame) {
    ModelDesc m = fx::FlatModel(3);
    SAModel model;
    ASSERT_TRUE(model.SetData(nullptr, fx::LoadModel(m)));
    NudgingCallback cb;
    model.UpdateAnimation(1.0f, nullptr, &cb);
    model.UpdateAnimation(1.0f, nullptr, &cb);
    // Each sibling is finished before the next begins, and the root closes last.
    const std::vector<std::string> once = {"node 0", "node 1", "done 1", "node 2",
                                           "done 2", "node 3", "done 3", "done 0"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(cb.log, twice);
    EXPECT_EQ(model.GetInstance()->GetNodeState(1)->x, 5.0f) << "reset from the record, then moved once";
}

TEST(SAEvaluate, DeepTreeEvaluatesWithoutRecursion) {
    ModelDesc m;
    for (int i = 0; i < 30000; ++i) {
        NodeDesc n;  // unnamed: that many names would not fit the string table
        // The first node gets -1 and is the root; every later one hangs below its predecessor.
        // Indices have to fit int16_t, which 29999 does.
        n.parent = static_cast<int16_t>(i - 1);
        n.x = 1.0f;
        n.inherit = kInheritPosition;
        m.nodes.push_back(n);
    }
    // This model is not made by FlatModel, so atlas 0, the one without a texture, has to be added
    // by hand.
    m.atlases.emplace_back();
    tools::models::LinkTree(m);
    SAModel model;
    ASSERT_TRUE(model.SetData(nullptr, fx::LoadModel(m)));
    model.UpdateAnimation(1.0f, nullptr, nullptr);
    // Each node adds 1 to what it inherits, so node i ends at i + 1. Whole numbers of this size
    // are exact in a float.
    EXPECT_EQ(model.GetInstance()->GetNodeState(29999)->x, 30000.0f);
}

#include "engine/models/sa_colour.h"

TEST(SAEvaluate, ColourProductMatchesTheFormulaForEveryBytePair) {
    // The white shortcut must give the bits the arithmetic gives.
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t b = 0; b < 256; ++b) {
            const float expect = 255.0f * (static_cast<float>(a) / 255.0f) * (static_cast<float>(b) / 255.0f);
            // The cast cuts the fraction off and does not round: 128 x 128 / 255 is 64.25 and
            // gives 64.
            const uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(expect)) & 0xFF;
            // Repeats the byte in all four channels, so one product checks every channel, and a
            // carry from one into the next would show.
            const uint32_t ca = a * 0x01010101u, cb = b * 0x01010101u;
            ASSERT_EQ(MultiplyColour(ca, cb), byte * 0x01010101u) << a << " x " << b;
        }
    }
}

#include "engine/math/deterministic.h"
#include "engine/models/sa_rotation.h"

TEST(SAEvaluate, RememberedRotationsAreTheDeterministicOnes) {
    for (uint32_t pass = 0; pass < 2; ++pass) {  // computed, then remembered
        for (uint32_t a = 0; a < 65536; ++a) {
            const float r = qor::math::AngleToRadians(static_cast<int32_t>(a));
            // The second pass asks for a + 65536, the same angle one full turn on, and so must get
            // the value of the first pass.
            const SASinCos sc = AngleSinCos(a + (pass << 16));  // only the low 16 bits count
            // Compared exactly, without a tolerance: a remembered value that is merely close would
            // make results depend on where they came from.
            ASSERT_EQ(sc.sin, qor::math::Sin(r)) << a;
            ASSERT_EQ(sc.cos, qor::math::Cos(r)) << a;
        }
    }
}
