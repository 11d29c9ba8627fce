#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/bin_data.h"
#include "replay/replay_format.h"

namespace replay {

// A replay read back from a file or a demonstration entry: its header and,
// once parsed, the recorded stages by stage number. Every size, offset and
// count in the bytes is checked before it is used; a damaged replay has no
// header, or keeps only the stages whose chunks are whole.
class ReplayData {
public:
    // Slots by stage number; only the stages the game has are filled.
    static constexpr int kSlotCount = 8;

    struct StageSlot {
        bool filled = false;
        qor::BinData data;           // holds the input bytes (the unpacked copy of a packed chunk)
        ReplayStageHeader header{};  // a copy: chunks need not be aligned
        const uint8_t* input = nullptr;
        // The header's frame count, which the stored bytes were checked to hold.
        uint32_t frameCount = 0;
    };

    ReplayData() = default;
    explicit ReplayData(const qor::BinData& data) { ReadHeader(data); }

    // Forgets everything, then reads the header chunk. The bytes are copied,
    // so whoever else holds the buffer may change it.
    bool ReadHeader(const qor::BinData& data);
    // Files every stage chunk up to "END " or the end of the data; a later
    // chunk of a stage replaces an earlier one. False without a header, on an
    // unknown chunk (no stage is kept then) or when a chunk was damaged.
    bool LoadStages();
    bool HasStages() const { return !slots_.empty(); }

    const ReplayHeader* GetHeader() const { return hasHeader_ ? &header_ : nullptr; }
    // The header's progress index / 2; 0 without a header.
    int GetStageCount() const;
    int GetSlotCount() const { return static_cast<int>(slots_.size()); }
    // Null for a stage out of range or not recorded.
    const StageSlot* GetSlot(int stage) const;
    const ReplayStageHeader* GetStageHeader(int stage) const;
    // The lowest recorded stage; 1 when none is.
    int GetFirstStage() const;
    // The player's name: up to the first zero unit, at most all 16 (a
    // damaged file need not end it).
    std::u16string GetName() const;

    // Whether every recorded stage carries the header's player type and mode
    // (its first 16 bytes); true when no stage is recorded.
    bool StagesAgreeWithHeader() const;

private:
    qor::BinData data_;
    bool hasHeader_ = false;
    ReplayHeader header_{};
    uint32_t stagesOffset_ = 0;  // where the chunk after "REP " starts
    std::vector<StageSlot> slots_;
};

// Why a replay cannot start a game. The menu, the demonstrations and the
// tools ask this one rule.
enum class StartFault {
    kNone,
    kNoHeader,        // no replay, or no header chunk that reads
    kNotPlayable,     // another version tag, an unknown mode or shot type
    kNoWholeStage,    // no stage chunk that is whole
    kStagesDisagree,  // a stage record gives another player type or mode
};

// Parses the stages first when they are not parsed yet.
StartFault CheckStart(ReplayData* replay);
inline bool CanStart(ReplayData* replay) { return CheckStart(replay) == StartFault::kNone; }
// What the fault means, for a message: "holds no whole stage".
const char* DescribeStartFault(StartFault fault);

}  // namespace replay
