// Evaluation keeps work from one frame to the next (each motion's wrapped
// time, each channel's key span). A model played on must read exactly what a
// fresh one evaluated at the same times reads.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/models/sa_model.h"
#include "tests/fixtures/sab_fixture.h"

namespace fx = fixtures::models;

using namespace qor::sa;
using tools::models::FloatKey;
using tools::models::IntKey;
using tools::models::StringKey;

namespace {

constexpr int kNodes = 4;

// Three motions over nodes 1..4 with every kind of channel, keys unevenly
// spaced, loop and play-once, a step key, two keys on the same frame.
tools::models::ModelDesc MixedModel() {
    tools::models::ModelDesc m = fx::FlatModel(kNodes);
    const uint32_t modes[3] = {kPlayLoop, kPlayOnce, kPlayLoop};
    const uint32_t lengths[3] = {50, 40, 23};
    for (int k = 0; k < 3; ++k) {
        tools::models::MotionDesc motion;
        motion.name = "m" + std::to_string(k);
        motion.length = lengths[k];
        for (uint32_t node = 1; node <= kNodes; ++node) {
            // Motion 0 leaves out node 3, motion 1 node 2, and motion 2 nodes 1 and 4. Every node
            // is thus driven by exactly two motions, and each motion meets nodes it has no track
            // for.
            if ((node + k) % 3 == 0) continue;
            tools::models::TrackDesc t;
            t.node = node;
            t.playMode = modes[k];
            const uint16_t frames[] = {0, 3, 3, 11, 12, 19};
            for (int j = 0; j < 6; ++j) {
                const uint16_t f = frames[j];
                if (f >= lengths[k]) break;
                // Cycles through the values 0 to 2 along the keys, starting at a different one
                // depending on node and motion.
                const uint16_t interp = static_cast<uint16_t>((j + node + k) % 3);
                t.channels[kChannelX].push_back(FloatKey(f, interp, 3.0f * f - node));
                t.channels[kChannelY].push_back(FloatKey(f, kInterpCatmullRom, 0.7f * f * f));
                // From frame 11 on the keys pass 65535 (60000 + 12221 = 72221), so the angle is
                // also interpolated across the 16-bit limit.
                t.channels[kChannelAngle].push_back(IntKey(f, interp, 60000u + f * 1111u));
                // At frame 19 the product exceeds 32 bits and wraps, which is well defined for
                // unsigned values.
                t.channels[kChannelColour].push_back(IntKey(f, interp, 0x10204080u * (f + 1)));
                t.channels[kChannelCell].push_back(IntKey(f, kInterpLinear, f % 2));
                t.channels[kChannelVisible].push_back(IntKey(f, interp, (f / 3) % 2));
                t.channels[kChannelUserString1].push_back(StringKey(f, "s" + std::to_string(f)));
            }
            motion.tracks.push_back(t);
        }
        m.motions.push_back(motion);
    }
    return m;
}

// Evaluates a fresh instance of `data` at the motion times of `played`.
void EvaluateFresh(SAModel& fresh, const std::shared_ptr<SAModelData>& data, SAModel& played) {
    // The data is set again on each call so that nothing remembered from the previous frame can
    // help the fresh model.
    fresh.SetData(nullptr, data);
    for (int k = 0; k < 3; ++k) {
        const SAMotionState* s = played.GetInstance()->GetMotionState(k);
        fresh.GetMotion(k)->SetActive(s->active);
        // Copies the time the played model has reached, so this must run after its update. Speeds
        // need no copying, because the step of 0 below moves nothing.
        fresh.GetMotion(k)->SetFrame(s->time);
    }
    fresh.UpdateAnimation(0.0f, nullptr, nullptr);
}

}  // namespace

TEST(SAFrameToFrame, PlayedModelReadsWhatAFreshOneReads) {
    auto data = fx::LoadModel(MixedModel());
    ASSERT_NE(data, nullptr);
    SAModel played, fresh;
    played.SetData(nullptr, data);
    const float speeds[3] = {1.0f, 0.75f, -1.25f};
    for (int k = 0; k < 3; ++k) {
        played.GetMotion(k)->SetActive(true);
        played.GetMotion(k)->SetSpeed(speeds[k]);
    }
    std::mt19937 rng(7);
    for (int frame = 0; frame < 600; ++frame) {
        // Jumps forwards, backwards and far outside the motions now and then.
        if (frame % 37 == 0) {
            const int k = frame % 3;
            const float jumps[] = {-3.5f, 0.0f, 18.99f, 3.0f, 1e6f, 49.999f};
            played.GetMotion(k)->SetFrame(jumps[rng() % 6]);
        }
        if (frame % 53 == 0) played.GetMotion(2)->SetActive(frame % 106 != 0);
        const float dt = frame % 5 == 0 ? static_cast<float>(rng() % 90) / 31.0f : 1.0f;
        played.UpdateAnimation(dt, nullptr, nullptr);
        EvaluateFresh(fresh, data, played);
        for (int i = 1; i <= kNodes; ++i)
            fx::ExpectSameNodeState(*played.GetInstance()->GetNodeState(i), *fresh.GetInstance()->GetNodeState(i),
                                    "frame " + std::to_string(frame) + " node " + std::to_string(i));
        if (testing::Test::HasFailure()) return;
    }
}

namespace {

// Moves motion 0 while the walk is between node 1 and node 2.
struct MoveMotionAtNode1 : libsa::Callback {
    float to = 0.0f;
    // Writes the time straight into the shared motion state, without going through the motion's
    // handle.
    void OnNode(SAModelInstance* instance, int32_t index, SANodeState*) override {
        if (index == 1) instance->GetMotionState(0)->time = to;
    }
};

}  // namespace

TEST(SAFrameToFrame, MotionMovedDuringTheWalkIsReadAtItsNewTime) {
    tools::models::ModelDesc m = fx::FlatModel(2);
    tools::models::MotionDesc motion = fx::OneTrackMotion(
        30, kPlayLoop, 1, kChannelX, {FloatKey(0, kInterpLinear, 0.0f), FloatKey(20, kInterpLinear, 40.0f)});
    // A copy with the same keys, so the two nodes can differ only through the time at which they
    // are read.
    tools::models::TrackDesc second = motion.tracks[0];
    second.node = 2;
    motion.tracks.push_back(second);
    m.motions.push_back(motion);
    auto data = fx::LoadModel(m);
    ASSERT_NE(data, nullptr);
    SAModel model;
    model.SetData(nullptr, data);
    model.GetMotion(0)->SetActive(true);
    model.GetMotion(0)->SetFrame(5.0f);
    MoveMotionAtNode1 move;
    move.to = 15.0f;
    model.UpdateAnimation(0.0f, nullptr, &move);
    // The keys rise 2 per frame. Node 1 was read at time 5 before the callback moved the motion,
    // giving 10.
    EXPECT_FLOAT_EQ(model.GetInstance()->GetNodeState(1)->x, 10.0f);
    // Read at 15. A wrapped time kept from node 1 would give 10 here, so the kept value has to be
    // checked against the motion's current time.
    EXPECT_FLOAT_EQ(model.GetInstance()->GetNodeState(2)->x, 30.0f);
}
