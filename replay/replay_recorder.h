#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/bin_data.h"
#include "replay/replay_format.h"

namespace replay {

// What a game hands over as it begins: the header's own values.
struct RecordingStart {
    int32_t playerType = 0;
    int32_t mode = 0;
    int32_t initialSeed = 0;
    bool autoBomb = false;
};

// The player's state as a stage begins.
struct StageStart {
    int32_t stage = 0;
    int32_t stageSeed = 0;
    uint64_t score = 0;
    int32_t lives = 0;
    int32_t bombs = 0;
    int32_t gemCounter = 0;
    int32_t peakGemCounter = 0;
    int32_t spareCounter = 0;
};

// Collects one normal game: the header, then per stage attempt its starting
// state and one game byte per stage frame. The game calls it with the
// values it copies; every call out of turn does nothing and says so.
class ReplayRecorder {
public:
    enum State : int { kIdle = 0, kBetweenStages = 1, kInStage = 2 };
    // Payloads as they are, for a file whose bytes do not depend on zlib.
    enum class Payloads { kPacked, kUnpacked };

    struct ReplayStageData {
        ReplayStageHeader header{};
        std::vector<uint8_t> input;
    };

    ReplayRecorder() { Reset(); }

    void Reset();
    bool BeginRecording(const RecordingStart& start);
    bool BeginStage(const StageStart& stage);
    bool RecordFrame(uint8_t byte);
    bool EndStage(int32_t slowFrames);
    bool Finish(const ReplayDate& date, int32_t progressIndex, uint64_t score);
    // The replay file, or an empty buffer unless a finished game is held.
    // The name is UTF-16, null or at most its first 15 units.
    qor::BinData Write(const char16_t* name, Payloads payloads = Payloads::kPacked) const;

    int GetState() const { return state_; }
    const ReplayHeader& GetHeader() const { return header_; }
    const std::vector<std::shared_ptr<ReplayStageData>>& GetStages() const { return stages_; }

private:
    int state_ = kIdle;
    ReplayHeader header_{};
    std::vector<std::shared_ptr<ReplayStageData>> stages_;
    // The file's unpacked size so far (packing never makes it larger): a
    // recording stops growing before readers would refuse it.
    uint64_t fileSize_ = 0;
};

}  // namespace replay
