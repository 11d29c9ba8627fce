/*
 * Runs archive reads on a background thread and hands each entry over through two queues under one
 * lock. A request enters the pending queue and wakes the thread, which reads the archive and
 * pushes its entries to the completed queue, where the main thread takes them oldest first. A
 * pending request leaves its queue only after its archive is read, so idle means nothing is
 * queued, being read or left to take. The events must be created before the first request.
 */
#include "engine/content/content_load_thread.h"

#include "engine/content/archive_reader.h"
#include "engine/system/file.h"
#include "engine/system/stopwatch.h"

namespace qor::content {

ContentLoadThread::ContentLoadThread(nolt::IAllocator* allocator)
    : qor::system::Thread("ContentLoadThread"), allocator_(allocator) {}

ContentLoadThread::~ContentLoadThread() {
    // The flag is set before the wake-up, so the thread sees it when it leaves its wait. The join
    // must happen here, while the queues, lock and events the thread uses still exist.
    if (eventCreated_) {
        {
            qor::system::ScopedLock guard(&lock_);
            quit_ = true;
        }
        event_->Set();
    }
    if (IsStarted()) Join();
}

bool ContentLoadThread::CreateEvent() {
    if (eventCreated_) return true;
    event_ = std::make_unique<platform::system::Event>(false, false);
    progress_ = std::make_unique<platform::system::Event>(false, false);
    eventCreated_ = true;
    return true;
}

bool ContentLoadThread::Request(const std::string& name, const std::string& path, ContentGroup* group,
                                std::weak_ptr<ArchiveData> archive) {
    if (!eventCreated_) return false;
    // Made outside the lock: the queue lock is never held around the
    // request's own allocations.
    auto request = std::make_shared<ContentRequest>();
    request->type = -2;
    request->name = name;
    request->path = path;
    request->wholeArchive = 1;
    request->group = group;
    request->archive = std::move(archive);
    {
        qor::system::ScopedLock guard(&lock_);
        pending_.push_back(std::move(request));
    }
    // Outside the lock, so the woken thread does not start by blocking on it.
    event_->Set();
    return true;
}

std::shared_ptr<ContentRequest> ContentLoadThread::PopCompleted() {
    if (!eventCreated_) return nullptr;
    std::shared_ptr<ContentRequest> front;
    qor::system::ScopedLock guard(&lock_);
    if (completed_.empty()) return nullptr;
    front = std::move(completed_.front());
    completed_.pop_front();
    return front;
}

bool ContentLoadThread::IsIdle() {
    if (!eventCreated_) return false;
    qor::system::ScopedLock guard(&lock_);
    return pending_.empty() && completed_.empty();
}

bool ContentLoadThread::WaitForCompleted(int64_t milliseconds) {
    if (!eventCreated_) return true;
    auto ready = [this] {
        qor::system::ScopedLock guard(&lock_);
        // True does not promise an entry: it also covers a thread with nothing left to read.
        return !completed_.empty() || pending_.empty();
    };
    qor::system::Stopwatch watch;
    watch.Start();
    // Anything that changes the answer after a check sets the event, so no
    // wait can miss it; a wake-up left over from an entry already taken
    // only means another look and another wait.
    for (;;) {
        if (ready()) return true;
        int64_t left = -1;
        if (milliseconds >= 0) {
            // Recomputed on each pass, so stray wake-ups do not stretch the limit: of 100 ms with
            // 30 gone, 70 remain. A limit of 0 checks once and never waits.
            left = milliseconds - watch.GetElapsed().ticks / TimeSpan::kTicksPerMillisecond;
            if (left <= 0) return false;
        }
        if (!progress_->WaitFor(left)) return false;
    }
}

void ContentLoadThread::Run() {
    for (;;) {
        event_->Wait();
        {
            qor::system::ScopedLock guard(&lock_);
            if (quit_) return;
        }
        ProcessRequests();
    }
}

void ContentLoadThread::ProcessRequests() {
    // Drains the whole queue on one wake-up, since several requests may set the auto-reset event
    // before the thread gets to run.
    for (;;) {
        std::shared_ptr<ContentRequest> request;
        {
            qor::system::ScopedLock guard(&lock_);
            if (quit_ || pending_.empty()) return;
            // Copied, not popped: the request stays pending during the read so that IsIdle answers
            // false. Popping it here would let the manager drop its in-flight archives while their
            // entries are still arriving.
            request = pending_.front();
        }
        LoadArchive(*request);
        bool idle = false;
        {
            qor::system::ScopedLock guard(&lock_);
            pending_.pop_front();
            idle = pending_.empty();
        }
        // Also what wakes a waiter when the last archive could not be opened or gave no entries.
        if (idle) progress_->Set();
    }
}

bool ContentLoadThread::LoadArchive(const ContentRequest& archive) {
    qor::system::File file;
    if (!file.Open(archive.path.c_str())) return false;
    FileArchiveSource source(file);
    auto sink = [&](const std::string& name, std::shared_ptr<BinData> bytes) {
        auto entry = std::make_shared<ContentRequest>();
        entry->type = -1;
        entry->path = name;
        entry->group = archive.group;
        entry->archive = archive.archive;
        entry->data = std::move(bytes);
        bool first = false;
        {
            qor::system::ScopedLock guard(&lock_);
            // Only the step from empty to one entry signals; going from 1 to 2 changes nothing for
            // a waiter, which would already have seen the first.
            first = completed_.empty();
            completed_.push_back(std::move(entry));
        }
        if (first) progress_->Set();
    };
    // A shutdown does not wait for the rest of a large archive.
    auto quitting = [this] {
        qor::system::ScopedLock guard(&lock_);
        return quit_;
    };
    return ReadArchive(source, allocator_, sink, quitting);
}

}  // namespace qor::content
