/*
 * Checks a stage file held in memory and then reads records out of it on demand. Load runs
 * CheckHeader and ParseChunks, which note where each chunk's body lies and how many rows or words
 * it has. The getters test their index against those counts and copy fields out of the raw bytes,
 * so nothing is unpacked ahead of time. Strings are handed out as pointers into the same bytes,
 * which the object keeps alive through `bytes_`.
 */
#include "game/stage_data.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace game {

using namespace stage_file;

StageData::StageData() = default;
StageData::~StageData() = default;

// Brings back the empty state, in which all counts are 0 and `base_` is null, so the row, timeline
// and string getters find nothing.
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

namespace {
// Always returns false, so a check can report and leave in one statement. `why` may be null.
bool Fail(std::string* why, const std::string& what, uint64_t offset) {
    if (why) *why = "bstg: " + what + " (offset " + std::to_string(offset) + ")";
    return false;
}
}  // namespace

// Whatever was loaded before is dropped first, even if the new bytes are then refused.
bool StageData::Load(std::shared_ptr<qor::BinData> bytes, std::string* why) {
    Clear();
    if (!bytes || !bytes->GetData()) return Fail(why, "no bytes", 0);
    // Parsing reads through `base_`, so it is set before the checks. The parameter keeps the bytes
    // alive until they move into `bytes_`; on failure Clear removes the raw pointer before they
    // are let go.
    base_ = bytes->GetData();
    size_ = bytes->GetSize();
    if (!ParseChunks(why)) {
        Clear();
        return false;
    }
    bytes_ = std::move(bytes);
    return true;
}

// Copies the record with memcpy because a file offset need not be aligned for its type. There is
// no bounds check here: the caller must have shown that the whole record lies inside the file.
template <class Record>
Record StageData::ReadAt(uint32_t offset) const {
    Record r;
    std::memcpy(&r, base_ + offset, sizeof r);
    return r;
}

// Returns null for an offset outside the file or a string with no terminator before the file's
// end. The result points into the loaded bytes and lasts no longer than they do.
const char* StageData::GetString(uint32_t fileOffset) const {
    if (!base_ || fileOffset >= size_) return nullptr;
    // The offset test above keeps this remaining length from wrapping below zero.
    const void* end = std::memchr(base_ + fileOffset, 0, size_ - fileOffset);
    return end ? reinterpret_cast<const char*>(base_ + fileOffset) : nullptr;
}

// The relocation list is checked, never applied: pointer fields keep their
// file offsets (pointers here are wider than the fields) and the shared
// entry must stay as it was loaded.
bool StageData::CheckHeader(std::string* why) {
    if (!base_ || size_ < sizeof(FileHeader))
        return Fail(why, std::to_string(size_) + " bytes, shorter than the file header", 0);
    const auto header = ReadAt<FileHeader>(0);
    if (std::memcmp(header.tag, kFileTag, 4) != 0) return Fail(why, "no stage file tag", 0);
    relocatedFlag_ = header.relocated != 0;
    // A file marked as relocated passes on its tag alone, and its relocation list is not looked
    // at.
    if (relocatedFlag_) return true;

    // Held in 64 bits so that adding a chunk header's size cannot wrap round and slip under the
    // file size.
    const uint64_t reloc = header.relocation;
    if (reloc + sizeof(ChunkHeader) > size_) return Fail(why, "the relocation list lies past the end", reloc);
    const auto chunk = ReadAt<ChunkHeader>(static_cast<uint32_t>(reloc));
    if (chunk.size < sizeof(ChunkHeader) || reloc + chunk.size > size_)
        return Fail(why, "the relocation chunk's size " + std::to_string(chunk.size) + " does not fit the file", reloc);
    // The count is held against the chunk's size before it sizes the vector and drives the loop.
    const uint64_t count = chunk.count;
    if (sizeof(ChunkHeader) + count * sizeof(RelocationEntry) > chunk.size)
        return Fail(why, std::to_string(count) + " relocations do not fit their chunk", reloc);

    std::vector<uint32_t> fields;
    fields.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const auto field =
            ReadAt<RelocationEntry>(static_cast<uint32_t>(reloc + sizeof(ChunkHeader) + sizeof(RelocationEntry) * i));
        const uint64_t at = reloc + sizeof(ChunkHeader) + sizeof(RelocationEntry) * i;
        // Each field is four bytes wide: in a file of 100 bytes, 96 is the last offset accepted.
        if (static_cast<uint64_t>(field) + 4 > size_)
            return Fail(why, "relocation " + std::to_string(i) + " names a field past the end", at);
        // Two steps: the entry gives the field's offset, and the field holds the offset of its
        // string.
        if (!GetString(ReadAt<uint32_t>(field)))
            return Fail(why, "relocation " + std::to_string(i) + " points at no string ending inside the file", field);
        fields.push_back(field);
    }
    // A field listed twice would be moved twice and point nowhere.
    std::sort(fields.begin(), fields.end());
    // Sorting has put equal offsets side by side, so comparing neighbours finds any repeat.
    const auto twice = std::adjacent_find(fields.begin(), fields.end());
    if (twice != fields.end()) return Fail(why, "a field is listed twice in the relocations", *twice);
    return true;
}

// Walks the data chunks in their fixed order, each starting where the one before ends. Any failure
// returns at once with some fields already filled, which is why Load clears afterwards.
bool StageData::ParseChunks(std::string* why) {
    if (!CheckHeader(why)) return false;
    const uint32_t headerSize = ReadAt<FileHeader>(0).headerSize;
    if (headerSize < sizeof(FileHeader))
        return Fail(why, "header size " + std::to_string(headerSize) + " is below the header's own", 0);
    uint64_t chunk = headerSize;
    for (int c = 0; c < kDataChunkCount; ++c) {
        const std::string name = std::string("chunk ") + kChunkTags[c];
        if (chunk + sizeof(ChunkHeader) > size_) return Fail(why, name + " lies past the end", chunk);
        const uint64_t chunkSize = ReadAt<ChunkHeader>(static_cast<uint32_t>(chunk)).size;
        // The lower limit keeps the body size below from wrapping and makes each step of the walk
        // move forward.
        if (chunkSize < sizeof(ChunkHeader) || chunk + chunkSize > size_)
            return Fail(why, name + "'s size " + std::to_string(chunkSize) + " does not fit the file", chunk);
        const uint32_t body = static_cast<uint32_t>(chunk + sizeof(ChunkHeader));
        const uint32_t bodySize = static_cast<uint32_t>(chunkSize - sizeof(ChunkHeader));
        bodies_[c] = body;
        bodySizes_[c] = bodySize;
        if (c == kTimeline) {
            // Whole words only: a body of 10 bytes holds 2 words, and the last 2 bytes are
            // ignored.
            timelineWords_ = static_cast<int32_t>(bodySize / 4);
        } else if (c == kCode) {
            // The code's table head is skipped; its length is the chunk's.
            codeWords_ = bodySize >= sizeof(TableHead) ? static_cast<int32_t>((bodySize - sizeof(TableHead)) / 4) : 0;
        } else if (kRowSize[c] != 0 && bodySize >= sizeof(TableHead)) {
            // A chunk whose row size is 0, or whose body is too short for a table head, never gets
            // here and keeps its count of 0, so no row of it can be read.
            const int32_t rows = ReadAt<TableHead>(body).rowCount;
            if (rows < 0) return Fail(why, name + " has a negative row count", body);
            // Widening the row count to 64 bits before multiplying keeps a huge count from
            // wrapping into one that seems to fit.
            if (sizeof(TableHead) + static_cast<uint64_t>(rows) * kRowSize[c] > bodySize)
                return Fail(why, name + "'s " + std::to_string(rows) + " rows do not fit its body", body);
            rows_[c] = rows;
        }
        chunk += chunkSize;
    }
    return true;
}

// Gives 0 for a chunk number out of range, and also for a chunk when nothing is loaded.
uint32_t StageData::GetBodyOffset(int chunk) const {
    return chunk >= 0 && chunk < kDataChunkCount ? bodies_[chunk] : 0;
}

// Only `index` is range-checked; `chunk` must be a valid chunk number. ParseChunks has shown that
// all counted rows fit their body, so an accepted index always gives a whole row inside the file.
std::optional<uint32_t> StageData::RowOffset(int chunk, int index) const {
    if (!base_ || index < 0 || index >= rows_[chunk]) return std::nullopt;
    return bodies_[chunk] + static_cast<uint32_t>(sizeof(TableHead)) + static_cast<uint32_t>(index) * kRowSize[chunk];
}

// `Row` must be the record type that belongs to `chunk`, since the offset is worked out from
// kRowSize and not from the type.
template <class Row>
std::optional<Row> StageData::ReadRow(int chunk, int index) const {
    const auto at = RowOffset(chunk, index);
    if (!at) return std::nullopt;
    return ReadAt<Row>(*at);
}

std::optional<BulletDefinition> StageData::GetBulletDefinition(int index) const {
    const auto row = ReadRow<BulletDefinitionRow>(kBulletDefinitions, index);
    if (!row) return std::nullopt;
    BulletDefinition d;
    d.type = row->type;
    d.stackCount = row->stackCount;
    d.speed = row->speed;
    d.speedPerVolley = row->speedPerVolley;
    d.speedPerStack = row->speedPerStack;
    d.acceleration = row->acceleration;
    d.accelerationPerVolley = row->accelerationPerVolley;
    d.stackAcceleration = row->stackAcceleration;
    return d;
}

std::optional<BulletPattern> StageData::GetBulletPattern(int index) const {
    const auto row = ReadRow<BulletPatternRow>(kBulletPatterns, index);
    if (!row) return std::nullopt;
    BulletPattern p;
    p.definition = row->definition;
    p.aimMode = row->aimMode;
    p.angle = row->angle;
    p.spread = row->spread;
    p.angleStep = row->angleStep;
    p.rows = row->rows;
    p.columns = row->columns;
    p.gap = row->gap;
    p.volleys = row->volleys;
    p.interval = row->interval;
    p.volleyAimMode = row->volleyAimMode;
    p.volleyAngle = row->volleyAngle;
    return p;
}

std::optional<EnemyType> StageData::GetEnemyType(int index) const {
    const auto row = ReadRow<EnemyTypeRow>(kEnemyTypes, index);
    if (!row) return std::nullopt;
    EnemyType t;
    t.kind = row->kind;
    t.ground = row->ground != 0;
    t.hitPoints = row->hitPoints;
    t.score = row->score;
    t.bulletCancelFrames = row->bulletCancelFrames;
    t.crystals = row->crystals;
    // The row stores a file offset, which GetString turns into text, or null if no string ends
    // inside the file.
    t.modelName = GetString(row->modelName);
    t.drawLayer = row->drawLayer;
    for (int k = 0; k < 4; ++k) {
        t.slots[k].node = row->slots[k].node;
        t.slots[k].kind = row->slots[k].kind;
        t.slots[k].radius = row->slots[k].radius;
    }
    return t;
}

std::optional<SpawnRecord> StageData::GetSpawnRecord(int index) const {
    const auto row = ReadRow<SpawnRow>(kSpawnRecords, index);
    if (!row) return std::nullopt;
    SpawnRecord s;
    // The row does not carry its own number, so the index asked for is noted in the record.
    s.index = index;
    s.type = row->type;
    s.mainEntry = row->mainEntry;
    s.deathEntry = row->deathEntry;
    return s;
}

std::optional<GroupMember> StageData::GetGroupMember(int index) const {
    const auto row = ReadRow<GroupMemberRow>(kGroupMembers, index);
    if (!row) return std::nullopt;
    GroupMember m;
    m.frameOffset = row->frameOffset;
    m.spawn = row->spawn;
    m.x = row->x;
    m.y = row->y;
    return m;
}

// The member range is passed on as the file has it; GetGroupMember returns nothing for an index
// outside its table.
std::optional<EnemyGroup> StageData::GetGroup(int index) const {
    const auto row = ReadRow<GroupRow>(kGroups, index);
    if (!row) return std::nullopt;
    EnemyGroup g;
    g.firstMember = row->firstMember;
    g.memberCount = row->memberCount;
    return g;
}

// The code word at `pc` is taken as a file offset. Null means either that there is no such word or
// that it points at no valid string.
const char* StageData::GetCodeString(int pc) const {
    const auto w = GetCodeWord(pc);
    return w ? GetString(static_cast<uint32_t>(*w)) : nullptr;
}

std::optional<int32_t> StageData::GetTimelineWord(int index) const {
    if (!base_ || index < 0 || index >= timelineWords_) return std::nullopt;
    // Timeline words start right at the body, with no table head to skip: with the body at offset
    // 200, word 3 is read from 212.
    return ReadAt<int32_t>(bodies_[kTimeline] + 4 * static_cast<uint32_t>(index));
}

const char* StageData::GetTimelineString(int index) const {
    const auto w = GetTimelineWord(index);
    return w ? GetString(static_cast<uint32_t>(*w)) : nullptr;
}

// Returns null on failure, with the reason in `why` if one was given, so a caller never receives a
// half-loaded stage.
std::shared_ptr<StageData> LoadStageData(std::shared_ptr<qor::BinData> bytes, std::string* why) {
    auto data = std::make_shared<StageData>();
    if (!data->Load(std::move(bytes), why)) return nullptr;
    return data;
}

// The name argument is ignored. The shared pointer to void still destroys a StageData properly,
// because it keeps the deleter it was made with.
std::shared_ptr<void> ContentReaderStageData::Read(const char*, std::shared_ptr<qor::BinData> bytes) {
    std::string why;
    auto stage = LoadStageData(std::move(bytes), &why);
    if (!stage) Refuse(std::move(why));
    return stage;
}

}  // namespace game
