#pragma once
#include <memory>
#include <string>

#include "engine/content/content_manager.h"
#include "engine/content/param_map.h"

namespace qor::content {

// Budget of one frame step's ContentUpdate.
constexpr TimeSpan kContentStepBudget{10 * TimeSpan::kTicksPerMillisecond};

// The application's use of the content system, in this order:
//
// Initialize:
//   content = CreateContentManager(GetAppAllocator(kContentPool));  // new + Start at once
//   RegisterCoreReaders(*content);                       // types 0 and 1
//   ... then the other readers in type order 2..7 (RegisterReader<...>).
// LoadContent:
//   StaticContent s = LoadStaticContent(*content);  // "content/static.pac"
//   debug mode := s.debugMode ("__debug.txt" present, contents unread);
//   bind s.params, s.modeDefault, s.modeRanker (empty handles when missing);
//   keep s.text as the text table.
// Each frame step ("ContentUpdate"):
//   content->Update(kContentStepBudget);
// Shutdown: delete the manager (its loader thread is stopped and joined).
//
// A manager whose loader thread cannot start stays not started: the load
// below returns at once with nothing in it instead of waiting for ever.

// A manager on `allocator`, already started (failure is reported on stderr).
std::unique_ptr<ContentManager> CreateContentManager(nolt::IAllocator* allocator);

// The readers that exist in the engine: raw bytes (0, ".bin") and tsv (1).
bool RegisterCoreReaders(ContentManager& content);

// LoadArchive(path, group), then Update with the step budget until the
// loader is idle, sleeping while it has nothing finished; afterwards every
// entry is in the index.
bool LoadArchiveAndWait(ContentManager& content, const std::string& path, ContentGroup* group = nullptr);

struct StaticContent {
    bool debugMode = false;
    std::shared_ptr<BasicParamMap<char16_t>> params;       // "params.tsv"
    std::shared_ptr<BasicParamMap<char16_t>> modeDefault;  // "mode.default.tsv"
    std::shared_ptr<BasicParamMap<char16_t>> modeRanker;   // "mode.ranker.tsv"
    std::shared_ptr<BasicParamMap<char16_t>> text;         // "text.tsv"
};

// Loads the static archive without a group (it lives until Shutdown) and
// fetches what start-up needs from it.
StaticContent LoadStaticContent(ContentManager& content, const std::string& path = "content/static.pac");

}  // namespace qor::content
