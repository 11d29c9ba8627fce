#include "engine/system/thread.h"

#include "platform/system/sync.h"

namespace qor::system {

struct Thread::StartRecord {
    Thread* thread;
    platform::system::Event started{true};
};

Thread::~Thread() {
    if (started_) Join();
}

bool Thread::Start() {
    if (started_) return true;
    StartRecord record{this};
    if (!handle_.Create(&Thread::ThreadEntry, &record)) return false;
    started_ = true;
    // The event's own lock is released by Set before the waiter returns, so
    // the record can go once Wait is back.
    record.started.Wait();
    return true;
}

void Thread::Join() {
    handle_.Join();
    started_ = false;
}

void Thread::ThreadEntry(void* p) {
    auto* record = static_cast<StartRecord*>(p);
    Thread* self = record->thread;
    SignalStarted(record);
    self->Run();
}

void Thread::SignalStarted(StartRecord* record) { record->started.Set(); }

}  // namespace qor::system
