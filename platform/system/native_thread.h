#pragma once

namespace platform::system {

// A joinable system thread. Create reports failure instead of throwing, so
// callers can decide what a missing thread means for them.
class NativeThread {
public:
    using Entry = void (*)(void* arg);

    NativeThread() = default;
    ~NativeThread();  // joins a thread that was created and not joined
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    bool Create(Entry entry, void* arg);
    void Join();
    bool IsCreated() const { return created_; }

    // Test hook: the next Create fails as if the system had refused.
    static void FailNextCreateForTest();
    // Test hook: the next created thread calls `hook` before its entry, so a
    // test can see what a starter observes while the thread is starting up.
    static void RunBeforeNextEntryForTest(void (*hook)());

private:
    unsigned long handle_ = 0;
    bool created_ = false;
};

}  // namespace platform::system
