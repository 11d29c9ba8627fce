#pragma once
#include <cstdint>
#include <iterator>

#include "engine/models/sab_format.h"

// The words of the model description that both the parser and the dump
// use, so that a dump always reads back. Shared by model_text_parse.cpp and
// model_text_dump.cpp only.
namespace tools::models::syntax {

// clang-format off
constexpr const char* kChannelNames[qor::sa::kChannelCount] = {
    "visible", "x",      "y",       "angle",   "scalex",  "scaley", "pivotx", "pivoty", "colour", "atlas",
    "cell",    "width",  "height",  "uoffset", "voffset", "user1",  "user2",  "value1", "value2",
};
// clang-format on

// Indexed by qor::sa::SabInterpolation.
constexpr const char* kInterpolationNames[] = {"step", "linear", "catmull"};
static_assert(std::size(kInterpolationNames) == qor::sa::kInterpCatmullRom + 1);

// Indexed by qor::sa::SabPlayMode; other modes are written as numbers.
constexpr const char* kPlayModeNames[] = {"loop", "once"};
static_assert(std::size(kPlayModeNames) == qor::sa::kPlayOnce + 1);

// Node filter 0/1 and blend 0/1; other values are written as numbers.
constexpr const char* kFilterNames[] = {"point", "linear"};
constexpr const char* kBlendNames[] = {"alpha", "add"};

// A reference by index instead of by name: "@3".
constexpr char kIndexMark = '@';

}  // namespace tools::models::syntax
