/*
 * Runs the events, locks, threads and file calls of platform/system against the real system, with
 * nothing mocked. The thread test hands out order numbers from atomics at namespace scope, because
 * its lambdas capture nothing. The file tests share a fixture that gives each of them an empty
 * folder of its own. Several of them compare Snapshot maps of that folder, so a stray temporary or
 * a lost file shows as a difference in names or bytes. Where a call might block, the test puts it
 * on a second thread or gives it a bounded wait.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "platform/system/native_thread.h"
#include "platform/system/read_file.h"
#include "platform/system/save_file.h"
#include "platform/system/sync.h"
#include "tests/fixtures/fifo_fixture.h"

namespace {

namespace fs = std::filesystem;

// WaitFor(0) only polls, so each line reads the state at that moment. With false the successful
// wait itself clears the event; with true it stays set until Reset.
TEST(Event, AutoResetReleasesOneWaitThenClears) {
    platform::system::Event autoEvent(false);
    autoEvent.Set();
    EXPECT_TRUE(autoEvent.WaitFor(0));
    EXPECT_FALSE(autoEvent.WaitFor(0));
    platform::system::Event manual(true);
    manual.Set();
    EXPECT_TRUE(manual.WaitFor(0));
    EXPECT_TRUE(manual.WaitFor(0));
    manual.Reset();
    EXPECT_FALSE(manual.WaitFor(0));
}

// True when a thread other than the caller cannot take the section now.
bool HeldElsewhere(platform::system::CriticalSection& cs) {
    bool taken = false;
    // The probe needs its own thread, since the owner would get in again by re-entry. Joining at
    // once orders the write to taken before the read below.
    std::thread([&] {
        taken = cs.TryEnter();
        // What the probe took it also gives back, on the same thread, so asking leaves the section
        // as it was.
        if (taken) cs.Leave();
    }).join();
    return !taken;
}

TEST(CriticalSection, CanBeReenteredByItsOwner) {
    platform::system::CriticalSection cs;
    cs.Enter();
    // Tried first: a section that cannot be re-entered fails here instead
    // of hanging in a second Enter.
    const bool reentered = cs.TryEnter();
    bool heldWhileNested = false;
    if (reentered) {
        cs.Enter();
        cs.Leave();
        // Three entries and one Leave so far: two holds remain here, and one after the next Leave.
        heldWhileNested = HeldElsewhere(cs);
        cs.Leave();
    }
    // One Leave per Enter: the outer hold survives the nested ones.
    const bool heldByOuter = HeldElsewhere(cs);
    cs.Leave();
    const bool heldAfter = HeldElsewhere(cs);
    // The checks wait until the last Leave, so an ASSERT that returns early does not destroy a
    // section still held.
    ASSERT_TRUE(reentered) << "the owner could not enter its own section again";
    EXPECT_TRUE(heldWhileNested);
    EXPECT_TRUE(heldByOuter);
    EXPECT_FALSE(heldAfter);
}

// Each g_order++ hands out the next number, from 0. The -1 in the other two means that the hook or
// the entry has not run.
std::atomic<int> g_order{0};
std::atomic<int> g_hookSaw{-1};
std::atomic<int> g_entrySaw{-1};

TEST(NativeThread, RunsItsEntryOnceWithItsArgumentAfterTheStartHook) {
    g_order = 0;
    // Set before Create, because the new thread may reach its entry before Create returns.
    platform::system::NativeThread::RunBeforeNextEntryForTest([] { g_hookSaw = g_order++; });
    platform::system::NativeThread thread;
    int argument = 0;
    ASSERT_TRUE(thread.Create(
        [](void* arg) {
            g_entrySaw = g_order++;
            ++*static_cast<int*>(arg);
        },
        &argument));
    // Must hold even if the entry has already returned: the object counts as created until Join.
    EXPECT_TRUE(thread.IsCreated());
    EXPECT_FALSE(thread.Create([](void*) {}, nullptr));  // one thread per object
    thread.Join();
    EXPECT_FALSE(thread.IsCreated());
    // A plain int is enough here, as Join orders the thread's increment before this read.
    EXPECT_EQ(argument, 1);
    EXPECT_EQ(g_hookSaw.load(), 0);
    EXPECT_EQ(g_entrySaw.load(), 1);

    // The hook was for one thread only.
    ASSERT_TRUE(thread.Create([](void*) { ++g_order; }, nullptr));
    thread.Join();
    // Hook and entry took 0 and 1, and the second entry raised the count from 2 to 3. A hook that
    // ran again would have made it 4 and left 2 in g_hookSaw.
    EXPECT_EQ(g_order.load(), 3);
    EXPECT_EQ(g_hookSaw.load(), 0);
}

// Everything below a folder: each name with its bytes (long ones by their
// size and first bytes, to keep failures readable), or "/" for a folder.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // A sorted map, so comparing two snapshots does not depend on the order in which the folder is
    // walked.
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // fs::relative resolves links, so a link and its target inside the folder share one key
        // and give one entry.
        std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            out[name] = "/";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 4096 bytes of 'n' become "4096 bytes: " with sixteen n's and "...". Long files therefore
        // compare by size and first 16 bytes only.
        if (bytes.size() > 32) bytes = std::to_string(bytes.size()) + " bytes: " + bytes.substr(0, 16) + "...";
        out[name] = bytes;
    }
    return out;
}

// The members are public because the lambdas in the case table reach them through a SaveFileTest
// reference.
class SaveFileTest : public ::testing::Test {
public:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("korvane_save_" + std::to_string(getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that ended before TearDown may have left under the same
        // process ID and test name.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    void Put(const std::string& name, const std::string& bytes) {
        // The stream is a temporary: it is flushed and closed at the end of the statement, before
        // the code under test looks at the file.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }
    fs::path folder_;
};

// Three bytes go over ten, so a file overwritten in place without truncation would read
// "abc3456789". An empty save must still create its file.
TEST_F(SaveFileTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
    Put("save.dat", "0123456789");
    const std::string path = (folder_ / "save.dat").string();
    ASSERT_TRUE(platform::system::WriteFileAtomically(path, "abc", 3));
    EXPECT_EQ(Snapshot(folder_), (std::map<std::string, std::string>{{"save.dat", "abc"}}));
    ASSERT_TRUE(platform::system::WriteFileAtomically((folder_ / "new.dat").string(), "", 0));
    EXPECT_EQ(Snapshot(folder_), (std::map<std::string, std::string>{{"new.dat", ""}, {"save.dat", "abc"}}));
}

// A write that runs out of room: the file size limit holds for every user,
// root included, where permission bits would not stop the write.
rlimit g_savedLimit{};
void LimitFileSize() {
    getrlimit(RLIMIT_FSIZE, &g_savedLimit);
    rlimit small = g_savedLimit;
    // Only the soft limit is lowered; an ordinary user may raise it again up to the unchanged hard
    // limit.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    std::signal(SIGXFSZ, SIG_IGN);  // the write then fails instead of killing us
}
void RestoreFileSize() {
    setrlimit(RLIMIT_FSIZE, &g_savedLimit);
    std::signal(SIGXFSZ, SIG_DFL);
}

TEST_F(SaveFileTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    struct Case {
        const char* what;
        const char* name;
        void (*arrange)(SaveFileTest&);
        void (*during)();
        void (*after)();
    };
    const Case cases[] = {
        {"the disk fills while writing", "save.dat", [](SaveFileTest& t) { t.Put("save.dat", "old save"); },
         &LimitFileSize, &RestoreFileSize},
        {"the temporary cannot be created", "save.dat",
         [](SaveFileTest& t) {
             // A folder takes the name the temporary would get. The case relies on that naming:
             // under another name the save would succeed and the test would fail.
             t.Put("save.dat", "old save");
             fs::create_directory(t.folder_ / ("save.dat.tmp" + std::to_string(getpid())));
         },
         nullptr, nullptr},
        {"the rename is refused", "save.dat",
         [](SaveFileTest& t) {
             // A file cannot be renamed over a folder, and the file inside must survive the
             // attempt.
             fs::create_directory(t.folder_ / "save.dat");
             t.Put("save.dat/inner", "kept");
         },
         nullptr, nullptr},
        {"the folder is missing", "missing/save.dat", [](SaveFileTest&) {}, nullptr, nullptr},
    };
    // More than the size limit lets through, so the write fails part way.
    const std::string bytes(4096, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        c.arrange(*this);
        // Taken after arrange, so the obstacles themselves belong to the state that must not
        // change.
        const auto before = Snapshot(folder_);
        if (c.during) c.during();
        const bool saved =
            platform::system::WriteFileAtomically((folder_ / c.name).string(), bytes.data(), bytes.size());
        // The size limit covers every file this process writes, so it is lifted before a failing
        // check can print or a report is written.
        if (c.after) c.after();
        EXPECT_FALSE(saved);
        EXPECT_EQ(Snapshot(folder_), before);
    }
}

TEST_F(SaveFileTest, ALinkIsWrittenThroughAndALinkToNothingIsReplaced) {
    Put("target.dat", "old");
    fs::create_symlink(folder_ / "target.dat", folder_ / "save.dat");
    ASSERT_TRUE(platform::system::WriteFileAtomically((folder_ / "save.dat").string(), "new", 3));
    EXPECT_TRUE(fs::is_symlink(folder_ / "save.dat")) << "the player's link stays";
    // (Snapshot names a link by what it points to.)
    EXPECT_EQ(Snapshot(folder_), (std::map<std::string, std::string>{{"target.dat", "new"}}));

    fs::create_symlink(folder_ / "gone.dat", folder_ / "dangling.dat");
    ASSERT_TRUE(platform::system::WriteFileAtomically((folder_ / "dangling.dat").string(), "made", 4));
    EXPECT_FALSE(fs::is_symlink(folder_ / "dangling.dat"));
    // Writing through the dangling link would have created gone.dat.
    EXPECT_FALSE(fs::exists(folder_ / "gone.dat"));
    EXPECT_EQ(Snapshot(folder_).at("dangling.dat"), "made");
}

TEST_F(SaveFileTest, DamagedCopiesNeverReplaceAnEarlierOne) {
    const std::string path = (folder_ / "save.dat").string();
    EXPECT_EQ(platform::system::KeepDamagedCopy(path), "") << "nothing to keep";
    Put("save.dat", "first");
    EXPECT_EQ(platform::system::KeepDamagedCopy(path), path + ".damaged");
    ASSERT_TRUE(platform::system::WriteFileAtomically(path, "second", 6));
    EXPECT_EQ(platform::system::KeepDamagedCopy(path), path + ".damaged2");
    ASSERT_TRUE(platform::system::WriteFileAtomically(path, "third", 5));
    fs::create_symlink(folder_ / "nowhere", folder_ / "link.dat");
    const std::string link = (folder_ / "link.dat").string();
    EXPECT_EQ(platform::system::KeepDamagedCopy(link), link + ".damaged");
    EXPECT_TRUE(fs::is_symlink(link + ".damaged")) << "a link is kept as the link it was";
    EXPECT_EQ(fs::read_symlink(link + ".damaged"), folder_ / "nowhere");
    // fs::remove returns false for a missing name instead of throwing, so this works whether or
    // not the original link is still there. Both links must go before the snapshot, which would
    // list them under their target, "nowhere".
    fs::remove(link);
    fs::remove(link + ".damaged");
    EXPECT_EQ(Snapshot(folder_),
              (std::map<std::string, std::string>{
                  {"save.dat", "third"}, {"save.dat.damaged", "first"}, {"save.dat.damaged2", "second"}}));
}

TEST_F(SaveFileTest, OneSaveLockOnAFolderAtATime) {
    const std::string path = (folder_ / "save.dat").string();
    auto first = std::make_unique<platform::system::SaveLock>(path);
    ASSERT_TRUE(first->IsHeld());
    {
        platform::system::SaveLock second(path, 50);
        EXPECT_FALSE(second.IsHeld()) << "the wait is bounded";
    }
    std::atomic<bool> held{false};
    // The lock is a temporary, released as soon as IsHeld has been read. Its default wait has to
    // outlast the pause below.
    std::thread waiter([&] { held = platform::system::SaveLock(path).IsHeld(); });
    // Gives the waiter time to start waiting while the lock is taken. If it starts late it finds
    // the lock free, and the test still passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first.reset();
    waiter.join();
    EXPECT_TRUE(held) << "the next one takes it once it is free";
    EXPECT_FALSE(platform::system::SaveLock((folder_ / "missing/save.dat").string(), 0).IsHeld());
}

// What stands where the game expects a file: only a regular file, or a link
// to one, opens; anything else is refused at once, as a missing file is.
TEST_F(SaveFileTest, OnlyRegularFilesOpenAndNothingElseBlocks) {
    struct Case {
        const char* what;
        void (*arrange)(const fs::path& at);
        bool opens;
    };
    const Case cases[] = {
        {"a regular file", [](const fs::path& at) { std::ofstream(at) << "data"; }, true},
        {"a link to a regular file",
         [](const fs::path& at) {
             std::ofstream(at.string() + ".target") << "data";
             fs::create_symlink(at.string() + ".target", at);
         },
         true},
        {"nothing", [](const fs::path&) {}, false},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, false},
        {"a link to a FIFO",
         [](const fs::path& at) {
             // A failed ASSERT returns from this lambda only; the loop below still goes on to open
             // the path.
             ASSERT_EQ(mkfifo((at.string() + ".fifo").c_str(), 0600), 0);
             fs::create_symlink(at.string() + ".fifo", at);
         },
         false},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, false},
        {"a dangling link", [](const fs::path& at) { fs::create_symlink(at.string() + ".gone", at); }, false},
        {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/null", at); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = folder_ / ("file" + std::to_string(n++));
        c.arrange(at);
        auto file = std::make_shared<platform::system::ReadFile>();
        // Opening a FIFO for reading normally waits for a writer, so Open runs on another thread
        // while this one keeps the time.
        std::future<bool> opened = std::async(std::launch::async, [file, at] { return file->Open(at.c_str()); });
        EXPECT_TRUE(fixtures::EndsWithoutAWriter(opened, at.string(), std::chrono::seconds(5))) << "Open blocked";
        // get() waits without limit, so it comes after the bounded check.
        EXPECT_EQ(opened.get(), c.opens);
        if (!c.opens) continue;
        char bytes[8] = {};
        EXPECT_EQ(file->Size(), 4);
        EXPECT_EQ(file->Read(bytes, sizeof bytes), 4u);
        // The buffer starts as eight zeros and four are overwritten, so the string ends after
        // "data".
        EXPECT_EQ(std::string(bytes), "data");
    }
}

}  // namespace
