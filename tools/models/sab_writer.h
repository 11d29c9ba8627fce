#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/models/sab_format.h"

// Writes .sab model images from a description held in memory. The writer puts
// down exactly what it is given (tests use that to make damaged files);
// CheckModel holds the rules the game's readers rely on.
namespace tools::models {

struct NodeDesc {
    std::string name;
    int16_t parent = -1;
    int16_t firstChild = -1;
    int16_t nextSibling = -1;
    uint32_t kind = 0;
    uint32_t filter = 0;
    uint32_t blend = 0;
    int16_t layer = 0;
    uint16_t inherit = 0x1F;
    uint32_t visible = 1;
    uint32_t angle = 0;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    uint32_t colour = 0xFFFFFFFFu;
    int16_t atlas = 0;
    int16_t cell = 0;
    float width = 0.0f;
    float height = 0.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    std::string userString1;
    std::string userString2;
    float userValue1 = 0.0f;
    float userValue2 = 0.0f;
};

struct CellDesc {
    std::string name;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

struct AtlasDesc {
    std::string name;
    std::string texture;
    std::vector<CellDesc> cells;
};

struct KeyDesc {
    uint16_t frame = 0;
    uint16_t interpolation = qor::sa::kInterpStep;
    uint32_t value = 0;  // float channels: the float's bits
    std::string text;    // string channels: the string written for the value
};

struct TrackDesc {
    uint32_t node = 0;
    uint32_t playMode = qor::sa::kPlayLoop;
    std::vector<KeyDesc> channels[qor::sa::kChannelCount];
};

struct MotionDesc {
    std::string name;
    uint32_t length = 1;
    std::vector<TrackDesc> tracks;
};

struct ModelDesc {
    std::vector<NodeDesc> nodes;
    std::vector<int32_t> drawOrder;  // empty: node order
    std::vector<AtlasDesc> atlases;  // atlas 0 is the dummy without texture
    std::vector<MotionDesc> motions;
};

// Where each record of a written image starts, in bytes from its start.
struct SabLayout {
    uint32_t drawOrder = 0;
    uint32_t nodes = 0;
    std::vector<uint32_t> atlases;
    std::vector<uint32_t> motions;
    std::vector<std::vector<uint32_t>> tracks;  // per motion
    uint32_t stringTable = 0;
    uint32_t size = 0;
};

KeyDesc FloatKey(uint16_t frame, uint16_t interpolation, float value);
KeyDesc IntKey(uint16_t frame, uint16_t interpolation, uint32_t value);
KeyDesc StringKey(uint16_t frame, const std::string& text);

// Sets first-child and next-sibling links from the parents, children in node
// order.
void LinkTree(ModelDesc& model);

// Checks the rules readers rely on: node 0 the root of one consistent,
// acyclic tree; a draw order naming every node once; atlas 0 a dummy; atlas
// and cell references in range; motions at least one frame long, one play
// mode per motion, one track per node, keys ascending with a key at frame 0
// on every keyed channel. False with a message naming the first fault.
bool CheckModel(const ModelDesc& model, std::string* error);

// Writes the image. False only when it cannot be written (the strings do not
// fit the 16-bit offsets of the string table, or counts overflow a field).
bool WriteSab(const ModelDesc& model, std::vector<uint8_t>* out, SabLayout* layout, std::string* error);

}  // namespace tools::models
