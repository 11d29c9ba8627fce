#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/content/bin_data.h"
#include "engine/content/content_reader.h"
#include "engine/content/content_type.h"
#include "game/stage_format.h"

namespace game {

// C0 row: how the bullets of one volley position are made.
struct BulletDefinition {
    int32_t type = 0;  // 0..15; 16 or more makes the spawn fail
    float stackCount = 0;
    float speed = 0;
    float speedPerVolley = 0;
    float speedPerStack = 0;
    float acceleration = 0;
    float accelerationPerVolley = 0;
    float stackAcceleration = 0;
};

// C1 row. Angles are 16-bit angle units; the spread is in degrees.
struct BulletPattern {
    int32_t definition = 0;  // C0 row
    int32_t aimMode = 0;
    int32_t angle = 0;
    float spread = 0;
    int32_t angleStep = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t gap = 0;
    int32_t volleys = 0;
    int32_t interval = 0;
    int32_t volleyAimMode = 0;
    int32_t volleyAngle = 0;
};

struct EnemyHitSlot {
    int32_t node = 0;
    int32_t kind = 0;  // 0 unused, 1 body, 2 ground sensor, 3 armour, 4 armour and ground sensor
    float radius = 0;
};

// C3 row.
struct EnemyType {
    int32_t kind = 0;  // 3: the stage's last enemy
    bool ground = false;
    int32_t hitPoints = 0;
    int32_t score = 0;
    int32_t bulletCancelFrames = 0;
    int32_t crystals = 0;
    const char* modelName = nullptr;  // inside the file's bytes; null when the field is damaged
    int32_t drawLayer = 0;
    EnemyHitSlot slots[4];
};

// C5 row.
struct SpawnRecord {
    int32_t index = 0;  // its own row index in C5
    int32_t type = 0;
    int32_t mainEntry = 0;
    int32_t deathEntry = 0;
};

// C6 row.
struct GroupMember {
    int32_t frameOffset = 0;
    int32_t spawn = 0;
    float x = 0;
    float y = 0;
};

// C7 row.
struct EnemyGroup {
    int32_t firstMember = 0;
    int32_t memberCount = 0;
};

// A loaded stage file. The bytes stay as they were loaded (the entry is
// shared); string fields keep their file offsets and are resolved against
// the buffer when read. Every read is checked against the tables, so a
// caller gets nothing rather than bytes from outside the file.
class StageData {
public:
    StageData();
    virtual ~StageData();
    StageData(const StageData&) = delete;
    StageData& operator=(const StageData&) = delete;

    // False, and nothing loaded, when the file is not a sound stage file;
    // `why` then says which field at which offset is wrong.
    bool Load(std::shared_ptr<qor::BinData> bytes, std::string* why = nullptr);
    void Clear();
    bool IsLoaded() const { return bytes_ != nullptr; }
    const std::shared_ptr<qor::BinData>& GetBinData() const { return bytes_; }

    int GetBulletDefinitionCount() const { return rows_[stage_file::kBulletDefinitions]; }
    int GetBulletPatternCount() const { return rows_[stage_file::kBulletPatterns]; }
    int GetEnemyTypeCount() const { return rows_[stage_file::kEnemyTypes]; }
    int GetCodeSize() const { return codeWords_; }
    int GetSpawnRecordCount() const { return rows_[stage_file::kSpawnRecords]; }
    int GetGroupMemberCount() const { return rows_[stage_file::kGroupMembers]; }
    int GetGroupCount() const { return rows_[stage_file::kGroups]; }
    int GetTimelineSize() const { return timelineWords_; }

    std::optional<BulletDefinition> GetBulletDefinition(int index) const;
    std::optional<BulletPattern> GetBulletPattern(int index) const;
    std::optional<EnemyType> GetEnemyType(int index) const;
    std::optional<SpawnRecord> GetSpawnRecord(int index) const;
    std::optional<GroupMember> GetGroupMember(int index) const;
    std::optional<EnemyGroup> GetGroup(int index) const;

    // Script code: word pc of the program (pc counts words from the start
    // of the code). Operands are read as int, float or string field.
    // Inline: every script instruction reads its words through them.
    std::optional<int32_t> GetCodeWord(int pc) const {
        if (!base_ || pc < 0 || pc >= codeWords_) return std::nullopt;
        return CodeAt<int32_t>(pc);
    }
    std::optional<float> GetCodeFloat(int pc) const {
        if (!base_ || pc < 0 || pc >= codeWords_) return std::nullopt;
        return CodeAt<float>(pc);
    }
    const char* GetCodeString(int pc) const;

    // Timeline words from the first set marker on.
    std::optional<int32_t> GetTimelineWord(int index) const;
    const char* GetTimelineString(int index) const;

    // The 8-bit string at a file offset; null when the offset is outside the
    // file or the string runs to its end without a terminator.
    const char* GetString(uint32_t fileOffset) const;

    // Byte offset of a data chunk's body (C0..C8); 0 before a load.
    uint32_t GetBodyOffset(int chunk) const;
    bool IsRelocatedFlagSet() const { return relocatedFlag_; }

private:
    bool ParseChunks(std::string* why);
    bool CheckHeader(std::string* why);
    // Offset of row `index` of a table chunk, or nothing when out of range.
    std::optional<uint32_t> RowOffset(int chunk, int index) const;
    // A copy of that row's bytes.
    template <class Row>
    std::optional<Row> ReadRow(int chunk, int index) const;
    // A copy of the bytes at `offset`, which the caller has checked.
    template <class Record>
    Record ReadAt(uint32_t offset) const;
    // Code word pc, which the caller has checked, as a T.
    template <class T>
    T CodeAt(int pc) const {
        T v;
        std::memcpy(&v,
                    base_ + bodies_[stage_file::kCode] + sizeof(stage_file::TableHead) + 4 * static_cast<uint32_t>(pc),
                    sizeof v);
        return v;
    }

    std::shared_ptr<qor::BinData> bytes_;
    const uint8_t* base_ = nullptr;
    uint32_t size_ = 0;
    uint32_t bodies_[stage_file::kDataChunkCount] = {};
    uint32_t bodySizes_[stage_file::kDataChunkCount] = {};
    int32_t rows_[stage_file::kDataChunkCount] = {};
    int32_t codeWords_ = 0;
    int32_t timelineWords_ = 0;
    bool relocatedFlag_ = false;
};

// A new StageData over the bytes; empty when the file is rejected.
std::shared_ptr<StageData> LoadStageData(std::shared_ptr<qor::BinData> bytes, std::string* why = nullptr);

// Turns a ".bstg" archive entry into StageData (content type 7); empty when
// the file is rejected.
class ContentReaderStageData : public qor::content::IContentReader {
public:
    static constexpr int kTypeId = qor::content::ContentType::kStageData;
    static constexpr const char* kExtensions[] = {".bstg"};
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData> bytes) override;
};

}  // namespace game

template <>
struct qor::content::ContentTypeOf<game::StageData> {
    static constexpr int value = ContentType::kStageData;
};
