#pragma once
#include <cstddef>
#include <cstdint>

// Layout of a stage file (.bstg), shared by the reader and the assembler.
// All words are 32-bit little-endian; every offset is a byte offset from the
// first byte of the file. The structs mirror the bytes exactly; the reader
// copies a record out of the buffer (which need not be aligned) before use.
namespace game::stage_file {

struct FileHeader {
    char tag[4];          // "BCHK"
    uint32_t headerSize;  // = offset of the first data chunk
    uint32_t reserved[3];
    uint32_t extraChunk;  // a further chunk (the string pool in our files)
    uint32_t relocation;  // offset of the relocation chunk
    uint32_t relocated;   // nonzero: the pointer fields were relocated already
};
static_assert(sizeof(FileHeader) == 32);
static_assert(offsetof(FileHeader, headerSize) == 4 && offsetof(FileHeader, extraChunk) == 20);
static_assert(offsetof(FileHeader, relocation) == 24 && offsetof(FileHeader, relocated) == 28);

// Every chunk after the header starts with one; its body follows.
struct ChunkHeader {
    char tag[4];     // never read: it names the chunk for whoever looks at the bytes
    uint32_t size;   // of the whole chunk, this header included
    uint32_t count;  // entries of the string pool and relocation chunks; 0 elsewhere
    uint32_t reserved;
};
static_assert(sizeof(ChunkHeader) == 16);

// The body of a table chunk starts with one; the rows follow.
struct TableHead {
    int32_t rowCount;  // the code chunk holds its word count here, which nobody reads
    uint32_t reserved[3];
};
static_assert(sizeof(TableHead) == 16);

// The relocation chunk's body: `count` words, each the file offset of a
// field that holds the file offset of an 8-bit string.
using RelocationEntry = uint32_t;

struct BulletDefinitionRow {
    uint32_t reserved0;
    int32_t type;
    float stackCount;
    float speed;
    float speedPerVolley;
    float speedPerStack;
    float acceleration;
    float accelerationPerVolley;
    float stackAcceleration;
    uint32_t reserved1[3];
};
static_assert(sizeof(BulletDefinitionRow) == 48);
static_assert(offsetof(BulletDefinitionRow, type) == 4 && offsetof(BulletDefinitionRow, stackAcceleration) == 32);

struct BulletPatternRow {
    uint32_t reserved0;
    int32_t definition;  // row of the bullet definitions
    int32_t aimMode;
    int32_t angle;
    float spread;
    int32_t angleStep;
    int32_t rows;
    int32_t columns;
    int32_t gap;
    int32_t volleys;
    int32_t interval;
    int32_t volleyAimMode;
    int32_t volleyAngle;
    uint32_t reserved1[3];
};
static_assert(sizeof(BulletPatternRow) == 64);
static_assert(offsetof(BulletPatternRow, definition) == 4 && offsetof(BulletPatternRow, volleyAngle) == 48);

struct HitSlotRow {
    int32_t node;
    int32_t kind;
    float radius;
    uint32_t reserved;
};
static_assert(sizeof(HitSlotRow) == 16);

struct EnemyTypeRow {
    uint32_t reserved0;
    int32_t kind;
    uint8_t ground;  // only this byte of the word is read
    uint8_t reserved1[3];
    int32_t hitPoints;
    int32_t score;
    int32_t bulletCancelFrames;
    int32_t crystals;
    uint32_t reserved2[3];
    uint32_t modelName;  // string field
    int32_t drawLayer;
    HitSlotRow slots[4];
};
static_assert(sizeof(EnemyTypeRow) == 112);
static_assert(offsetof(EnemyTypeRow, ground) == 8 && offsetof(EnemyTypeRow, crystals) == 24);
static_assert(offsetof(EnemyTypeRow, modelName) == 40 && offsetof(EnemyTypeRow, slots) == 48);

struct SpawnRow {
    uint32_t reserved0;
    int32_t type;
    int32_t mainEntry;   // code word index
    int32_t deathEntry;  // code word index
};
static_assert(sizeof(SpawnRow) == 16);

struct GroupMemberRow {
    int32_t frameOffset;
    int32_t spawn;
    float x;
    float y;
};
static_assert(sizeof(GroupMemberRow) == 16);

struct GroupRow {
    uint32_t reserved0;
    int32_t firstMember;
    int32_t memberCount;
    uint32_t reserved1;
};
static_assert(sizeof(GroupRow) == 16);

// The nine data chunks, in file order from the header's headerSize on.
enum Chunk : int {
    kBulletDefinitions = 0,
    kBulletPatterns = 1,
    kUnused = 2,
    kEnemyTypes = 3,
    kCode = 4,  // table head, then the script's words
    kSpawnRecords = 5,
    kGroupMembers = 6,
    kGroups = 7,
    kTimeline = 8,  // no table head: the sets start at the body
};
constexpr int kDataChunkCount = 9;

// Row sizes of the table chunks (the code's rows are its words; 0 for the
// chunks without rows).
// clang-format off
constexpr uint32_t kRowSize[kDataChunkCount] = {
    sizeof(BulletDefinitionRow), sizeof(BulletPatternRow), 0, sizeof(EnemyTypeRow), sizeof(uint32_t),
    sizeof(SpawnRow), sizeof(GroupMemberRow), sizeof(GroupRow), 0,
};
// clang-format on

constexpr char kFileTag[] = "BCHK";
constexpr char kChunkTags[kDataChunkCount][5] = {"BLSP", "BLPT", "RSVD", "ENTP", "CODE",
                                                 "SPWN", "MEMB", "GRUP", "TMLN"};
constexpr char kStringPoolTag[] = "STRS";
constexpr char kRelocationTag[] = "RELC";

}  // namespace game::stage_file
