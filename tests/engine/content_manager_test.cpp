/*
 * Drives ContentManager from the outside: archives are written to a temporary folder, LoadArchive
 * hands them to a loader thread, and repeated Update calls on the test thread let finished entries
 * reach the reader registered for their extension. Results are then checked through Find, Get and
 * HasContent. A ContentGroup passed to LoadArchive decides how long the archive and its entries
 * stay findable; with a null group the manager's default group holds them. Start has to succeed
 * before readers are registered or archives loaded. The remaining tests cover release, shutdown
 * and failure while the loader is at work, and the reporting of entries a reader refuses.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/content_manager.h"
#include "engine/content/content_reader.h"
#include "engine/content/param_map.h"
#include "platform/system/native_thread.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/sound_fixtures.h"
#include "tools/content/archive_writer.h"
#include "tools/file_bytes.h"

namespace {

using qor::content::ContentGroup;
using qor::content::ContentManager;
namespace ContentType = qor::content::ContentType;

// As an Update budget, zero still lets a call build one entry, so a load advances in the smallest
// steps and the states in between can be checked.
constexpr qor::TimeSpan kZero{0};

// Stands in for a later reader: records what it was asked to build.
struct NameRecord {
    std::string name;
};
// Never returns null, so whatever is routed to it gets filed. The list has no lock; tests read it
// only after the manager has gone idle.
class RecordingReader : public qor::content::IContentReader {
public:
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData>) override {
        names.push_back(name);
        return std::make_shared<NameRecord>(NameRecord{name});
    }
    std::vector<std::string> names;
};

class ContentManagerTest : public ::testing::Test {
protected:
    // Start comes first because an unstarted manager refuses registration. A failed ASSERT here
    // also keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(content.Start());
        ASSERT_TRUE(content.RegisterReader<qor::content::ContentReaderBinData>());
        ASSERT_TRUE(content.RegisterReader<qor::content::ContentReaderParamMap>());
        const char* const png[] = {".png", ".dds"};
        // The 2 is the length of the extension array and has to change with it. The fixture keeps
        // its own pointer to the reader so that tests can see which names reached it.
        ASSERT_TRUE(content.RegisterReader(ContentType::kTexture2D, 2, png, textures));
    }

    // The returned path is also the key under which the manager files the archive itself, as
    // kArchive. The write is checked with EXPECT because ASSERT can only be used in functions
    // returning void.
    std::string Archive(const std::string& file, const std::vector<std::string>& names, size_t bytesEach = 16) {
        tools::ArchiveWriter writer;
        for (const auto& n : names) writer.Add(n, std::string(bytesEach, 'k'));
        const std::string path = dir.File(file);
        EXPECT_TRUE(writer.WriteFile(path));
        return path;
    }

    // Declared before the manager, so it is destroyed after it: the folder outlives whatever the
    // manager's destructor still has to finish.
    fixtures::TempDir dir;
    ContentManager content{nullptr};
    std::shared_ptr<RecordingReader> textures = std::make_shared<RecordingReader>();
};

TEST_F(ContentManagerTest, UpdateWithNothingFinishedReturnsTrue) {
    // True means the manager is running, not that something was built; an unstarted manager
    // returns false.
    EXPECT_TRUE(content.Update(kZero));
    EXPECT_FALSE(content.IsLoading());
}

TEST_F(ContentManagerTest, ZeroBudgetBuildsOneEntryPerCallAndLoadsUntilTheLast) {
    const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
    ASSERT_TRUE(content.LoadArchive(Archive("three.pac", names), nullptr));
    int built = 0;
    for (int calls = 0; built < 3; ++calls) {
        // The loop spins without sleeping while the loader thread reads, so many calls may build
        // nothing. The bound turns a stuck loader into a failure instead of a hang.
        ASSERT_LT(calls, 10'000'000) << "loader never finished";
        // Checked before each Update while entries are still missing: reporting idle early would
        // let a caller use content that is not there yet.
        ASSERT_TRUE(content.IsLoading()) << "idle with " << built << " of 3 entries built";
        content.Update(kZero);
        int now = 0;
        for (const auto& n : names) now += content.HasContent(ContentType::kBinData, n);
        // Going from 1 built entry to 2 gives a difference of 1 and passes; going from 1 to 3
        // gives 2 and fails.
        ASSERT_LE(now - built, 1) << "a zero budget built more than one entry in one call";
        built = now;
    }
    // Building the last entry need not make the manager idle at once, so further updates are
    // allowed before that is required.
    EXPECT_TRUE(fixtures::UpdateUntilIdle(content, kZero));
}

TEST_F(ContentManagerTest, EntriesAreTypedByLastExtensionAndNamedWithoutFolders) {
    // Both slash styles are cut from the name, so the second entry becomes back.dds. Matching is
    // case-sensitive: title.PNG does not count as .png.
    ASSERT_TRUE(content.LoadArchive(Archive("typed.pac", {"tex/title.png", "tex\\sub\\back.dds", "title.PNG",
                                                          "a.tar.bin", "noext", "__debug.txt", "demo01.rep"}),
                                    nullptr));
    ASSERT_TRUE(fixtures::UpdateUntilIdle(content));
    // Pins the order as well as the names: the reader sees entries in the order they were added to
    // the archive.
    EXPECT_EQ(textures->names, (std::vector<std::string>{"title.png", "back.dds"}));
    auto title = std::static_pointer_cast<NameRecord>(content.Find(ContentType::kTexture2D, "title.png"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->name, "title.png");
    EXPECT_FALSE(content.HasContent(ContentType::kTexture2D, "tex/title.png"));
    // An unregistered extension, or none at all, falls back to raw BinData under the full file
    // name. For a.tar.bin only the last extension, .bin, counts.
    for (const char* raw : {"title.PNG", "a.tar.bin", "noext", "__debug.txt", "demo01.rep"}) {
        EXPECT_TRUE(content.Get<qor::BinData>(raw)) << raw;
        EXPECT_FALSE(content.HasContent(ContentType::kTexture2D, raw)) << raw;
    }
    // The lookup takes a whole file name or a bare extension.
    EXPECT_EQ(content.GetTypeIdByExtension("x.tsv"), ContentType::kParamMap);
    EXPECT_EQ(content.GetTypeIdByExtension(".png"), ContentType::kTexture2D);
}

TEST_F(ContentManagerTest, TsvEntriesBecomeParamMaps) {
    tools::ArchiveWriter writer;
    // Stored packed, so the entry has to be unpacked before the param map reader can make sense of
    // it.
    writer.Add("text.tsv", fixtures::Utf16Tsv("VERSION_TEXT\tVer. 1\n"), tools::ArchiveWriter::Packing::kPacked);
    ASSERT_TRUE(writer.WriteFile(dir.File("t.pac")));
    ASSERT_TRUE(content.LoadArchive(dir.File("t.pac"), nullptr));
    ASSERT_TRUE(fixtures::UpdateUntilIdle(content));
    auto text = content.Get<qor::BasicParamMap<char16_t>>("text.tsv");
    ASSERT_TRUE(text);
    // Has to stop the test on null, because the next line builds a string from the pointer.
    ASSERT_NE(text->GetString(u"VERSION_TEXT"), nullptr);
    EXPECT_EQ(std::u16string(text->GetString(u"VERSION_TEXT")), u"Ver. 1");
}

TEST_F(ContentManagerTest, ReleasingTheOnlyGroupEmptiesTheLookups) {
    ContentGroup group;
    group.Open();
    const std::string path = Archive("scene.pac", {"x.bin", "pic.png"});
    ASSERT_TRUE(content.LoadArchive(path, &group));
    ASSERT_TRUE(fixtures::UpdateUntilIdle(content));
    // These are asserted so that the failed lookups after the release can only be the release's
    // doing.
    ASSERT_TRUE(content.HasContent(ContentType::kBinData, "x.bin"));
    ASSERT_TRUE(content.HasContent(ContentType::kTexture2D, "pic.png"));
    ASSERT_TRUE(content.HasContent(ContentType::kArchive, path));
    // Nothing else keeps the objects alive: the test holds no pointer to them, and the recording
    // reader stores names, not the objects it returned.
    group.Release();
    EXPECT_FALSE(content.Find(ContentType::kBinData, "x.bin"));
    EXPECT_FALSE(content.HasContent(ContentType::kTexture2D, "pic.png"));
    EXPECT_FALSE(content.HasContent(ContentType::kArchive, path));
}

TEST_F(ContentManagerTest, ALiveArchiveIsSharedInsteadOfReadAgain) {
    ContentGroup first, second;
    first.Open();
    second.Open();
    const std::string path = Archive("shared.pac", {"x.bin", "pic.png"});
    ASSERT_TRUE(content.LoadArchive(path, &first));
    ASSERT_TRUE(fixtures::UpdateUntilIdle(content));
    // Holding the pointer keeps this address from being reused, so the later comparisons prove it
    // is the same object and not a rebuilt one.
    auto object = content.Find(ContentType::kTexture2D, "pic.png");

    ASSERT_TRUE(content.LoadArchive(path, &second));
    EXPECT_FALSE(content.IsLoading()) << "a live archive is not read again";
    // Both groups were given the archive, so dropping the first must leave its entries findable
    // through the second.
    first.Release();
    EXPECT_EQ(content.Find(ContentType::kTexture2D, "pic.png"), object) << "the second group holds the archive";

    // Without a group it is read again; the live entries are shared, not rebuilt.
    ASSERT_TRUE(content.LoadArchive(path, nullptr));
    ASSERT_TRUE(fixtures::UpdateUntilIdle(content));
    // Still one after two reads of the archive. x.bin goes to a different reader and is not
    // counted here.
    EXPECT_EQ(textures->names.size(), 1u);
    second.Release();
    EXPECT_EQ(content.Find(ContentType::kTexture2D, "pic.png"), object) << "the default group holds it now";
}

TEST_F(ContentManagerTest, ReleasingAnArchiveWhileItLoadsIsSafe) {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back("e" + std::to_string(i) + ".png");
    // 200 entries of 64 KiB make 12.5 MiB, enough that the release below normally lands while most
    // of it is still unread.
    const std::string path = Archive("big.pac", names, 64 * 1024);
    // Reusing the same path shows that an abandoned load leaves nothing behind that the next round
    // could take for a live archive.
    for (int round = 0; round < 3; ++round) {
        ContentGroup group;
        group.Open();
        ASSERT_TRUE(content.LoadArchive(path, &group));
        // Builds one entry at most, so the release has both built and pending entries to deal
        // with.
        content.Update(kZero);
        group.Release();
        // The abandoned load still has to run to its end; entries that finish after the release
        // must not be filed.
        ASSERT_TRUE(fixtures::UpdateUntilIdle(content, kZero));
        EXPECT_FALSE(content.HasContent(ContentType::kArchive, path));
        for (const auto& n : names) ASSERT_FALSE(content.HasContent(ContentType::kTexture2D, n)) << n;
    }
}

// A waiting main thread must hear of every entry and of the loader going
// idle: a missed wake-up shows as a wait that runs out while work is there.
TEST_F(ContentManagerTest, WaitForLoadWakesForEveryEntryAndForTheEnd) {
    // A zero timeout returns true here because the manager is idle, so the result does not simply
    // mean that time was left.
    EXPECT_TRUE(content.WaitForLoad(qor::TimeSpan(0))) << "idle: nothing to wait for";
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back("w" + std::to_string(i) + ".bin");
    const std::string path = Archive("waits.pac", names, 48 * 1024);
    for (int round = 0; round < 3; ++round) {
        ContentGroup group;
        group.Open();
        ASSERT_TRUE(content.LoadArchive(path, &group));
        int waits = 0;
        while (content.IsLoading()) {
            // 60 entries and the end need far fewer wake-ups than this; the bound catches waits
            // that keep returning without progress.
            ASSERT_LT(++waits, 1000);
            // False means the ten seconds ran out.
            ASSERT_TRUE(content.WaitForLoad(qor::TimeSpan(10 * qor::TimeSpan::kTicksPerSecond)))
                << "woken neither by an entry nor by the end";
            // Taking at most one entry per wake-up lets finished entries pile up, so the next wait
            // must also return when work was ready before it began.
            content.Update(kZero);
        }
        for (const auto& n : names) ASSERT_TRUE(content.HasContent(ContentType::kBinData, n)) << n;
        // Without this the archive would stay live, and the next round would share it instead of
        // loading it again.
        group.Release();
    }
    ContentManager idle(nullptr);
    EXPECT_TRUE(idle.WaitForLoad(qor::TimeSpan(-1))) << "a manager that is not started never blocks";
}

TEST_F(ContentManagerTest, MissingArchiveEndsLoadingWithNoEntries) {
    // The call succeeds although the file is absent: it only accepts the request, and the failure
    // shows up later as a load that ends with nothing.
    ASSERT_TRUE(content.LoadArchive(dir.File("absent.pac"), nullptr));
    ASSERT_TRUE(fixtures::UpdateUntilIdle(content));
    EXPECT_FALSE(content.IsLoading());
    EXPECT_FALSE(content.HasContent(ContentType::kBinData, "absent.pac"));
}

TEST_F(ContentManagerTest, ReaderRegistrationReplacesAndRequiresAStartedManager) {
    auto other = std::make_shared<RecordingReader>();
    const char* const ext[] = {".font"};
    // Registering a type that already has a reader replaces it together with its extension list,
    // so .png maps to 0, no type, afterwards.
    ASSERT_TRUE(content.RegisterReader(ContentType::kTexture2D, 1, ext, other));
    EXPECT_EQ(content.FindReader(ContentType::kTexture2D), other);
    EXPECT_EQ(content.GetTypeIdByExtension("a.png"), 0) << "the replaced reader's extensions go with it";
    EXPECT_EQ(content.GetTypeIdByExtension("a.font"), ContentType::kTexture2D);
    EXPECT_TRUE(content.UnregisterReader(ContentType::kTexture2D));
    // The first call removed the reader, so there is nothing left to remove.
    EXPECT_FALSE(content.UnregisterReader(ContentType::kTexture2D));

    ContentManager idle(nullptr);
    EXPECT_FALSE(idle.RegisterReader<qor::content::ContentReaderBinData>());
    EXPECT_FALSE(idle.LoadArchive("x.pac", nullptr));
    EXPECT_FALSE(idle.Update(kZero));
}

TEST(ContentManagerLifecycleTest, StartAndShutdownTwice) {
    ContentManager content(nullptr);
    EXPECT_TRUE(content.Start());
    EXPECT_FALSE(content.Start());
    EXPECT_TRUE(content.Shutdown());
    EXPECT_FALSE(content.Shutdown());
    EXPECT_FALSE(content.IsLoading());
}

// Plain heap blocks; each one the size of an entry or more is counted and
// takes a while, as reading a large archive from a slow disk would.
class SlowEntryAllocator : public nolt::IAllocator {
public:
    explicit SlowEntryAllocator(size_t entryBytes) : entryBytes_(entryBytes) {}
    // Forwards to Allocate so that tagged requests are counted and slowed as well.
    void* AllocateTagged(size_t size, uint32_t, uint32_t) override { return Allocate(size); }
    void* Allocate(size_t size) override {
        if (size >= entryBytes_) {
            // Counted before the sleep, so a waiting test can see that the loader is inside an
            // entry while the allocation is still going on.
            ++entries_;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::malloc(size);
    }
    void Free(void* pointer) override { std::free(pointer); }
    int Entries() const { return entries_; }

private:
    const size_t entryBytes_;
    // Atomic because the loader thread adds to it while the test thread polls it.
    std::atomic<int> entries_{0};
};

TEST(ContentManagerLifecycleTest, ShutdownWhileLoadingJoinsTheLoader) {
    // At 2 ms or more per entry the whole archive takes at least 200 ms, which leaves time to shut
    // down in the middle.
    constexpr int kEntries = 100;
    constexpr size_t kEntryBytes = 32 * 1024;
    fixtures::TempDir dir;
    tools::ArchiveWriter writer;
    for (int i = 0; i < kEntries; ++i) writer.Add("e" + std::to_string(i) + ".bin", std::string(kEntryBytes, 'x'));
    ASSERT_TRUE(writer.WriteFile(dir.File("a.pac")));
    // Declared before the manager so that it is still there when the manager is destroyed and
    // gives back its memory.
    SlowEntryAllocator allocator(kEntryBytes);
    ContentManager content(&allocator);
    ASSERT_TRUE(content.Start());
    ASSERT_TRUE(content.RegisterReader<qor::content::ContentReaderBinData>());
    ContentGroup group;
    group.Open();
    ASSERT_TRUE(content.LoadArchive(dir.File("a.pac"), &group));
    // Once the loader is inside the archive.
    ASSERT_TRUE(fixtures::WaitUntil([&] { return allocator.Entries() > 0; }));
    EXPECT_TRUE(content.Shutdown());
    EXPECT_LT(allocator.Entries(), kEntries) << "the loader stops at the entry it was reading";
    const int read = allocator.Entries();
    // Ten times the delay of one entry: a loader still running would raise the count in this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(allocator.Entries(), read) << "and it has been joined";
    // The group is released after its manager has shut down, an order that has to work too.
    group.Release();
}

TEST(ContentManagerLifecycleTest, LoaderThreadThatCannotStartFailsStartInsteadOfHanging) {
    ContentManager content(nullptr);
    // Makes only the next thread creation fail, which is why the second Start below can succeed.
    platform::system::NativeThread::FailNextCreateForTest();
    EXPECT_FALSE(content.Start());
    EXPECT_FALSE(content.IsStarted());
    EXPECT_FALSE(content.IsLoading()) << "a start-up wait on this manager ends at once";
    EXPECT_FALSE(content.LoadArchive("content/static.pac", nullptr));
    EXPECT_TRUE(content.Start()) << "a later start can still succeed";
}

}  // namespace

namespace {

// Refuses every entry whose bytes start with "bad", and says why.
class PickyReader : public qor::content::IContentReader {
public:
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData> bytes) override {
        // The length is checked before the compare, so an entry of fewer than three bytes, such as
        // "ba", is accepted without reading past its end.
        if (bytes && bytes->GetRemaining() >= 3 && std::memcmp(bytes->GetCurrentPointer(), "bad", 3) == 0) {
            // Refuse records the reason; the null return is what keeps the entry out of the
            // lookups.
            Refuse(std::string("picky: ") + name + " starts with bad (offset 0)");
            return nullptr;
        }
        return std::make_shared<NameRecord>(NameRecord{name});
    }
};

// Every refusal reaches the sink once, with the entry's name and the
// reader's reason, and the entry is filed as the reader left it; a packed
// entry that would not unpack is refused for that, whatever the reader
// thinks of the packed bytes. Without a sink the game goes on the same.
TEST(ContentManagerRefusals, EveryRefusedEntryReachesTheSinkWithItsReason) {
    fixtures::TempDir dir;
    tools::ArchiveWriter writer;
    // The order of these entries is the order in which the refusals are expected below.
    writer.Add("fine.bin", std::string("good bytes"));
    writer.Add("folder/first.bin", std::string("bad bytes"));
    writer.Add("second.bin", std::string("bad again"));
    writer.Add("packed.bin", std::string(3000, 'g'), tools::ArchiveWriter::Packing::kPacked);
    auto archive = writer.Build();
    // Done on the finished bytes, so the archive still opens and only packed.bin fails to unpack.
    ASSERT_TRUE(fixtures::DamageFirstPackedBlock(&archive));
    ASSERT_TRUE(tools::WriteFileBytes(dir.File("r.pac"), archive));
    for (bool sink : {true, false}) {
        SCOPED_TRACE(sink ? "with a sink" : "without one");
        ContentManager content(nullptr);
        ASSERT_TRUE(content.Start());
        const char* const bin[] = {".bin"};
        ASSERT_TRUE(content.RegisterReader(ContentType::kBinData, 1, bin, std::make_shared<PickyReader>()));
        std::vector<qor::content::ContentRefusal> heard;
        if (sink) content.SetRefusalSink([&](const qor::content::ContentRefusal& r) { heard.push_back(r); });
        ASSERT_TRUE(content.LoadArchive(dir.File("r.pac"), nullptr));
        ASSERT_TRUE(fixtures::UpdateUntilIdle(content));
        EXPECT_TRUE(content.HasContent(ContentType::kBinData, "fine.bin"));
        EXPECT_FALSE(content.HasContent(ContentType::kBinData, "first.bin"));
        // What the reader made of the packed bytes stays, as it would.
        EXPECT_TRUE(content.HasContent(ContentType::kBinData, "packed.bin"));
        if (!sink) continue;
        // first.bin and second.bin are refused by the reader, packed.bin for its damage; fine.bin
        // adds nothing.
        ASSERT_EQ(heard.size(), 3u);
        // The folder is already gone, both here and in the name the reader was given for its
        // reason.
        EXPECT_EQ(heard[0].name, "first.bin");
        EXPECT_EQ(heard[0].type, ContentType::kBinData);
        EXPECT_EQ(heard[0].reason, "picky: first.bin starts with bad (offset 0)");
        EXPECT_EQ(heard[1].name, "second.bin");
        EXPECT_EQ(heard[2].name, "packed.bin");
        // A result of 0 from rfind with position 0 means the reason starts with this text; what
        // follows it is left open.
        EXPECT_EQ(heard[2].reason.rfind("pac: the packed entry could not be unpacked", 0), 0u) << heard[2].reason;
    }
}

}  // namespace
