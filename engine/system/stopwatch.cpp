/*
 * Gathers running time in raw counter units and converts it only when read. While running,
 * startCount_ is the start moved back by the time already gathered; while stopped, stopCount_ is
 * the total.
 */
#include "engine/system/stopwatch.h"

#include "platform/system/clock.h"

namespace qor::system {

int64_t QueryCounterFrequency() { return platform::system::kCounterFrequency; }

Stopwatch::Stopwatch() : frequency_(QueryCounterFrequency()) {}

// Stopped at 30 counts and started at 1000, startCount_ becomes 970, so at 1005 the elapsed count
// is 35.
void Stopwatch::Start() {
    if (running_) return;
    // An interrupted measurement continues where it stopped.
    startCount_ = platform::system::QueryCounter() + startCount_ - stopCount_;
    stopCount_ = 0;
    running_ = true;
}

void Stopwatch::Stop() {
    if (!running_) return;
    stopCount_ = platform::system::QueryCounter() - startCount_;
    startCount_ = 0;
    running_ = false;
}

void Stopwatch::Restart() {
    // Equal values cancel in Start, which drops the earlier time.
    startCount_ = stopCount_ = platform::system::QueryCounter();
    running_ = false;
    Start();
}

TimeSpan Stopwatch::GetElapsed() const {
    int64_t counts = running_ ? platform::system::QueryCounter() - startCount_ : stopCount_;
    // The counter already ticks in 100 ns on every platform we have.
    if (frequency_ == TimeSpan::kTicksPerSecond) return TimeSpan(counts);
    long double ticks =
        static_cast<long double>(counts) * 10.0L * 1000.0L * 1000.0L / static_cast<long double>(frequency_);
    return TimeSpan(static_cast<int64_t>(ticks));
}

}  // namespace qor::system
