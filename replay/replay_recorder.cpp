/*
 * Builds a replay in memory and turns it into file bytes. The calls must run in order:
 * BeginRecording, then for each stage attempt BeginStage, RecordFrame once per frame and EndStage,
 * then Finish, after which Write can serialize the result. state_ enforces that order, and a call
 * out of turn returns false without changing anything. fileSize_ grows alongside the data, so a
 * stage or input row that would pass kMaxReplayFileSize is refused before it is stored.
 */
#include "replay/replay_recorder.h"

#include <cstring>

namespace replay {

namespace {

constexpr uint64_t kEmptyFileSize = ChunkLength(sizeof(ReplayHeader)) + kEndChunkSize;
constexpr uint64_t kEmptyStageChunkSize = ChunkLength(sizeof(ReplayStageHeader));
// Input bytes are stored in rows of 16.
constexpr uint64_t kInputRow = 16;

void AppendU32(qor::BinData* out, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    out->Append(b, 4);
}

// One chunk around a payload, packed unless asked not to or packing does
// not pay (the packed form is then larger than the bytes themselves).
void AppendChunk(qor::BinData* out, const char (&tag)[4], qor::BinData payload, ReplayRecorder::Payloads payloads) {
    if (payloads == ReplayRecorder::Payloads::kPacked) payload.Compress();
    const uint32_t p = payload.GetSize();
    const uint32_t length = static_cast<uint32_t>(ChunkLength(p));
    out->Append(tag, 4);
    AppendU32(out, length - kChunkHeaderSize);
    if (p > 0) out->Append(payload.GetData(), p);
    for (uint32_t i = p + kChunkHeaderSize; i < length; ++i) PadChunk(out);
}

}  // namespace

void ReplayRecorder::Reset() {
    state_ = kIdle;
    header_ = ReplayHeader{};
    stages_.clear();
    fileSize_ = kEmptyFileSize;
}

// Accepted in any state: the Reset drops whatever was held, even a recording still under way.
bool ReplayRecorder::BeginRecording(const RecordingStart& start) {
    Reset();
    std::memcpy(header_.tag, kHeaderTag, 4);
    std::memcpy(header_.version, kVersionTag, 4);
    header_.playerType = start.playerType;
    header_.mode = start.mode;
    header_.progressIndex = 2;
    header_.initialSeed = start.initialSeed;
    header_.autoBomb = start.autoBomb ? 1 : 0;
    state_ = kBetweenStages;
    return true;
}

bool ReplayRecorder::BeginStage(const StageStart& s) {
    if (state_ != kBetweenStages) return false;
    // Checked before anything is created, so a refusal leaves the state at kBetweenStages and
    // Finish can still close the recording.
    if (fileSize_ + kEmptyStageChunkSize > kMaxReplayFileSize) return false;
    auto record = std::make_shared<ReplayStageData>();
    ReplayStageHeader& h = record->header;
    std::memcpy(h.replayTags, &header_, sizeof h.replayTags);
    h.stage = s.stage;
    h.stageSeed = s.stageSeed;
    h.score = s.score;
    h.lives = s.lives;
    h.bombs = s.bombs;
    h.gemCounter = s.gemCounter;
    h.peakGemCounter = s.peakGemCounter;
    h.spareCounter = s.spareCounter;
    stages_.push_back(std::move(record));
    fileSize_ += kEmptyStageChunkSize;
    state_ = kInStage;
    return true;
}

bool ReplayRecorder::RecordFrame(uint8_t byte) {
    if (state_ != kInStage) return false;
    std::vector<uint8_t>& input = stages_.back()->input;
    // Space is charged by whole rows. Byte 1 opens a row and adds 16 to fileSize_, bytes 2 to 16
    // add nothing, and byte 17 adds 16 again. A refused row leaves the state at kInStage, so
    // EndStage still works.
    const bool newRow = input.size() % kInputRow == 0;
    if (newRow && fileSize_ + kInputRow > kMaxReplayFileSize) return false;
    input.push_back(byte);
    if (newRow) fileSize_ += kInputRow;
    return true;
}

bool ReplayRecorder::EndStage(int32_t slowFrames) {
    if (state_ != kInStage) return false;
    ReplayStageData& record = *stages_.back();
    // The true count is kept because Write pads the input to whole rows, after which its length no
    // longer tells how many frames there were.
    record.header.frameCount = static_cast<int32_t>(record.input.size());
    record.header.slowFrameCount = slowFrames;
    state_ = kBetweenStages;
    return true;
}

bool ReplayRecorder::Finish(const ReplayDate& date, int32_t progressIndex, uint64_t score) {
    if (state_ != kBetweenStages) return false;
    header_.progressIndex = progressIndex;
    header_.score = score;
    header_.date = date;
    // Wrapping sums, as 32-bit counters would; no recording reaches them.
    uint32_t frames = 0, slow = 0;
    for (const auto& record : stages_) {
        frames += static_cast<uint32_t>(record->header.frameCount);
        slow += static_cast<uint32_t>(record->header.slowFrameCount);
    }
    header_.totalFrames = static_cast<int32_t>(frames);
    header_.totalSlowFrames = static_cast<int32_t>(slow);
    // kIdle together with the header tag that BeginRecording set is what Write takes as a finished
    // game; the stages stay until Reset.
    state_ = kIdle;
    return true;
}

qor::BinData ReplayRecorder::Write(const char16_t* name, Payloads payloads) const {
    // Idle with no tags: nothing was ever recorded (or it was reset).
    if (state_ != kIdle || std::memcmp(header_.tag, kHeaderTag, 4) != 0) return qor::BinData();
    // The name goes into a copy, so one recording can be written repeatedly under different names.
    // Zeroing first leaves the unused units at 0, and a null name leaves them all 0.
    ReplayHeader header = header_;
    std::memset(header.name, 0, sizeof header.name);
    for (int i = 0; name && i < 15 && name[i] != 0; ++i) header.name[i] = name[i];

    qor::BinData out;
    qor::BinData headerPayload;
    headerPayload.Write104(&header);
    AppendChunk(&out, kHeaderChunkTag, headerPayload, payloads);

    for (const auto& record : stages_) {
        qor::BinData payload;
        payload.Write96(&record->header);
        if (!record->input.empty()) payload.Append(record->input.data(), static_cast<uint32_t>(record->input.size()));
        while (payload.GetSize() % kInputRow != 0) PadChunk(&payload);
        AppendChunk(&out, kStageChunkTag, payload, payloads);
    }

    out.Append(kEndChunkTag, 4);
    AppendU32(&out, 4);
    for (int i = 0; i < 8; ++i) PadChunk(&out);
    return out;
}

}  // namespace replay
