#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::system {

// A lock the owning thread may take again while it holds it, as the
// engine's critical sections allow.
class CriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

// An event as the engine's waits expect: auto-reset events release one
// waiter and clear themselves, manual-reset events stay set until Reset.
class Event {
public:
    explicit Event(bool manualReset, bool initiallySet = false) : manual_(manualReset), set_(initiallySet) {}
    void Set();
    void Reset();
    // Waits without a time limit.
    void Wait();
    // Returns false when the time ran out (milliseconds; negative waits for ever).
    bool WaitFor(int64_t milliseconds);

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    const bool manual_;
    bool set_;
};

}  // namespace platform::system
