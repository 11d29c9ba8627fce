#pragma once
#include <cstdint>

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

}  // namespace debug
