/*
 * Each test puts a content/static.pac archive in a temporary folder, or leaves it out, and then
 * creates a content manager on allocator 2, registers the core readers and loads the static
 * content, in that order. The load takes no path, so the fixture makes the temporary folder the
 * working directory first and returns to the old one afterwards. What was loaded is judged through
 * the handles and the debug flag that the load returns, and through the block count of the
 * allocator.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/content_startup.h"
#include "engine/memory/app_allocator.h"
#include "platform/system/native_thread.h"
#include "platform/system/read_file.h"
#include "tests/fixtures/content_fixtures.h"
#include "tools/content/archive_writer.h"

namespace {

using Packing = tools::ArchiveWriter::Packing;

// Runs the start-up sequence from a folder holding content/static.pac, as
// the game does from its program folder.
class StaticContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateAppAllocator(2, 32ll << 20);
        std::filesystem::create_directories(dir.File("content"));
        previous = platform::system::WorkingDirectory();
        ASSERT_TRUE(platform::system::SetWorkingDirectory(dir.Path()));
    }
    // Runs before the members are destroyed, so the process has already left the temporary folder
    // when dir goes away.
    void TearDown() override { platform::system::SetWorkingDirectory(previous); }

    // Writes to the same path on each call, so a second call replaces the archive. Three tables
    // are packed and mode.ranker.tsv keeps the default packing, which puts both kinds of entry
    // through the load.
    void WriteStatic(bool debugMarker) {
        tools::ArchiveWriter w;
        w.SetPackedDirectory(true);
        w.Add("params.tsv", fixtures::Utf16Tsv("PARAM_LIFE_COUNT\t3\n"), Packing::kPacked);
        w.Add("mode.default.tsv", fixtures::Utf16Tsv("GPARAM_A\t1.5\n"), Packing::kPacked);
        w.Add("mode.ranker.tsv", fixtures::Utf16Tsv("GPARAM_A\t2\n"));
        w.Add("text.tsv", fixtures::Utf16Tsv("VERSION_TEXT\tVer. 1.00\nPUSH_START_BUTTON_TEXT\tPUSH START\n"),
              Packing::kPacked);
        if (debugMarker) w.Add("__debug.txt", std::string());
        ASSERT_TRUE(w.WriteFile(dir.File("content/static.pac")));
    }

    fixtures::TempDir dir;
    std::string previous;
};

TEST_F(StaticContentTest, SequenceLoadsTablesAndTheDebugSwitch) {
    for (bool marker : {false, true}) {
        WriteStatic(marker);
        // The manager is local to the pass, so the second archive is read by a fresh one and
        // nothing is carried over from the first.
        auto content = qor::content::CreateContentManager(GetAppAllocator(2));
        ASSERT_TRUE(content->IsStarted());
        ASSERT_TRUE(qor::content::RegisterCoreReaders(*content));
        const auto s = qor::content::LoadStaticContent(*content);
        EXPECT_FALSE(content->IsLoading()) << "every entry is in the index once the load returns";
        EXPECT_EQ(s.debugMode, marker);
        ASSERT_TRUE(s.text && s.params && s.modeDefault && s.modeRanker);
        EXPECT_EQ(std::u16string(s.text->GetString(u"VERSION_TEXT")), u"Ver. 1.00");
        EXPECT_EQ(std::u16string(s.text->GetString(u"PUSH_START_BUTTON_TEXT")), u"PUSH START");
        EXPECT_EQ(s.params->GetInt(u"PARAM_LIFE_COUNT"), 3);
        EXPECT_EQ(s.modeDefault->GetFloat(u"GPARAM_A"), 1.5f);
        EXPECT_EQ(s.modeRanker->GetInt(u"GPARAM_A"), 2);
        // A frame step afterwards has nothing to do.
        EXPECT_TRUE(content->Update(qor::content::kContentStepBudget));
    }
}

TEST_F(StaticContentTest, MissingArchiveGivesEmptyHandlesAndNoDebugMode) {
    auto content = qor::content::CreateContentManager(GetAppAllocator(2));
    qor::content::RegisterCoreReaders(*content);
    const auto s = qor::content::LoadStaticContent(*content);
    EXPECT_FALSE(s.debugMode);
    EXPECT_FALSE(s.text);
    EXPECT_FALSE(s.params);
}

TEST_F(StaticContentTest, LoaderThatCannotStartDoesNotHangTheLoad) {
    WriteStatic(true);
    // Armed just before the manager is created, so that the failure falls on the manager's own
    // thread.
    platform::system::NativeThread::FailNextCreateForTest();
    auto content = qor::content::CreateContentManager(GetAppAllocator(2));
    EXPECT_FALSE(content->IsStarted());
    EXPECT_FALSE(qor::content::RegisterCoreReaders(*content));
    const auto s = qor::content::LoadStaticContent(*content);
    // The archive does hold the marker entry, so false here means that it was not read.
    EXPECT_FALSE(s.debugMode);
    EXPECT_FALSE(s.text);
}

TEST_F(StaticContentTest, EntryBytesComeFromTheContentPool) {
    tools::ArchiveWriter w;
    w.Add("x.bin", std::string(100, 'x'), Packing::kPacked);
    ASSERT_TRUE(w.WriteFile(dir.File("content/static.pac")));
    AppAllocator* pool = GetAppAllocator(2);
    // Counted before the manager exists, so whatever the manager takes from the pool must also be
    // back at the end.
    const int64_t before = pool->GetBlockCount();
    auto content = qor::content::CreateContentManager(pool);
    qor::content::RegisterCoreReaders(*content);
    qor::content::LoadStaticContent(*content);
    auto raw = content->Get<qor::BinData>("x.bin");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetAllocator(), pool);
    EXPECT_GT(pool->GetBlockCount(), before);
    // The test's own handle keeps the entry alive, so it is dropped along with the manager before
    // the blocks are counted again.
    raw.reset();
    content.reset();
    EXPECT_EQ(pool->GetBlockCount(), before) << "every entry buffer goes back to its pool";
}

}  // namespace
