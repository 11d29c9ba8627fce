#pragma once
#include "platform/system/sync.h"

namespace qor::system {

using CriticalSection = platform::system::CriticalSection;

// Holds a critical section for the guard's lifetime.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection* cs) : cs_(cs) {
        if (cs_) cs_->Enter();
    }
    ~ScopedLock() {
        if (cs_) cs_->Leave();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection* cs_;
};

}  // namespace qor::system
