#pragma once
#include <string>

#include "platform/system/native_thread.h"

namespace qor::system {

// Base of the loader and streaming threads. Start returns only once the new
// thread runs; the destructor joins a started thread, so a derived class
// must have asked its Run to end before the base destructor runs.
class Thread {
public:
    Thread() = default;
    explicit Thread(const char* name) : name_(name ? name : "") {}
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // True when the thread runs (or already ran); false when the system
    // could not create it, in which case nothing is started.
    bool Start();
    void Join();
    bool IsStarted() const { return started_; }
    const std::string& GetName() const { return name_; }

protected:
    virtual void Run() = 0;

private:
    struct StartRecord;
    static void ThreadEntry(void* record);
    static void SignalStarted(StartRecord* record);

    std::string name_;
    bool started_ = false;
    platform::system::NativeThread handle_;
};

}  // namespace qor::system
