/*
 * Checks thread start and join, the scoped lock, file reads, the stopwatch and two helpers with
 * real threads, a real file and the real clock. The thread cases use a subclass whose Run counts
 * itself and then blocks on an event, so the test decides when the thread ends, while hooks in the
 * platform layer delay or fail a start. The file cases share a fixture that writes ten digits, so
 * the expected bytes follow from the read position.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "engine/system/file.h"
#include "engine/system/scoped_lock.h"
#include "engine/system/stopwatch.h"
#include "engine/system/thread.h"
#include "engine/system/util.h"
#include "platform/system/native_thread.h"
#include "platform/system/sync.h"

namespace {

class CountingThread : public qor::system::Thread {
public:
    ~CountingThread() override {
        // Released and joined here, not left to the base class, because Run uses members that are
        // gone once this destructor has finished. Set comes first, or Join would wait for a Run
        // still blocked on the event. Both calls must also work after a test has already set and
        // joined.
        release.Set();
        Join();
    }
    std::atomic<int> runs{0};
    platform::system::Event release{true};

protected:
    void Run() override {
        ++runs;
        release.Wait();
    }
};

// The start-up hook takes no argument, so it reports through a global, which the test clears
// before use.
std::atomic<bool> g_threadStartedUp{false};

void SlowStartUp() {
    // Long enough that a Start which does not wait returns before this ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    g_threadStartedUp = true;
}

TEST(Thread, StartReturnsOnlyOnceTheThreadRunsAndStartsOnce) {
    CountingThread t;
    g_threadStartedUp = false;
    platform::system::NativeThread::RunBeforeNextEntryForTest(&SlowStartUp);
    ASSERT_TRUE(t.Start());
    EXPECT_TRUE(g_threadStartedUp.load()) << "Start returned before the new thread ran";
    EXPECT_TRUE(t.IsStarted());
    EXPECT_TRUE(t.Start());  // already started: no second thread
    t.release.Set();
    t.Join();
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_FALSE(t.IsStarted());
}

TEST(Thread, FailedCreationIsReportedAndNothingWaits) {
    CountingThread t;
    platform::system::NativeThread::FailNextCreateForTest();
    EXPECT_FALSE(t.Start());
    EXPECT_FALSE(t.IsStarted());
    // The destructor must not join a thread that never existed; a later
    // start still works.
    ASSERT_TRUE(t.Start());
    t.release.Set();
}

// True when a thread other than the caller cannot take the section now.
bool HeldElsewhere(qor::system::CriticalSection& cs) {
    // Tries from a fresh thread, since a section that lets its owner enter again would admit the
    // caller and prove nothing.
    bool taken = false;
    std::thread([&] {
        taken = cs.TryEnter();
        if (taken) cs.Leave();
    }).join();
    // A plain bool is enough, as join has ended the other thread before this read.
    return !taken;
}

TEST(ScopedLock, HoldsTheSectionForItsScope) {
    qor::system::CriticalSection cs;
    {
        qor::system::ScopedLock guard(&cs);
        EXPECT_TRUE(HeldElsewhere(cs));
    }
    EXPECT_FALSE(HeldElsewhere(cs));
    qor::system::ScopedLock none(nullptr);  // guards nothing, must not crash
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time off each other's file.
        path_ = ::testing::TempDir() + "korvane_file_" + std::to_string(getpid()) + ".bin";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test opens the file.
        std::ofstream(path_, std::ios::binary) << "0123456789";
    }
    void TearDown() override { std::remove(path_.c_str()); }
    std::string path_;
};

TEST_F(FileTest, ClosedFileReportsMinusOneAndReadsNothing) {
    qor::system::File f;
    EXPECT_TRUE(f.IsClosed());
    EXPECT_EQ(f.GetSize(), -1);
    char buf[4];
    EXPECT_EQ(f.Read(buf, 4), 0u);
    EXPECT_FALSE(f.Open(nullptr));
    EXPECT_FALSE(f.Open("/nonexistent/korvane"));
}

TEST_F(FileTest, SeekAndShortReads) {
    qor::system::File f(path_.c_str());
    ASSERT_FALSE(f.IsClosed());
    EXPECT_EQ(f.GetSize(), 10);
    EXPECT_EQ(f.Read(nullptr, 4), 0u);
    char buf[16] = {};
    f.Seek(6);
    EXPECT_EQ(f.Read(buf, sizeof(buf)), 4u);  // short at the end
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(f.Read(buf, sizeof(buf)), 0u);
    // Reaching the end does not stick: after a seek back, reads deliver again.
    f.Seek(0);
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "012");
}

TEST_F(FileTest, ReadersOfOneFileShareIt) {
    // Two games in one folder read the same archives at once.
    qor::system::File first(path_.c_str());
    ASSERT_FALSE(first.IsClosed());
    qor::system::File second;
    ASSERT_TRUE(second.Open(path_.c_str()));
    char a[4] = {}, b[4] = {};
    // Only the second reader moves; with a shared position the first would start at 6 too.
    second.Seek(6);
    EXPECT_EQ(first.Read(a, 4), 4u);
    EXPECT_EQ(second.Read(b, 4), 4u);
    EXPECT_EQ(std::string(a, 4), "0123") << "each reader has its own position";
    EXPECT_EQ(std::string(b, 4), "6789");
}

TEST(Stopwatch, FreshStopwatchReadsZeroAndMeasurementsContinue) {
    qor::system::Stopwatch w;
    EXPECT_EQ(w.GetElapsed().ticks, 0);
    EXPECT_EQ(w.GetElapsedMilliseconds(), 0);
    w.Start();
    // Sleeps at least 2 ms, which at 100 ns a tick is the 20,000 checked below.
    usleep(2000);
    w.Stop();
    int64_t first = w.GetElapsed().ticks;
    EXPECT_GE(first, 20'000);
    EXPECT_EQ(w.GetElapsed().ticks, first);  // stopped: frozen
    w.Start();
    EXPECT_GE(w.GetElapsed().ticks, first);  // continues where it stopped
    // Restart measures from now: right after it the reading is below the
    // 2 ms and more that had run up before.
    w.Restart();
    // Read once into a local, as the watch is running and a second call could give another value
    // for the two bounds.
    const int64_t restarted = w.GetElapsed().ticks;
    EXPECT_TRUE(w.IsRunning());
    EXPECT_GE(restarted, 0);
    EXPECT_LT(restarted, first);
}

TEST(SystemUtil, GetFileNameTakesTextAfterLastSeparator) {
    // The last separator counts, whichever kind it is, and a path that ends in one has an empty
    // name.
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"content/stage01.pac", "stage01.pac"},
        {"a\\b/c", "c"},
        {"a/b\\c", "c"},
        {"plain.txt", "plain.txt"},
        {"dir/", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(qor::GetFileName(c.path), c.name) << c.path;
}

TEST(SystemUtil, Vector2Normalize) {
    // A zero vector has no length to divide by and must stay zero, not turn into NaN. The second
    // vector has length 5, hence 3 / 5 and 4 / 5.
    float zero[2] = {0.0f, 0.0f};
    qor::Vector2Normalize(zero);
    EXPECT_EQ(zero[0], 0.0f);
    EXPECT_EQ(zero[1], 0.0f);
    float v[2] = {3.0f, 4.0f};
    qor::Vector2Normalize(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[1], 0.8f);
}

}  // namespace
