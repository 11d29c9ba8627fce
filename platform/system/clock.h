#pragma once
#include <cstdint>

namespace platform::system {

// Steady, monotonic counter in 100-ns ticks; the engine reads its
// frequency once.
int64_t QueryCounter();
constexpr int64_t kCounterFrequency = 10'000'000;

// Sleeps the calling thread for about the given time; the frame limiter uses it.
void SleepTicks(int64_t ticks);

}  // namespace platform::system
