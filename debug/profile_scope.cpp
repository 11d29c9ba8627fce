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

}  // namespace debug
