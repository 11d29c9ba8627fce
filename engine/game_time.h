#pragma once
#include "engine/system/time_span.h"

namespace qor {

// The frame's time record handed to every Update and Draw.
struct GameTime {
    TimeSpan elapsedGameTime;
    TimeSpan elapsedRealTime;
    TimeSpan totalGameTime;
    TimeSpan totalRealTime;
    bool isRunningSlowly = false;

    TimeSpan GetElapsedRealTime() const { return elapsedRealTime; }
};

}  // namespace qor
