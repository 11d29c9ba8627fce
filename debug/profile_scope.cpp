/*
 * Finds the profiler through the application's debug manager and opens sections on it, either for
 * one block or from one call to a later one.
 */
#include "debug/profile_scope.h"

#include "debug/debug_manager_task.h"
#include "debug/profile_task.h"

namespace debug {

namespace {

std::shared_ptr<qor::IProfiler> ProfilerOf(const AppGame* game) {
    auto manager = GetDebugManager(game);
    if (!manager) return nullptr;
    return manager->GetProfileTask();
}

}  // namespace

ProfileScope::ProfileScope(const AppGame* game, const char* name, uint32_t colour)
    : qor::ProfileSection(ProfilerOf(game), name, colour) {}

bool ProfileSpan::Open(const AppGame* game, const char* name, uint32_t colour) {
    Close();
    auto profiler = ProfilerOf(game);
    // The profiler is stored only after a Begin that succeeded, so a refused one leaves nothing
    // for Close to end.
    if (!profiler || !profiler->Begin(name, colour)) return false;
    profiler_ = std::move(profiler);
    return true;
}

bool ProfileSpan::Close() {
    if (!profiler_) return false;
    auto profiler = std::move(profiler_);
    profiler_.reset();
    return profiler->End();
}

}  // namespace debug
