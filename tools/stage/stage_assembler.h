#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {
class StageData;
}

namespace tools {

// Builds a stage file (.bstg) from the readable source described in
// docs/stage-source.md. On failure returns false and sets `error` to
// "line N: ...". A text of no file cannot include one.
bool AssembleStage(const std::string& source, std::vector<uint8_t>* out, std::string* error);

// Reads one source file whole; false when it cannot. tools::ReadFileText
// reads from disk, tests read from memory.
using ReadStageSource = std::function<bool(const std::string& path, std::string* text)>;

// Includes nest at most this deep below the file built.
constexpr size_t kMaxIncludeDepth = 8;

// Builds the stage file of the source file `path` and the files it
// includes. On failure returns false and sets `error` to "FILE:N: ..."
// (or "cannot read FILE"). `files` gets every file the build read, `path`
// first, for the build's dependencies.
bool AssembleStageFile(const std::string& path, const ReadStageSource& read, std::vector<uint8_t>* out,
                       std::string* error, std::vector<std::string>* files = nullptr);

// The source text of a loaded stage file, in the same format, so a stage
// file built by AssembleStage turns back into a source that builds the same
// bytes. Fields the source cannot name are written as raw numbers.
std::string DisassembleStage(const game::StageData& stage);

}  // namespace tools
