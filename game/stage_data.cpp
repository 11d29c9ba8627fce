#include "game/stage_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace game {

using namespace stage_file;

StageData::StageData() = default;
StageData::~StageData() = default;

void StageData::Clear() {
    bytes_.reset();
    base_ = nullptr;
    size_ = 0;
    for (int c = 0; c < kDataChunkCount; ++c) {
        bodies_[c] = 0;
        bodySizes_[c] = 0;
        rows_[c] = 0;
    }
    codeWords_ = 0;
    timelineWords_ = 0;
    relocatedFlag_ = false;
}

bool StageData::Load(std::shared_ptr<qor::BinData> bytes) {
    Clear();
    if (!bytes || !bytes->GetData()) return false;
    base_ = bytes->GetData();
    size_ = bytes->GetSize();
    if (!ParseChunks()) {
        Clear();
        return false;
    }
    bytes_ = std::move(bytes);
    return true;
}

uint32_t StageData::Word(uint32_t offset) const {
    uint32_t w;
    std::memcpy(&w, base_ + offset, 4);
    return w;
}

float StageData::Float(uint32_t offset) const {
    float f;
    std::memcpy(&f, base_ + offset, 4);
    return f;
}

const char* StageData::GetString(uint32_t fileOffset) const {
    if (!base_ || fileOffset >= size_) return nullptr;
    const void* end = std::memchr(base_ + fileOffset, 0, size_ - fileOffset);
    return end ? reinterpret_cast<const char*>(base_ + fileOffset) : nullptr;
}

// The relocation list is checked, never applied: pointer fields keep their
// file offsets (pointers here are wider than the fields) and the shared
// entry must stay as it was loaded.
bool StageData::CheckHeader() {
    if (!base_ || size_ < kHeaderSize) return false;
    if (std::memcmp(base_, "BCHK", 4) != 0) return false;
    relocatedFlag_ = Word(kHeaderRelocatedFlagOffset) != 0;
    if (relocatedFlag_) return true;

    const uint64_t reloc = Word(kHeaderRelocationOffset);
    if (reloc + kChunkHeaderSize > size_) return false;
    const uint64_t chunkSize = Word(static_cast<uint32_t>(reloc) + 4);
    if (chunkSize < kChunkHeaderSize || reloc + chunkSize > size_) return false;
    const uint64_t count = Word(static_cast<uint32_t>(reloc) + 8);
    if (kChunkHeaderSize + count * 4 > chunkSize) return false;

    std::vector<uint32_t> fields;
    fields.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t field = Word(static_cast<uint32_t>(reloc + kChunkHeaderSize + 4 * i));
        if (static_cast<uint64_t>(field) + 4 > size_) return false;
        if (!GetString(Word(field))) return false;
        fields.push_back(field);
    }
    // A field listed twice would be moved twice and point nowhere.
    std::sort(fields.begin(), fields.end());
    return std::adjacent_find(fields.begin(), fields.end()) == fields.end();
}

bool StageData::ParseChunks() {
    if (!CheckHeader()) return false;
    const uint32_t headerSize = Word(kHeaderChunkSizeOffset);
    if (headerSize < kHeaderSize) return false;
    uint64_t chunk = headerSize;
    for (int c = 0; c < kDataChunkCount; ++c) {
        if (chunk + kChunkHeaderSize > size_) return false;
        const uint64_t chunkSize = Word(static_cast<uint32_t>(chunk) + 4);
        if (chunkSize < kChunkHeaderSize || chunk + chunkSize > size_) return false;
        const uint32_t body = static_cast<uint32_t>(chunk + kChunkHeaderSize);
        const uint32_t bodySize = static_cast<uint32_t>(chunkSize - kChunkHeaderSize);
        bodies_[c] = body;
        bodySizes_[c] = bodySize;
        if (c == kTimeline) {
            timelineWords_ = static_cast<int32_t>(bodySize / 4);
        } else if (c == kCode) {
            // The code's table head is skipped; its length is the chunk's.
            codeWords_ = bodySize >= kTableHeadSize ? static_cast<int32_t>((bodySize - kTableHeadSize) / 4) : 0;
        } else if (kRowSize[c] != 0 && bodySize >= kTableHeadSize) {
            const int32_t rows = static_cast<int32_t>(Word(body));
            if (rows < 0) return false;
            if (kTableHeadSize + static_cast<uint64_t>(rows) * kRowSize[c] > bodySize) return false;
            rows_[c] = rows;
        }
        chunk += chunkSize;
    }
    return true;
}

uint32_t StageData::GetBodyOffset(int chunk) const {
    return chunk >= 0 && chunk < kDataChunkCount ? bodies_[chunk] : 0;
}

std::optional<uint32_t> StageData::RowOffset(int chunk, int index) const {
    if (!base_ || index < 0 || index >= rows_[chunk]) return std::nullopt;
    return bodies_[chunk] + kTableHeadSize + static_cast<uint32_t>(index) * kRowSize[chunk];
}

std::optional<BulletSpec> StageData::GetBulletSpec(int index) const {
    const auto row = RowOffset(kBulletSpecs, index);
    if (!row) return std::nullopt;
    const uint32_t r = *row;
    BulletSpec s;
    s.type = static_cast<int32_t>(Word(r + 4));
    s.stackCount = Float(r + 8);
    s.speed = Float(r + 12);
    s.speedPerVolley = Float(r + 16);
    s.speedPerStack = Float(r + 20);
    s.acceleration = Float(r + 24);
    s.accelerationPerVolley = Float(r + 28);
    s.stackAcceleration = Float(r + 32);
    return s;
}

std::optional<BulletPattern> StageData::GetBulletPattern(int index) const {
    const auto row = RowOffset(kBulletPatterns, index);
    if (!row) return std::nullopt;
    const uint32_t r = *row;
    BulletPattern p;
    p.spec = static_cast<int32_t>(Word(r + 4));
    p.aimMode = static_cast<int32_t>(Word(r + 8));
    p.angle = static_cast<int32_t>(Word(r + 12));
    p.spread = Float(r + 16);
    p.angleStep = static_cast<int32_t>(Word(r + 20));
    p.rows = static_cast<int32_t>(Word(r + 24));
    p.columns = static_cast<int32_t>(Word(r + 28));
    p.gap = static_cast<int32_t>(Word(r + 32));
    p.volleys = static_cast<int32_t>(Word(r + 36));
    p.interval = static_cast<int32_t>(Word(r + 40));
    p.volleyAimMode = static_cast<int32_t>(Word(r + 44));
    p.volleyAngle = static_cast<int32_t>(Word(r + 48));
    return p;
}

std::optional<EnemyType> StageData::GetEnemyType(int index) const {
    const auto row = RowOffset(kEnemyTypes, index);
    if (!row) return std::nullopt;
    const uint32_t r = *row;
    EnemyType t;
    t.kind = static_cast<int32_t>(Word(r + 4));
    t.ground = base_[r + 8] != 0;
    t.hitPoints = static_cast<int32_t>(Word(r + 12));
    t.score = static_cast<int32_t>(Word(r + 16));
    t.bulletCancelFrames = static_cast<int32_t>(Word(r + 20));
    t.crystals = static_cast<int32_t>(Word(r + 24));
    t.modelName = GetString(Word(r + kEnemyTypeModelNameOffset));
    t.drawLayer = static_cast<int32_t>(Word(r + 44));
    for (int k = 0; k < 4; ++k) {
        const uint32_t s = r + 48 + 16 * static_cast<uint32_t>(k);
        t.slots[k].node = static_cast<int32_t>(Word(s));
        t.slots[k].kind = static_cast<int32_t>(Word(s + 4));
        t.slots[k].radius = Float(s + 8);
    }
    return t;
}

std::optional<SpawnRecord> StageData::GetSpawnRecord(int index) const {
    const auto row = RowOffset(kSpawnRecords, index);
    if (!row) return std::nullopt;
    const uint32_t r = *row;
    SpawnRecord s;
    s.index = index;
    s.type = static_cast<int32_t>(Word(r + 4));
    s.mainEntry = static_cast<int32_t>(Word(r + 8));
    s.deathEntry = static_cast<int32_t>(Word(r + 12));
    return s;
}

std::optional<GroupMember> StageData::GetGroupMember(int index) const {
    const auto row = RowOffset(kGroupMembers, index);
    if (!row) return std::nullopt;
    const uint32_t r = *row;
    GroupMember m;
    m.frameOffset = static_cast<int32_t>(Word(r));
    m.spawn = static_cast<int32_t>(Word(r + 4));
    m.x = Float(r + 8);
    m.y = Float(r + 12);
    return m;
}

std::optional<EnemyGroup> StageData::GetGroup(int index) const {
    const auto row = RowOffset(kGroups, index);
    if (!row) return std::nullopt;
    const uint32_t r = *row;
    EnemyGroup g;
    g.firstMember = static_cast<int32_t>(Word(r + 4));
    g.memberCount = static_cast<int32_t>(Word(r + 8));
    return g;
}

std::optional<int32_t> StageData::GetCodeWord(int pc) const {
    if (!base_ || pc < 0 || pc >= codeWords_) return std::nullopt;
    return static_cast<int32_t>(Word(bodies_[kCode] + kTableHeadSize + 4 * static_cast<uint32_t>(pc)));
}

std::optional<float> StageData::GetCodeFloat(int pc) const {
    if (!base_ || pc < 0 || pc >= codeWords_) return std::nullopt;
    return Float(bodies_[kCode] + kTableHeadSize + 4 * static_cast<uint32_t>(pc));
}

const char* StageData::GetCodeString(int pc) const {
    const auto w = GetCodeWord(pc);
    return w ? GetString(static_cast<uint32_t>(*w)) : nullptr;
}

std::optional<int32_t> StageData::GetTimelineWord(int index) const {
    if (!base_ || index < 0 || index >= timelineWords_) return std::nullopt;
    return static_cast<int32_t>(Word(bodies_[kTimeline] + 4 * static_cast<uint32_t>(index)));
}

const char* StageData::GetTimelineString(int index) const {
    const auto w = GetTimelineWord(index);
    return w ? GetString(static_cast<uint32_t>(*w)) : nullptr;
}

std::shared_ptr<StageData> LoadStageData(std::shared_ptr<qor::BinData> bytes) {
    auto data = std::make_shared<StageData>();
    if (!data->Load(std::move(bytes))) return nullptr;
    return data;
}

std::shared_ptr<void> ContentReaderStageData::Read(const char*, std::shared_ptr<qor::BinData> bytes) {
    return LoadStageData(std::move(bytes));
}

}  // namespace game
