#pragma once
#include <cstdint>

#include "engine/system/time_span.h"

namespace qor::system {

int64_t QueryCounterFrequency();

// High-resolution stopwatch; every count starts at zero.
class Stopwatch {
public:
    Stopwatch();
    void Start();
    void Stop();
    // Running again from now, as the profiler's frame reset does it.
    void Restart();
    TimeSpan GetElapsed() const;
    // The milliseconds component (0..999) of the elapsed time.
    int64_t GetElapsedMilliseconds() const { return GetElapsed().GetMilliseconds(); }
    bool IsRunning() const { return running_; }

private:
    bool running_ = false;
    int64_t frequency_ = 0;
    int64_t startCount_ = 0;
    int64_t stopCount_ = 0;
};

}  // namespace qor::system
