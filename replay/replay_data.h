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
    static constexpr int kSlotCount = 8;  // stage numbers 1..7; slot 0 stays empty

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

private:
    qor::BinData data_;
    bool hasHeader_ = false;
    ReplayHeader header_{};
    uint32_t stagesOffset_ = 0;  // where the chunk after "REP " starts
    std::vector<StageSlot> slots_;
};

}  // namespace replay
