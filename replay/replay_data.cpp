#include "replay/replay_data.h"

#include <cstring>

#include "engine/content/compressed_block.h"

namespace replay {

namespace {

struct Chunk {
    char tag[4];
    const uint8_t* payload;
    uint32_t size;
};

// The chunk at `offset`; false when its header or its payload runs past the
// end of the data.
bool ChunkAt(const uint8_t* data, uint32_t size, uint32_t offset, Chunk* chunk) {
    if (offset > size || size - offset < kChunkHeaderSize) return false;
    std::memcpy(chunk->tag, data + offset, 4);
    std::memcpy(&chunk->size, data + offset + 4, 4);
    if (chunk->size > size - offset - kChunkHeaderSize) return false;
    chunk->payload = data + offset + kChunkHeaderSize;
    return true;
}

bool IsPacked(const uint8_t* payload, uint32_t size) { return size >= 8 && qor::IsCompressedBlock(payload); }

// Room for a packed block's recorded size, when the block could hold it and
// a replay may: 0 otherwise.
uint32_t CheckedUnpackedSize(const uint8_t* block, uint32_t size) {
    if (size < qor::kCompressedBlockHeaderSize) return 0;
    const uint32_t unpacked = qor::GetCompressedBlockSize(block);
    if (unpacked > kMaxReplayFileSize || unpacked > qor::MaxInflatedSize(size - qor::kCompressedBlockHeaderSize))
        return 0;
    return unpacked;
}

// The block unpacked into a buffer of its own; empty when it is damaged.
qor::BinData Unpack(const uint8_t* block, uint32_t size) {
    const uint32_t unpacked = CheckedUnpackedSize(block, size);
    if (unpacked == 0) return qor::BinData();
    qor::BinData out(unpacked, nullptr);
    // A stream that ends short of its recorded size is damaged too.
    if (qor::DecompressBlock(out.GetData(), unpacked, block, size) != unpacked) return qor::BinData();
    return out;
}

// One stage chunk's payload as a slot, or false when it is damaged.
bool ReadStage(const qor::BinData& data, const Chunk& chunk, ReplayData::StageSlot* slot) {
    qor::BinData held = data;
    const uint8_t* bytes = chunk.payload;
    uint32_t size = chunk.size;
    if (IsPacked(chunk.payload, chunk.size)) {
        held = Unpack(chunk.payload, chunk.size);
        bytes = held.GetData();
        size = held.GetSize();
    }
    if (!bytes || size < sizeof(ReplayStageHeader)) return false;
    ReplayStageHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.stage < kFirstReplayStage || header.stage > kLastReplayStage) return false;
    if (header.frameCount < 0 || static_cast<uint32_t>(header.frameCount) > size - sizeof header) return false;
    slot->filled = true;
    slot->data = held;
    slot->header = header;
    slot->input = bytes + sizeof header;
    slot->frameCount = static_cast<uint32_t>(header.frameCount);
    return true;
}

}  // namespace

bool ReplayData::ReadHeader(const qor::BinData& given) {
    data_ = qor::BinData();
    hasHeader_ = false;
    header_ = ReplayHeader{};
    stagesOffset_ = 0;
    slots_.clear();

    const uint8_t* p = given.GetCurrentPointer();
    const uint32_t n = given.GetRemaining();
    if (!p || n == 0 || n > kMaxReplayFileSize) return false;
    // A whole file may come as one packed block. Either way the bytes become
    // our own, so nobody else can move them under the stage slots.
    qor::BinData own;
    if (IsPacked(p, n)) {
        own = Unpack(p, n);
        if (own.GetSize() == 0) return false;
    } else {
        own.Append(p, n);
    }

    Chunk chunk;
    if (!ChunkAt(own.GetData(), own.GetSize(), 0, &chunk) || std::memcmp(chunk.tag, kHeaderChunkTag, 4) != 0)
        return false;
    if (IsPacked(chunk.payload, chunk.size)) {
        // Exactly one header: the block may not claim more, nor end short.
        if (qor::DecompressBlock(&header_, sizeof header_, chunk.payload, chunk.size) != sizeof header_) {
            header_ = ReplayHeader{};
            return false;
        }
    } else {
        if (chunk.size < sizeof header_) return false;
        std::memcpy(&header_, chunk.payload, sizeof header_);
    }
    data_ = own;
    stagesOffset_ = kChunkHeaderSize + chunk.size;
    hasHeader_ = true;
    return true;
}

bool ReplayData::LoadStages() {
    if (!hasHeader_) return false;
    std::vector<StageSlot> slots(kSlotCount);
    const uint8_t* d = data_.GetData();
    const uint32_t size = data_.GetSize();
    bool intact = false;
    bool damaged = false;
    // Every chunk up to "END ": a reloaded stage adds chunks beyond the
    // progress index's count, and the last of a stage wins.
    for (uint32_t offset = stagesOffset_; offset < size;) {
        Chunk chunk;
        if (!ChunkAt(d, size, offset, &chunk)) {
            damaged = true;
            break;
        }
        if (std::memcmp(chunk.tag, kEndChunkTag, 4) == 0) {
            intact = true;
            break;
        }
        if (std::memcmp(chunk.tag, kStageChunkTag, 4) != 0) return false;
        StageSlot slot;
        if (ReadStage(data_, chunk, &slot))
            slots[slot.header.stage] = std::move(slot);
        else
            damaged = true;
        offset += kChunkHeaderSize + chunk.size;
    }
    slots_ = std::move(slots);
    return intact && !damaged;
}

int ReplayData::GetStageCount() const {
    if (!hasHeader_ || header_.progressIndex < 0) return 0;
    return header_.progressIndex / 2;
}

const ReplayData::StageSlot* ReplayData::GetSlot(int stage) const {
    if (stage < 0 || stage >= GetSlotCount() || !slots_[stage].filled) return nullptr;
    return &slots_[stage];
}

const ReplayStageHeader* ReplayData::GetStageHeader(int stage) const {
    const StageSlot* slot = GetSlot(stage);
    return slot ? &slot->header : nullptr;
}

int ReplayData::GetFirstStage() const {
    for (int s = 1; s < GetSlotCount(); ++s)
        if (slots_[s].filled) return s;
    return 1;
}

bool ReplayData::StagesAgreeWithHeader() const {
    for (const StageSlot& slot : slots_)
        if (slot.filled && std::memcmp(slot.header.replayTags, &header_, sizeof slot.header.replayTags) != 0)
            return false;
    return true;
}

StartFault CheckStart(ReplayData* replay) {
    const ReplayHeader* header = replay ? replay->GetHeader() : nullptr;
    if (!header) return StartFault::kNoHeader;
    if (!IsPlayableHeader(*header)) return StartFault::kNotPlayable;
    if (!replay->HasStages()) replay->LoadStages();
    bool whole = false;
    for (int s = kFirstReplayStage; s <= kLastReplayStage; ++s) whole = whole || replay->GetSlot(s) != nullptr;
    if (!whole) return StartFault::kNoWholeStage;
    if (!replay->StagesAgreeWithHeader()) return StartFault::kStagesDisagree;
    return StartFault::kNone;
}

const char* DescribeStartFault(StartFault fault) {
    switch (fault) {
        case StartFault::kNone: return "can start";
        case StartFault::kNoHeader: return "has no replay header";
        case StartFault::kNotPlayable: return "is not a replay of this game (version, mode or shot type)";
        case StartFault::kNoWholeStage: return "holds no whole stage";
        case StartFault::kStagesDisagree: return "has stages whose shot type or mode differ from its header's";
    }
    return "cannot start";
}

std::u16string ReplayData::GetName() const {
    if (!hasHeader_) return {};
    size_t n = 0;
    while (n < 16 && header_.name[n] != 0) ++n;
    return std::u16string(header_.name, n);
}

}  // namespace replay
