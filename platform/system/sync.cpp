#include "platform/system/sync.h"

#include <chrono>

namespace platform::system {

void Event::Set() {
    // Notified under the lock: a waiter may destroy the event as soon as it
    // returns, so nothing may touch it after the lock is released.
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    if (manual_)
        cond_.notify_all();
    else
        cond_.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

void Event::Wait() { WaitFor(-1); }

bool Event::WaitFor(int64_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (milliseconds < 0) {
        cond_.wait(lock, [this] { return set_; });
    } else if (!cond_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; })) {
        return false;
    }
    if (!manual_) set_ = false;
    return true;
}

}  // namespace platform::system
