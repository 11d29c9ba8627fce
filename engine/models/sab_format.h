/*
 * Lays out the image as fixed-size records, several of them followed by arrays whose lengths they
 * carry. An atlas is followed by its cells, a motion by its tracks and a track by its keys. A
 * key's value is untyped; the channel it belongs to selects, through kChannelKinds, how sampling
 * reads it. The static_asserts stop the build if a record's size drifts from the file's.
 */
#pragma once
#include <cstddef>
#include <cstdint>

// Records of a .sab model image. The image is read in place, so these mirror
// the bytes exactly (little-endian, 4-byte aligned); string fields hold
// indices into the string table, never pointers.
namespace qor::sa {

struct SabHeader {
    uint32_t reserved0;
    uint32_t reserved1;
    uint32_t stringTableOffset;
    uint32_t resolved;  // 0 in a file; we never write it
    uint32_t reserved2;
    uint32_t nodeCount;
    uint32_t atlasCount;
    uint32_t motionCount;
};
static_assert(sizeof(SabHeader) == 32);

struct SabDrawOrder {
    uint32_t reserved;
    // Three entries take 8 + 12 = 20 bytes, which SabDrawOrderSize pads to 32; six fill 32
    // exactly.
    uint32_t count;
    // int32_t entries[count] follow
};
static_assert(sizeof(SabDrawOrder) == 8);

// Bytes of the draw-order block of n entries: 8 + 4n rounded up to 16.
constexpr uint32_t SabDrawOrderSize(uint32_t n) { return n <= 2 ? 16u : ((n + 1) & ~3u) * 4u + 16u; }

// One bit each, so a mask can hold any mix: 0x1 | 0x8 = 0x9 is visible and angle.
enum SabInherit : uint16_t {
    kInheritVisible = 0x1,
    kInheritPosition = 0x2,
    kInheritScale = 0x4,
    kInheritAngle = 0x8,
    kInheritColour = 0x10,
};

struct SabNode {
    uint32_t reserved0;
    uint32_t name;
    int16_t index;
    int16_t parent;
    int16_t firstChild;
    int16_t nextSibling;
    uint32_t kind;
    uint32_t filter;
    uint32_t blend;
    int16_t layer;
    uint16_t inherit;
    uint32_t visible;
    uint32_t angle;
    float x;
    float y;
    float scaleX;
    float scaleY;
    float pivotX;
    float pivotY;
    uint32_t colour;
    int16_t atlas;
    int16_t cell;
    float width;
    float height;
    float uOffset;
    float vOffset;
    uint32_t userString1;
    uint32_t userString2;
    float userValue1;
    float userValue2;
    uint32_t reserved1[2];
};
static_assert(sizeof(SabNode) == 112);
// Offsets are checked too, since swapping two fields of equal size would leave sizeof unchanged.
static_assert(offsetof(SabNode, kind) == 16 && offsetof(SabNode, layer) == 28 && offsetof(SabNode, colour) == 64);
static_assert(offsetof(SabNode, atlas) == 68 && offsetof(SabNode, userString1) == 88 &&
              offsetof(SabNode, userValue2) == 100);

struct SabCell {
    uint32_t reserved0;
    uint32_t name;
    uint32_t reserved1[2];
    float u0;
    float v0;
    float u1;
    float v1;
};
static_assert(sizeof(SabCell) == 32);

struct SabAtlas {
    uint32_t reserved0[3];
    int32_t cellCount;
    uint32_t name;
    uint32_t textureName;
    uint32_t reserved1[2];
    // SabCell cells[cellCount] follow
};
static_assert(sizeof(SabAtlas) == 32);

struct SabKey {
    uint16_t frame;
    uint16_t interpolation;
    // Raw bits: a float channel reads 0x3F800000 as 1.0, while interpolating an int channel takes
    // the low 16 bits as signed, so 0xFFFF counts as -1.
    uint32_t value;
};
static_assert(sizeof(SabKey) == 8);

// Part of the file layout: 19 two-byte counts in SabTrack end at byte 20 + 38 = 58, and reserved2
// fills the rest up to 64.
constexpr int kChannelCount = 19;

struct SabTrack {
    uint32_t reserved0;
    uint32_t node;
    uint32_t reserved1;
    uint32_t playMode;
    uint32_t keyCount;
    uint16_t channelKeyCounts[kChannelCount];
    uint16_t reserved2[3];
    // SabKey keys[keyCount] follow
};
static_assert(sizeof(SabTrack) == 64);
static_assert(offsetof(SabTrack, channelKeyCounts) == 20);

struct SabMotion {
    uint32_t reserved0;
    uint32_t name;
    int32_t trackCount;
    uint32_t length;
    // SabTrack tracks[trackCount] follow
};
static_assert(sizeof(SabMotion) == 16);

struct SabStringTable {
    uint32_t reserved0;
    uint32_t count;
    uint32_t reserved1[2];
    // uint16_t offsets[count], then the NUL-terminated strings
};
static_assert(sizeof(SabStringTable) == 16);

// AddTrack and Finish treat a motion without tracks as kPlayLoop only in playMode_; its loop flag
// stays false.
enum SabPlayMode : uint32_t { kPlayLoop = 0, kPlayOnce = 1 };

// MakeSegment steps bool and string channels whatever the mode, and samples Catmull-Rom linearly
// on other non-float channels. A value outside these three holds the key.
enum SabInterpolation : uint16_t { kInterpStep = 0, kInterpLinear = 1, kInterpCatmullRom = 2 };

enum class ChannelKind { Bool, Int, Float, Angle, Colour, String };

// Each number is a position in kChannelKinds, so both must keep the same order: kChannelColour is
// 8, and entry 8 is Colour.
enum SabChannel : int {
    kChannelVisible = 0,
    kChannelX,
    kChannelY,
    kChannelAngle,
    kChannelScaleX,
    kChannelScaleY,
    kChannelPivotX,
    kChannelPivotY,
    kChannelColour,
    kChannelAtlas,
    kChannelCell,
    kChannelWidth,
    kChannelHeight,
    kChannelUOffset,
    kChannelVOffset,
    kChannelUserString1,
    kChannelUserString2,
    kChannelUserValue1,
    kChannelUserValue2,
};

// clang-format off
constexpr ChannelKind kChannelKinds[kChannelCount] = {
    ChannelKind::Bool,  ChannelKind::Float, ChannelKind::Float,  ChannelKind::Angle,  ChannelKind::Float,
    ChannelKind::Float, ChannelKind::Float, ChannelKind::Float,  ChannelKind::Colour, ChannelKind::Int,
    ChannelKind::Int,   ChannelKind::Float, ChannelKind::Float,  ChannelKind::Float,  ChannelKind::Float,
    ChannelKind::String, ChannelKind::String, ChannelKind::Float, ChannelKind::Float,
};
// clang-format on

}  // namespace qor::sa
