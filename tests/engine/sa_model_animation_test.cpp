// Motion clocks and the sampling of keyed channels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/models/sa_model.h"
#include "tests/fixtures/sab_fixture.h"

namespace fx = fixtures::models;

using namespace qor::sa;
using tools::models::FloatKey;
using tools::models::IntKey;
using tools::models::KeyDesc;
using tools::models::StringKey;

namespace {

// A root and one animated node (1) with the given motion.
struct Animated {
    // Loads the model once and binds it to `model`. `motions` adds that many copies of the same
    // motion, so the motion indices run from 0 to motions - 1. If loading fails, the expectation
    // records it and SetData is skipped.
    explicit Animated(const tools::models::MotionDesc& motion, int motions = 1) {
        tools::models::ModelDesc m = fx::FlatModel(1);
        for (int i = 0; i < motions; ++i) m.motions.push_back(motion);
        data = fx::LoadModel(m);
        EXPECT_NE(data, nullptr);
        if (data) model.SetData(nullptr, data);
    }
    // The node's state with motion 0 active at `time`, without advancing.
    SANodeState* At(float time) {
        // The order matters: an inactive motion would leave the node's state unchanged, and
        // SetFrame has to place the clock before the update samples it. The pointer returned
        // belongs to the model's instance, so a later At call changes what it shows.
        SAMotionHandle* h = model.GetMotion(0);
        h->SetActive(true);
        h->SetFrame(time);
        model.UpdateAnimation(0.0f, nullptr, nullptr);
        return model.GetInstance()->GetNodeState(1);
    }
    SAMotionState* State(int i = 0) { return model.GetInstance()->GetMotionState(i); }
    // Declared before `model`, so it is destroyed after it and the data outlives the model bound
    // to it.
    std::shared_ptr<SAModelData> data;
    SAModel model;
};

// Keys the X channel of node 1, the node that At reads; node 0 is the root and stays unkeyed.
tools::models::MotionDesc XMotion(uint32_t length, uint32_t mode, std::vector<KeyDesc> keys) {
    return fx::OneTrackMotion(length, mode, 1, kChannelX, std::move(keys));
}

}  // namespace

TEST(SAMotion, AdvanceByPlayMode) {
    struct Case {
        const char* what;
        uint32_t mode, length;
        float start, speed, dt;
        int steps;
        float expect;
        bool finished;
    };
    // The clock moves by speed x dt per update. Loop: 10 + 130 = 140, less 2 x 60 gives 20, while
    // -5 + 1 stays at -4 because wrapping applies at the upper end. Play-once stops at length - 1:
    // 58.5 + 1 = 59.5 is cut to 59. Length 0 would make that limit -1, so frame 0 is held instead.
    const Case cases[] = {
        {"loop wraps 59.5 + 1 to 0.5", kPlayLoop, 60, 59.5f, 1.0f, 1.0f, 1, 0.5f, false},
        {"loop wraps several lengths", kPlayLoop, 60, 10.0f, 1.0f, 130.0f, 1, 20.0f, false},
        {"loop keeps negative times", kPlayLoop, 60, -5.0f, 1.0f, 1.0f, 1, -4.0f, false},
        {"once clamps at the last frame", kPlayOnce, 60, 58.5f, 1.0f, 1.0f, 1, 59.0f, true},
        {"once before the last frame", kPlayOnce, 60, 57.5f, 1.0f, 1.0f, 1, 58.5f, false},
        {"speed 0.5 takes two updates a frame", kPlayLoop, 60, 3.0f, 0.5f, 1.0f, 2, 4.0f, false},
        {"dt 0 stays", kPlayLoop, 60, 59.5f, 1.0f, 0.0f, 3, 59.5f, false},
        {"other modes run on", 7, 60, 59.5f, 1.0f, 1.0f, 1, 60.5f, false},
        {"loop of length 0 holds frame 0", kPlayLoop, 0, 3.0f, 1.0f, 1.0f, 1, 0.0f, false},
        {"once of length 0 holds frame 0", kPlayOnce, 0, 3.0f, 1.0f, 1.0f, 1, 0.0f, true},
    };
    for (const Case& c : cases) {
        // A fresh model per case, so no clock or speed carries over. The key's value plays no part
        // here, because the checks read the clock.
        Animated a(XMotion(c.length, c.mode, {FloatKey(0, 0, 1.0f)}));
        SAMotionHandle* h = a.model.GetMotion(0);
        h->SetActive(true);
        h->SetSpeed(c.speed);
        h->SetFrame(c.start);
        for (int i = 0; i < c.steps; ++i) a.model.UpdateAnimation(c.dt, nullptr, nullptr);
        EXPECT_FLOAT_EQ(a.State()->time, c.expect) << c.what;
        // Among these cases, a motion counts as finished when it plays once and has reached its
        // last frame; a loop that wraps or sits at frame 0 does not.
        EXPECT_EQ(IsMotionFinished(h), c.finished) << c.what;
    }
}

TEST(SAMotion, PlayOnceFinishesExactlyOnTheLastFrame) {
    Animated a(XMotion(60, kPlayOnce, {FloatKey(0, 0, 1.0f)}));
    SAMotionHandle* h = a.model.GetMotion(0);
    h->SetActive(true);
    int updates = 0;
    // The cap of 100 ends the loop if the finish is never reported; the count below then fails the
    // test instead of hanging it.
    while (!IsMotionFinished(h) && updates < 100) {
        a.model.UpdateAnimation(1.0f, nullptr, nullptr);
        ++updates;
    }
    // Frames of a 60-frame motion are numbered 0 to 59, so 59 steps of one frame lead from the
    // first to the last. Whole-number steps are exact in a float, which allows the plain
    // comparison of the time below.
    EXPECT_EQ(updates, 59);
    EXPECT_EQ(a.State()->time, 59.0f);
    // One more update after the finish must leave the clock where it is.
    a.model.UpdateAnimation(1.0f, nullptr, nullptr);
    EXPECT_EQ(a.State()->time, 59.0f);
}

TEST(SAMotion, InactiveMotionsNeitherAdvanceNorAnimate) {
    Animated a(XMotion(60, kPlayLoop, {FloatKey(0, 0, 7.0f)}));
    // SetFrame works on an inactive motion, but the update neither moves the clock from 5 to 6 nor
    // writes the key's 7 into the node, whose x stays 0.
    a.model.GetMotion(0)->SetFrame(5.0f);
    a.model.UpdateAnimation(1.0f, nullptr, nullptr);
    EXPECT_EQ(a.State()->time, 5.0f);
    EXPECT_EQ(a.model.GetInstance()->GetNodeState(1)->x, 0.0f);
}

TEST(SAMotion, LoopingTimeFarOutOfRangeStillWraps) {
    Animated a(XMotion(60, kPlayLoop, {FloatKey(0, 0, 1.0f)}));
    // At 1e10 neighbouring floats lie 1024 apart, so subtracting 60 gives the same number back,
    // and a loop that subtracts the length until the time fits would not end. 3e9 has the same
    // problem and also exceeds a signed 32-bit integer; infinity does not shrink at all.
    for (float t : {1e10f, 3e9f, INFINITY}) {
        a.model.GetMotion(0)->SetActive(true);
        a.model.GetMotion(0)->SetFrame(t);
        a.model.UpdateAnimation(1.0f, nullptr, nullptr);  // must return
        // Written as "not >= 60" rather than "< 60" so that a NaN, which infinity can turn into,
        // passes as well: any comparison with NaN is false.
        EXPECT_FALSE(a.State()->time >= 60.0f) << t;
    }
}

TEST(SAMotion, HandlesAreCheckedByIndex) {
    // Two motions and two nodes make index 2 the first one out of range for both, and -1 the one
    // just below.
    Animated a(XMotion(45, kPlayLoop, {FloatKey(0, 0, 1.0f)}), 2);
    EXPECT_EQ(a.model.GetMotion(-1), nullptr);
    EXPECT_EQ(a.model.GetMotion(2), nullptr);
    ASSERT_NE(a.model.GetMotion(1), nullptr);
    EXPECT_EQ(a.model.GetMotion(1)->GetLength(), 45);
    EXPECT_STREQ(a.model.GetMotion(1)->GetName(), "motion");
    EXPECT_EQ(a.model.GetInstance()->GetMotionState(2), nullptr);
    EXPECT_EQ(a.model.GetInstance()->GetNodeState(2), nullptr);
    EXPECT_EQ(a.model.GetInstance()->GetNodeState(-1), nullptr);

    // A handle whose model lost its data does nothing.
    SAMotionHandle stale(&a.model, 1);
    // The model object itself lives on, so the handle still refers to a valid model. What is gone
    // is the instance, and each call on the handle has to notice that.
    a.model.ReleaseInstance();
    stale.SetActive(true);
    stale.SetFrame(3.0f);
    EXPECT_EQ(stale.GetLength(), 0);
    EXPECT_EQ(stale.GetName(), nullptr);
    EXPECT_FALSE(IsMotionFinished(&stale));
    EXPECT_EQ(a.model.GetMotion(0), nullptr);
    EXPECT_TRUE(a.model.IsVisible());
}

TEST(SAChannelSampling, KeySelection) {
    struct Case {
        const char* what;
        std::vector<KeyDesc> keys;
        float time;
        float expect;
    };
    // A stepped channel holds the value of the last key at or before the time: 9.9 still gives the
    // key of frame 0, and 10.0 already gives the next one. Interpolation 9 is not a known kind and
    // behaves as a step, so frame 5 gives 1 rather than a blend.
    const Case cases[] = {
        {"the only key, sampled before it", {FloatKey(10, 0, 5.0f)}, 3.0f, 5.0f},
        {"on the first key", {FloatKey(0, 0, 1.0f), FloatKey(10, 0, 2.0f), FloatKey(20, 0, 3.0f)}, 0.0f, 1.0f},
        {"just before the second", {FloatKey(0, 0, 1.0f), FloatKey(10, 0, 2.0f), FloatKey(20, 0, 3.0f)}, 9.9f, 1.0f},
        {"on the second", {FloatKey(0, 0, 1.0f), FloatKey(10, 0, 2.0f), FloatKey(20, 0, 3.0f)}, 10.0f, 2.0f},
        {"past the last", {FloatKey(0, 0, 1.0f), FloatKey(10, 0, 2.0f), FloatKey(20, 0, 3.0f)}, 45.0f, 3.0f},
        {"before the first takes the last", {FloatKey(5, 0, 1.0f), FloatKey(10, 0, 2.0f)}, 2.0f, 2.0f},
        {"unknown interpolation steps", {FloatKey(0, 9, 1.0f), FloatKey(10, 0, 2.0f)}, 5.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Animated a(XMotion(100, 5, c.keys));  // mode 5: time runs unbounded, no wrap
        EXPECT_FLOAT_EQ(a.At(c.time)->x, c.expect) << c.what;
    }
}

TEST(SAChannelSampling, LinearByChannelKind) {
    struct Case {
        const char* what;
        int channel;
        uint32_t from, to;
        float time;  // of 10 frames between the keys
        uint32_t expect;
    };
    // Carries a float's bit pattern in a uint32_t, so that one table can hold float, integer,
    // angle and colour cases. Copying the bytes avoids reading a float through an integer pointer.
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    // Integers: halfway from 0 to 3 is 1.5, cut to 1; 0xFFFD reads as -3, so halfway is -1.5, cut
    // to -1. Angles count 65536 to a turn and take the shorter way: from 65000 to 500 is 1036
    // forward, so halfway is 65000 + 518 = 65518. The reverse starts at 500, goes back 518 and
    // meets the same value.
    const Case cases[] = {
        {"float", kChannelY, bits(10.0f), bits(20.0f), 2.5f, bits(12.5f)},
        {"int truncates", kChannelCell, 0, 3, 5.0f, 1},
        {"int truncates toward zero", kChannelCell, 0, 0xFFFD, 5.0f, 0xFFFFFFFF},
        {"int reads the low 16 bits signed", kChannelAtlas, 0x10002, 0xFFFFFFFE, 5.0f, 0},
        {"angle forward through 0", kChannelAngle, 65000, 500, 5.0f, 65518},
        {"angle backward through 0", kChannelAngle, 500, 65000, 5.0f, 65518},
        {"angle backward", kChannelAngle, 1000, 0, 2.5f, 750},
        // 10 - 10.5 reaches -0.5: counted from 65546 it truncates to 65535, not to 0.
        {"angle backward truncates below 0 the right way", kChannelAngle, 10, 65526, 5.25f, 65535},
        {"colour per byte", kChannelColour, 0x00000000, 0xFFFFFFFF, 5.0f, 0x7F7F7F7F},
        {"colour per byte, mixed", kChannelColour, 0xFF000000, 0x00FF0000, 5.0f, 0x7F7F0000},
    };
    for (const Case& c : cases) {
        // The earlier key's interpolation governs the span between two keys, so the 0 on the later
        // key does not turn the blend into a step.
        Animated a(fx::OneTrackMotion(100, 5, 1, c.channel, {IntKey(0, 1, c.from), IntKey(10, 0, c.to)}));
        SANodeState* s = a.At(c.time);
        uint32_t got = 0;
        switch (c.channel) {
            case kChannelY: std::memcpy(&got, &s->y, 4); break;
            case kChannelCell: got = static_cast<uint32_t>(s->cell); break;
            case kChannelAtlas: got = static_cast<uint32_t>(s->atlas); break;
            case kChannelAngle: got = s->angle; break;
            // Every byte is blended on its own, with no carry into its neighbour: halfway between
            // 0x00 and 0xFF is 127.5, cut to 0x7F, whichever direction that byte runs.
            case kChannelColour: got = s->colour; break;
        }
        EXPECT_EQ(got, c.expect) << c.what;
    }
}

TEST(SAChannelSampling, StepKeysStoreTheWholeValue) {
    // The angle keeps bits above the low 16, so it is not reduced to one turn here. The cell below
    // differs: of 0x1FFFF the low 16 bits, 0xFFFF, are read as signed and give -1.
    Animated angle(fx::OneTrackMotion(10, 0, 1, kChannelAngle, {IntKey(0, 0, 0x12345)}));
    EXPECT_EQ(angle.At(0.0f)->angle, 0x12345u);
    Animated cell(fx::OneTrackMotion(10, 0, 1, kChannelCell, {IntKey(0, 0, 0x1FFFF)}));
    EXPECT_EQ(cell.At(0.0f)->cell, -1);
    Animated visible(fx::OneTrackMotion(10, 0, 1, kChannelVisible, {IntKey(0, 0, 0x100)}));
    EXPECT_FALSE(visible.At(0.0f)->visible) << "only the low byte counts";
}

TEST(SAChannelSampling, BoolAndStringChannelsHoldTheirKeyWhateverTheMode) {
    // A blend would have no meaning for a bool: frame 5 keeps the 1 of frame 0, although the key
    // asks for interpolation 1.
    Animated visible(fx::OneTrackMotion(20, 0, 1, kChannelVisible, {IntKey(0, 1, 1), IntKey(10, 1, 0)}));
    EXPECT_TRUE(visible.At(5.0f)->visible);
    EXPECT_FALSE(visible.At(15.0f)->visible);

    KeyDesc a = StringKey(0, "alpha"), b = StringKey(10, "beta");
    a.interpolation = b.interpolation = kInterpCatmullRom;
    Animated text(fx::OneTrackMotion(20, 0, 1, kChannelUserString2, {a, b}));
    EXPECT_EQ(text.At(5.0f)->userString2, "alpha");
    EXPECT_EQ(text.At(12.0f)->userString2, "beta");
}

TEST(SAChannelSampling, CatmullRomThroughItsNeighbours) {
    // Values 1, 2, 4, 8 at frames 0, 10, 20, 30.
    std::vector<KeyDesc> keys = {FloatKey(0, 2, 1.0f), FloatKey(10, 2, 2.0f), FloatKey(20, 2, 4.0f),
                                 FloatKey(30, 2, 8.0f)};
    struct Case {
        const char* what;
        uint32_t mode, length;
        float time, expect;
    };
    // With P1 and P2 the keys around the time and P0 and P3 their outer neighbours, the weights at
    // the middle of a span are 1.125 for the inner two and -0.125 for the outer two, all halved.
    // For the first span that is 0.5 x (1.125 - 0.125 + 2.25 - 0.5) = 1.375. In the loop case P1
    // is 8, P0 is 4, and P2 and P3 wrap to 1 and 2, giving 4.6875.
    const Case cases[] = {
        // s = 0.25: 0.5 (2 x 1.734375 - 1 x 0.140625 + 4 x 0.453125 - 8 x 0.046875)
        {"inner span", 5, 100, 12.5f, 2.3828125f},
        {"on a key", 5, 100, 20.0f, 4.0f},
        // First span without loop: P0 is key 0 itself.
        {"first span clamps", 5, 100, 5.0f, 0.5f * (1.0f * 1.125f + 1.0f * -0.125f + 2.0f * 1.125f + 4.0f * -0.125f)},
        {"last key holds", 5, 100, 35.0f, 8.0f},
        // Loop of 40: the span from frame 30 runs to frame 0 + 40, neighbours wrap.
        {"loop wrap", kPlayLoop, 40, 35.0f, 0.5f * (8.0f * 1.125f + 4.0f * -0.125f + 1.0f * 1.125f + 2.0f * -0.125f)},
    };
    for (const Case& c : cases) {
        Animated a(XMotion(c.length, c.mode, keys));
        EXPECT_FLOAT_EQ(a.At(c.time)->x, c.expect) << c.what;
    }
    // In a loop all four neighbours of a lone key are the key itself, so the value has to stay
    // constant.
    Animated single(XMotion(40, kPlayLoop, {FloatKey(0, 2, 6.0f)}));
    EXPECT_EQ(single.At(17.0f)->x, 6.0f) << "a single key holds";
}

TEST(SAChannelSampling, LinearLoopWrapsToTheFirstKey) {
    // The closing span runs from frame 40 to frame 60, where the loop meets key 0 again. Time 70
    // wraps to 10, a quarter of the way from 0 to 40, hence 25.
    Animated a(XMotion(60, kPlayLoop, {FloatKey(0, 1, 0.0f), FloatKey(40, 1, 100.0f)}));
    EXPECT_FLOAT_EQ(a.At(50.0f)->x, 50.0f) << "from 100 at 40 back to 0 at 60";
    EXPECT_FLOAT_EQ(a.At(70.0f)->x, 25.0f) << "sampling wraps the time";
    Animated once(XMotion(60, kPlayOnce, {FloatKey(0, 1, 0.0f), FloatKey(40, 1, 100.0f)}));
    EXPECT_FLOAT_EQ(once.At(50.0f)->x, 100.0f) << "without loop the last key holds";
}

TEST(SAChannelSampling, KeysOnOneFrameHoldInsteadOfDividingByZero) {
    // The builder refuses such keys; a file can still hold them.
    for (uint16_t interp : {kInterpLinear, kInterpCatmullRom}) {
        Animated a(XMotion(100, 5, {FloatKey(5, interp, 3.0f), FloatKey(5, interp, 9.0f), FloatKey(20, 0, 1.0f)}));
        // Copied out at once, because the next At call samples into the same node state.
        const float x = a.At(2.0f)->x;
        EXPECT_TRUE(std::isfinite(x)) << interp;
        EXPECT_EQ(x, 3.0f) << interp;
        EXPECT_EQ(a.At(5.0f)->x, 9.0f) << "the later key stands for its frame";
    }
    // Here the span that closes the loop is empty too, from frame 0 to 0 + 0. The check asks for a
    // finite value and leaves open which key supplies it.
    Animated zero(XMotion(0, kPlayLoop, {FloatKey(0, 1, 3.0f), FloatKey(0, 1, 4.0f)}));
    EXPECT_TRUE(std::isfinite(zero.At(0.0f)->x)) << "a motion of length 0";
}

TEST(SAChannelSampling, LaterMotionWins) {
    tools::models::ModelDesc m = fx::FlatModel(1);
    m.motions.push_back(XMotion(10, 0, {FloatKey(0, 0, 1.0f)}));
    m.motions.push_back(XMotion(10, 0, {FloatKey(0, 0, 2.0f)}));
    SAModel model;
    ASSERT_TRUE(model.SetData(nullptr, fx::LoadModel(m)));
    // Both motions key the X of the same node. They are applied in their order in the model, so
    // motion 1 overwrites what motion 0 wrote.
    model.GetMotion(0)->SetActive(true);
    model.GetMotion(1)->SetActive(true);
    model.UpdateAnimation(0.0f, nullptr, nullptr);
    EXPECT_EQ(model.GetInstance()->GetNodeState(1)->x, 2.0f);
    // With the later motion off, the next update shows motion 0's value again, even though no time
    // passes.
    model.GetMotion(1)->SetActive(false);
    model.UpdateAnimation(0.0f, nullptr, nullptr);
    EXPECT_EQ(model.GetInstance()->GetNodeState(1)->x, 1.0f);
}
