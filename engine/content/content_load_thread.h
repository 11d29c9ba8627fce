#pragma once
#include <deque>
#include <memory>
#include <string>

#include "engine/content/content_request.h"
#include "engine/memory/allocator.h"
#include "engine/system/scoped_lock.h"
#include "engine/system/thread.h"
#include "platform/system/sync.h"

namespace qor::content {

// Reads requested archives in the background and queues their entries for
// the main thread. One lock guards both queues; an auto-reset event wakes
// the thread, and a second one wakes a main thread that waits for entries.
class ContentLoadThread : public qor::system::Thread {
public:
    explicit ContentLoadThread(nolt::IAllocator* allocator);
    ~ContentLoadThread() override;

    // Makes the event; nothing is queued or waited on before it exists.
    bool CreateEvent();
    bool HasEvent() const { return eventCreated_; }

    // Queues an archive and wakes the thread. False without the event.
    bool Request(const std::string& name, const std::string& path, ContentGroup* group,
                 std::weak_ptr<ArchiveData> archive);
    // Takes the oldest finished entry; empty when there is none.
    std::shared_ptr<ContentRequest> PopCompleted();
    // The event exists and both queues are empty.
    bool IsIdle();
    // Blocks until a finished entry waits or the thread is idle (true), or
    // until the time runs out unwoken (false; milliseconds, negative for
    // ever).
    bool WaitForCompleted(int64_t milliseconds);

protected:
    void Run() override;

private:
    void ProcessRequests();
    bool LoadArchive(const ContentRequest& request);

    bool eventCreated_ = false;
    bool quit_ = false;  // written and read under the lock
    nolt::IAllocator* allocator_;
    std::unique_ptr<platform::system::Event> event_;
    // Set when the finished queue stops being empty or the pending one
    // empties: the only changes a waiting main thread has to see.
    std::unique_ptr<platform::system::Event> progress_;
    qor::system::CriticalSection lock_;
    std::deque<std::shared_ptr<ContentRequest>> pending_;
    std::deque<std::shared_ptr<ContentRequest>> completed_;
};

}  // namespace qor::content
