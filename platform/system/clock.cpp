/*
 * Gives a monotonic time and a sleep in 100-ns ticks, on POSIX calls.
 */
#include "platform/system/clock.h"

#include <time.h>

namespace platform::system {

int64_t QueryCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kCounterFrequency + ts.tv_nsec / 100;
}

void SleepTicks(int64_t ticks) {
    if (ticks <= 0) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ticks / kCounterFrequency);
    ts.tv_nsec = static_cast<long>((ticks % kCounterFrequency) * 100);
    // A signal leaves the unslept time in ts, so the next round sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0) {}
}

}  // namespace platform::system
