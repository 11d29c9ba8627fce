/*
 * Drives the replay recorder through its states and checks what it accepts, what it stores and
 * when it stops growing. A recording runs from BeginRecording through pairs of BeginStage and
 * EndStage, with frames in between, to Finish, after which Write gives the file. A table tries
 * each operation from four starting places and compares snapshots, so a refused call is seen to
 * leave the recorder as it was. The other tests read the header and the stage records directly,
 * and the last one fills a recording up to the size limit of the reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "replay/replay_recorder.h"

namespace {

using replay::ReplayRecorder;

const replay::RecordingStart kStart{1, 1, 0, true};
const replay::StageStart kStage1{1, 0, 0, 3, 2, 0, 0, 0};
// The values differ from one another, so two fields swapped on their way into the stage header
// would show.
const replay::StageStart kStage2{2, 0, 123'456, 2, 1, 500, 700, 9};
const replay::ReplayDate kDate{2024, 5, 17, 21, 3, 58, 0};

// Everything the recorder holds, to see that a refused call changed nothing.
std::vector<uint8_t> Snapshot(const ReplayRecorder& r) {
    // The raw bytes are compared for one and the same recorder before and after a call, so a
    // change in any header field is noticed without naming the fields.
    std::vector<uint8_t> s(reinterpret_cast<const uint8_t*>(&r.GetHeader()),
                           reinterpret_cast<const uint8_t*>(&r.GetHeader()) + sizeof(replay::ReplayHeader));
    s.push_back(static_cast<uint8_t>(r.GetState()));
    for (const auto& stage : r.GetStages()) {
        const auto* h = reinterpret_cast<const uint8_t*>(&stage->header);
        s.insert(s.end(), h, h + sizeof stage->header);
        s.insert(s.end(), stage->input.begin(), stage->input.end());
    }
    return s;
}

// The four places a recorder can be in.
enum Where { kFresh, kBetweenStages, kInStage, kFinished };

// Expects a fresh recorder and takes it one step further for each place. Fresh and finished both
// report state 0 and differ in what is stored, so the place cannot be told from GetState alone.
void Bring(ReplayRecorder* r, Where where) {
    if (where == kFresh) return;
    r->BeginRecording(kStart);
    r->BeginStage(kStage1);
    r->RecordFrame(0x81);
    if (where == kInStage) return;
    r->EndStage(4);
    if (where == kBetweenStages) return;
    r->Finish(kDate, 4, 1000);
}

const char* Name(Where w) {
    switch (w) {
        case kFresh: return "fresh";
        case kBetweenStages: return "between stages";
        case kInStage: return "in a stage";
        case kFinished: return "finished";
    }
    return "?";
}

// The call returns whether the recorder accepted the operation, which gives the table one form for
// functions with different results.
struct Op {
    const char* name;
    std::function<bool(ReplayRecorder*)> call;
};

// Reset returns nothing and counts as done from every place.
const Op kReset{"Reset", [](ReplayRecorder* r) {
                    r->Reset();
                    return true;
                }};
const Op kBeginRecording{"BeginRecording", [](ReplayRecorder* r) { return r->BeginRecording(kStart); }};
const Op kBeginStage{"BeginStage", [](ReplayRecorder* r) { return r->BeginStage(kStage2); }};
const Op kRecordFrame{"RecordFrame", [](ReplayRecorder* r) { return r->RecordFrame(0x42); }};
const Op kEndStage{"EndStage", [](ReplayRecorder* r) { return r->EndStage(7); }};
const Op kFinish{"Finish", [](ReplayRecorder* r) { return r->Finish(kDate, 6, 99); }};
// Write has no success flag; a refusal shows as an empty buffer.
const Op kWrite{"Write", [](ReplayRecorder* r) { return r->Write(u"ACE").GetSize() > 0; }};

TEST(ReplayRecorder, EveryOperationInEveryState) {
    // clang-format off
    struct Case {
        Where where;
        // A pointer, so the loop can recognise Write by its address; std::function objects cannot
        // be compared with each other.
        const Op* op;
        bool done;
        int stateAfter;
    } cases[] = {
        {kFresh, &kReset, true, 0},          {kBetweenStages, &kReset, true, 0},
        {kInStage, &kReset, true, 0},        {kFinished, &kReset, true, 0},
        {kFresh, &kBeginRecording, true, 1}, {kBetweenStages, &kBeginRecording, true, 1},
        {kInStage, &kBeginRecording, true, 1}, {kFinished, &kBeginRecording, true, 1},
        {kFresh, &kBeginStage, false, 0},    {kBetweenStages, &kBeginStage, true, 2},
        {kInStage, &kBeginStage, false, 2},  {kFinished, &kBeginStage, false, 0},
        {kFresh, &kRecordFrame, false, 0},   {kBetweenStages, &kRecordFrame, false, 1},
        {kInStage, &kRecordFrame, true, 2},  {kFinished, &kRecordFrame, false, 0},
        {kFresh, &kEndStage, false, 0},      {kBetweenStages, &kEndStage, false, 1},
        {kInStage, &kEndStage, true, 1},     {kFinished, &kEndStage, false, 0},
        {kFresh, &kFinish, false, 0},        {kBetweenStages, &kFinish, true, 0},
        {kInStage, &kFinish, false, 2},      {kFinished, &kFinish, false, 0},
        // Only a finished game is written; a recorder that never began has no header to write.
        {kFresh, &kWrite, false, 0},         {kBetweenStages, &kWrite, false, 1},
        {kInStage, &kWrite, false, 2},       {kFinished, &kWrite, true, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op->name) + " " + Name(c.where));
        ReplayRecorder r;
        Bring(&r, c.where);
        // Must be taken before the call, and after the recorder was brought to its place.
        const std::vector<uint8_t> before = Snapshot(r);
        EXPECT_EQ(c.op->call(&r), c.done);
        EXPECT_EQ(r.GetState(), c.stateAfter);
        // Write is included when it succeeds too: it builds the file from the recording without
        // altering it.
        if (!c.done || c.op == &kWrite) {
            EXPECT_EQ(Snapshot(r), before) << "a refused call (or Write) changes nothing";
        }
    }
}

TEST(ReplayRecorder, TheHeaderAndEachStageRecordTakeTheValuesGiven) {
    ReplayRecorder r;
    ASSERT_TRUE(r.BeginRecording({1, 1, 0, true}));
    const replay::ReplayHeader& h = r.GetHeader();
    // The tags are four characters without a terminating zero, so the length has to be given.
    EXPECT_EQ(std::string(h.tag, 4), "151 ");
    EXPECT_EQ(std::string(h.version, 4), "100 ");
    EXPECT_EQ(h.playerType, 1);
    EXPECT_EQ(h.mode, 1);
    EXPECT_EQ(h.progressIndex, 2) << "2 until the game is finished";
    EXPECT_EQ(h.autoBomb, 1);
    EXPECT_EQ(h.score, 0u);

    ASSERT_TRUE(r.BeginStage(kStage2));
    const replay::ReplayStageHeader& s = r.GetStages().back()->header;
    // 16 bytes are the two tags of four characters, then the player type and the mode, four bytes
    // each.
    EXPECT_EQ(std::memcmp(s.replayTags, &h, 16), 0) << "the header's tags, player type and mode";
    EXPECT_EQ(s.stage, 2);
    EXPECT_EQ(s.score, 123'456u);
    EXPECT_EQ(s.lives, 2);
    EXPECT_EQ(s.bombs, 1);
    EXPECT_EQ(s.gemCounter, 500);
    EXPECT_EQ(s.peakGemCounter, 700);
    EXPECT_EQ(s.spareCounter, 9);
    EXPECT_EQ(s.frameCount, 0) << "open";
}

TEST(ReplayRecorder, FinishStampsTheEndAndTotalsTheStages) {
    ReplayRecorder r;
    r.BeginRecording(kStart);
    const struct { int frames, slow; } stages[] = {{700, 5}, {0, 0}, {1234, 40}};
    for (const auto& s : stages) {
        // The same start is used three times: the recorder keeps a record for each call and does
        // not merge those with equal stage numbers.
        r.BeginStage(kStage1);
        // The input byte wraps after 256 frames, which does not matter here as the frames are just
        // counted.
        for (int i = 0; i < s.frames; ++i) r.RecordFrame(static_cast<uint8_t>(i));
        r.EndStage(s.slow);
    }
    // The score is above 4,294,967,295, so it would be cut if it passed through 32 bits anywhere.
    ASSERT_TRUE(r.Finish(kDate, 6, 4'321'000'000ull));
    const replay::ReplayHeader& h = r.GetHeader();
    EXPECT_EQ(h.progressIndex, 6);
    EXPECT_EQ(h.score, 4'321'000'000ull);
    EXPECT_EQ(std::memcmp(&h.date, &kDate, 8), 0);
    EXPECT_EQ(h.totalFrames, 700 + 0 + 1234);
    EXPECT_EQ(h.totalSlowFrames, 5 + 0 + 40);
    ASSERT_EQ(r.GetStages().size(), 3u);
    EXPECT_EQ(r.GetStages()[0]->header.frameCount, 700);
    EXPECT_EQ(r.GetStages()[1]->header.frameCount, 0) << "a stage with no frame";
    EXPECT_EQ(r.GetStages()[2]->header.slowFrameCount, 40);
}

TEST(ReplayRecorder, RecordingAgainDropsWhatWasRecorded) {
    ReplayRecorder r;
    Bring(&r, kFinished);
    // No Reset is needed in between: beginning again clears the stages, the score and the progress
    // index by itself.
    ASSERT_TRUE(r.BeginRecording({0, 0, 0, false}));
    EXPECT_TRUE(r.GetStages().empty());
    EXPECT_EQ(r.GetHeader().progressIndex, 2);
    EXPECT_EQ(r.GetHeader().score, 0u);
    EXPECT_EQ(r.GetHeader().autoBomb, 0);
    ASSERT_TRUE(r.BeginStage(kStage1));
    EXPECT_EQ(r.GetStages().size(), 1u);
}

TEST(ReplayRecorder, StopsGrowingBeforeReadersWouldRefuseTheFile) {
    ReplayRecorder r;
    r.BeginRecording(kStart);
    r.BeginStage(kStage1);
    // Counts accepted frames; the refused one that ends the loop is not stored, so the header's
    // total must equal this number.
    size_t recorded = 0;
    while (r.RecordFrame(0x80)) ++recorded;
    // Being full refuses new data but not the closing calls, so a game that reaches the limit can
    // still be finished and written.
    ASSERT_TRUE(r.EndStage(0));
    EXPECT_FALSE(r.BeginStage(kStage2)) << "no room for another stage record";
    ASSERT_TRUE(r.Finish(kDate, 2, 0));
    // Unpacked, because equal input bytes would shrink when packed and the file size would say
    // nothing about the limit.
    const qor::BinData file = r.Write(nullptr, ReplayRecorder::Payloads::kUnpacked);
    EXPECT_LE(file.GetSize(), replay::kMaxReplayFileSize);
    // Chunks fill multiples of 16, so with the check above one size is left: the largest such
    // multiple within the limit. The recorder neither goes over it nor gives up early.
    EXPECT_GT(file.GetSize(), replay::kMaxReplayFileSize - 16);
    EXPECT_EQ(static_cast<size_t>(r.GetHeader().totalFrames), recorded);
}

}  // namespace
