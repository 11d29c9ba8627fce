#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

namespace qor {
class BinData;
}

// Records of a replay file: a header, one record per played stage, and the
// chunks that carry them. Writer and readers share these, and the records
// mirror the file's bytes exactly (little-endian), so they are copied in and
// out whole.
namespace replay {

static_assert(std::endian::native == std::endian::little, "the records are copied to and from the file as they are");

// When the game ended; all zero until then.
struct ReplayDate {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t zero;
};
static_assert(sizeof(ReplayDate) == 8);

struct ReplayHeader {
    char tag[4];      // "151 "
    char version[4];  // "100 "
    int32_t playerType;
    int32_t mode;
    int32_t progressIndex;  // 2 per stage reached; 2 until the game is finished
    int32_t initialSeed;
    uint64_t score;
    ReplayDate date;
    int32_t totalFrames;
    int32_t totalSlowFrames;
    int32_t autoBomb;  // 1 on, 0 off
    uint8_t reserved[20];
    char16_t name[16];  // at most 15 units, then zeros
};
static_assert(sizeof(ReplayHeader) == 104);
static_assert(offsetof(ReplayHeader, playerType) == 8 && offsetof(ReplayHeader, progressIndex) == 16 &&
              offsetof(ReplayHeader, score) == 24 && offsetof(ReplayHeader, date) == 32);
static_assert(offsetof(ReplayHeader, totalFrames) == 40 && offsetof(ReplayHeader, autoBomb) == 48 &&
              offsetof(ReplayHeader, name) == 72);

// The player's state as a stage began, and how long the stage ran.
struct ReplayStageHeader {
    uint8_t replayTags[16];  // the header's first 16 bytes
    int32_t stage;
    int32_t stageSeed;
    uint64_t score;
    int32_t lives;
    int32_t bombs;
    int32_t gemCounter;
    int32_t peakGemCounter;
    int32_t spareCounter;
    int32_t zero;
    int32_t frameCount;  // input bytes that follow the record
    int32_t slowFrameCount;
    uint8_t reserved[32];
};
static_assert(sizeof(ReplayStageHeader) == 96);
static_assert(offsetof(ReplayStageHeader, stage) == 16 && offsetof(ReplayStageHeader, score) == 24 &&
              offsetof(ReplayStageHeader, lives) == 32 && offsetof(ReplayStageHeader, spareCounter) == 48);
static_assert(offsetof(ReplayStageHeader, frameCount) == 56 && offsetof(ReplayStageHeader, slowFrameCount) == 60 &&
              offsetof(ReplayStageHeader, reserved) == 64);

constexpr char kHeaderTag[4] = {'1', '5', '1', ' '};
constexpr char kVersionTag[4] = {'1', '0', '0', ' '};
constexpr char kHeaderChunkTag[4] = {'R', 'E', 'P', ' '};
constexpr char kStageChunkTag[4] = {'R', 'E', 'P', 'S'};
constexpr char kEndChunkTag[4] = {'E', 'N', 'D', ' '};

// A chunk: tag, size of what follows, payload, zeros up to a multiple of 16.
constexpr uint32_t kChunkHeaderSize = 8;
// Whole chunk length for a payload of p bytes.
constexpr uint64_t ChunkLength(uint64_t payload) { return (payload + kChunkHeaderSize + 15) & ~uint64_t{15}; }
// The last chunk: "END ", a size field of 4 and 8 zero bytes.
constexpr uint32_t kEndChunkSize = 16;

// Nothing the game writes comes near this; a file above it is not a replay,
// and nothing in one may unpack beyond it.
constexpr uint32_t kMaxReplayFileSize = 16u * 1024 * 1024;

// One zero byte of chunk padding.
void PadChunk(qor::BinData* out);

// The stages a replay can hold: the game has five.
constexpr int32_t kFirstReplayStage = 1;
constexpr int32_t kLastReplayStage = 5;

// Whether the game can start a game from this header: this game's version
// tag, and the modes and shot types it knows. Any auto-bomb word other than
// 0 means on.
bool IsPlayableHeader(const ReplayHeader& header);

}  // namespace replay
