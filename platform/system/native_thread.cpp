/*
 * Starts and joins pthreads. Create packs the entry, its argument and a pending test hook into a
 * heap block, which the new thread copies and frees before it runs them. The test settings are
 * shared by all NativeThread objects and are used up once taken.
 */
#include "platform/system/native_thread.h"

#include <pthread.h>

#include <atomic>

namespace platform::system {

namespace {
std::atomic<bool> g_failNext{false};
std::atomic<void (*)()> g_beforeNextEntry{nullptr};

struct Launch {
    NativeThread::Entry entry;
    void* arg;
    void (*before)();
};

void* Trampoline(void* p) {
    Launch launch = *static_cast<Launch*>(p);
    delete static_cast<Launch*>(p);
    if (launch.before) launch.before();
    launch.entry(launch.arg);
    return nullptr;
}
}  // namespace

void NativeThread::FailNextCreateForTest() { g_failNext = true; }

void NativeThread::RunBeforeNextEntryForTest(void (*hook)()) { g_beforeNextEntry = hook; }

NativeThread::~NativeThread() { Join(); }

bool NativeThread::Create(Entry entry, void* arg) {
    if (created_ || !entry) return false;
    // Comes before the hook is taken, so a simulated failure leaves a pending hook for a later
    // Create.
    if (g_failNext.exchange(false)) return false;
    auto* launch = new Launch{entry, arg, g_beforeNextEntry.exchange(nullptr)};
    pthread_t t{};
    if (pthread_create(&t, nullptr, &Trampoline, launch) != 0) {
        // No thread started, so the block is still ours to free.
        delete launch;
        return false;
    }
    handle_ = static_cast<unsigned long>(t);
    created_ = true;
    return true;
}

void NativeThread::Join() {
    if (!created_) return;
    pthread_join(static_cast<pthread_t>(handle_), nullptr);
    created_ = false;
    handle_ = 0;
}

}  // namespace platform::system
