#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace game {
class StageData;
}

namespace tools {

// Builds a stage file (.bstg) from the readable source described in
// docs/stage-source.md. On failure returns false and sets `error` to
// "line N: ...".
bool AssembleStage(const std::string& source, std::vector<uint8_t>* out, std::string* error);

// The source text of a loaded stage file, in the same format, so a stage
// file built by AssembleStage turns back into a source that builds the same
// bytes. Fields the source cannot name are written as raw numbers.
std::string DisassembleStage(const game::StageData& stage);

}  // namespace tools
