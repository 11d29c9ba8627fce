// Replay files and demonstration entries: the header, the stage chunks and
// every byte a replayed stage reads must stay inside what the reader holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/content/bin_data.h"
#include "game/replay_input.h"
#include "replay/replay_data.h"
#include "replay/replay_recorder.h"

namespace {

// A game of three stages (one of them reloaded), in both forms; inputs
// with an odd first byte are byte edits of one, so they reach past the
// header into the stage chunks.
const std::vector<uint8_t>& BaseReplay(bool packed) {
    static const auto make = [](bool pack) {
        replay::ReplayRecorder r;
        r.BeginRecording({1, 0, 0, true});
        const int32_t stages[] = {1, 2, 2, 3};
        for (int32_t s : stages) {
            r.BeginStage({s, 0, 100u * s, 3, 2, 10, 20, 0});
            for (int i = 0; i < 40 * s; ++i) r.RecordFrame(static_cast<uint8_t>(i * 37));
            r.EndStage(s);
        }
        r.Finish({2024, 1, 2, 3, 4, 5, 0}, 6, 999);
        const qor::BinData file = r.Write(
            u"FUZZ", pack ? replay::ReplayRecorder::Payloads::kPacked : replay::ReplayRecorder::Payloads::kUnpacked);
        return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
    };
    static const std::vector<uint8_t> plain = make(false), squeezed = make(true);
    return packed ? squeezed : plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes;
    if (size > 0 && (data[0] & 1)) {
        bytes = BaseReplay(data[0] & 2);
        for (size_t i = 1; i < size; ++i) bytes[(i - 1) % bytes.size()] ^= data[i];
        if (size > 1 && (data[1] & 0x80)) bytes.resize(data[1] % bytes.size());
    } else {
        bytes.assign(data, data + size);
    }
    qor::BinData file;
    if (!bytes.empty()) file.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    replay::ReplayData replay(file);
    const bool header = replay.GetHeader() != nullptr;
    replay.LoadStages();
    if (!header && replay.HasStages()) std::abort();
    replay.GetName();
    // The rule a game starts by holds only for a replay with a whole stage
    // of the five, and never reads past what the replay holds.
    if (replay::CanStart(&replay)) {
        bool whole = false;
        for (int s = replay::kFirstReplayStage; s <= replay::kLastReplayStage; ++s)
            whole = whole || replay.GetSlot(s) != nullptr;
        if (!whole || !header) std::abort();
    }
    for (int stage = -1; stage <= replay::ReplayData::kSlotCount; ++stage) {
        const replay::ReplayData::StageSlot* slot = replay.GetSlot(stage);
        if (slot &&
            (!slot->data.GetData() || slot->input + slot->frameCount > slot->data.GetData() + slot->data.GetSize()))
            std::abort();
        // As the stage reads it: the first and last frames it may reach,
        // and those just outside, which read as no input.
        const int64_t frames = slot ? slot->frameCount : 0;
        for (int64_t f = -2; f < frames + 2; ++f) {
            if (f == 64 && frames > 128) f = frames - 64;
            const uint8_t b = game::ReplayByteAt(replay, stage, static_cast<int32_t>(f));
            const bool recorded = slot && f >= 0 && f < frames;
            if (b != (recorded ? slot->input[f] : 0)) std::abort();
        }
    }
    return 0;
}
