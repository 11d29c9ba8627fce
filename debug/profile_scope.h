#pragma once
#include <cstdint>
#include <memory>

#include "engine/profiler.h"

class AppGame;

namespace debug {

// A profile section around a block, on the application's debug manager's
// profiler; nothing without one. The managers time themselves with it:
//   debug::ProfileScope scope(GetAppGame(), "BulletManagerTask::Update", Colors::Black);
class ProfileScope : public qor::ProfileSection {
public:
    ProfileScope(const AppGame* game, const char* name, uint32_t colour);
};

// A section opened by one call and closed by a later one of the same draw
// walk, as the enemy manager's draw spans its begin and end keys. Close ends
// only what Open opened: after an Open that did not fit it closes nothing,
// where a bare End would close whatever section is innermost.
class ProfileSpan {
public:
    ~ProfileSpan() { Close(); }
    bool Open(const AppGame* game, const char* name, uint32_t colour);
    bool Close();
    bool IsOpen() const { return profiler_ != nullptr; }

private:
    std::shared_ptr<qor::IProfiler> profiler_;
};

}  // namespace debug
