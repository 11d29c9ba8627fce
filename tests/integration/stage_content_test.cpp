// The built stage files against the built archives: every name a stage file
// refers to is found, through the game's own readers, in the archives loaded
// while that stage plays (static, common, game and its stageNN), as the
// content check finds it. A stage names only what it uses, so a stage still
// being written is checked for what it has so far.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/sound_manager.h"
#include "engine/content/archive_file_list.h"
#include "engine/content/archive_reader.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/system/util.h"
#include "game/enemy_script_table.h"
#include "game/stage_data.h"
#include "main/korvane_installer.h"
#include "tests/integration/tool_root.h"
#include "tools/file_bytes.h"
#include "tools/run/content_check.h"
#include "tools/stage/stage_source.h"

namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(KORVANE_BINARY_DIR) + "/content/";
constexpr int kStages = 5;

std::string StageFileName(int stage, char mode) {
    char name[32];
    std::snprintf(name, sizeof name, "stage%02d%c.bstg", stage, mode);
    return name;
}

std::string StageArchive(int stage) {
    char name[32];
    std::snprintf(name, sizeof name, "stage%02d.pac", stage);
    return name;
}

using tools::run::ReadStageNames;
using tools::run::StageNames;

// The stage files of one stage archive, read by the game's stage reader.
class StageArchives {
public:
    explicit StageArchives(int stage) {
        content_ = std::make_unique<qor::content::ContentManager>(nullptr);
        started_ = content_->Start();
        app_root::KorvaneInstaller().RegisterContentReaders(nullptr, content_.get());
        loaded_ =
            qor::content::LoadArchiveAndWait(*content_, itest::PrivateBuiltFile("content/" + StageArchive(stage)));
    }

    bool Ready() const { return started_ && loaded_; }
    std::shared_ptr<game::StageData> Stage(const std::string& name) const {
        return content_->Get<game::StageData>(name.c_str());
    }

private:
    std::unique_ptr<qor::content::ContentManager> content_;
    bool started_ = false;
    bool loaded_ = false;
};

// The check the content build runs, over the built stage archives and the
// archives each plays with: nothing is missing, nothing refused.
TEST(StageContent, EveryNameAStageFileGivesIsInTheArchivesItPlaysWith) {
    for (const char* companion : {"static.pac", "common.pac", "game.pac"})
        itest::PrivateBuiltFile(std::string("content/") + companion);
    for (int stage = 1; stage <= kStages; ++stage) {
        const std::string path = itest::PrivateBuiltFile("content/" + StageArchive(stage));
        const tools::run::ContentReport report = tools::run::CheckContentArchive(path, {});
        std::string lines;
        for (const std::string& line : report.lines) lines += line + "\n";
        EXPECT_TRUE(report.readable) << path;
        EXPECT_EQ(report.refused + report.missing, 0) << path << "\n" << lines;
        EXPECT_TRUE(lines.empty()) << lines;
    }
}

// The sound manager gives ids to 32 music names a run; each name any archive
// holds or any stage asks for takes one for good.
TEST(StageContent, ARunNeedsNoMoreMusicNamesThanTheSoundManagerHolds) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(kContent)) {
        if (entry.path().extension() != ".pac") continue;
        std::vector<uint8_t> file;
        ASSERT_TRUE(tools::ReadFileBytes(entry.path().string(), &file));
        qor::content::MemoryArchiveSource source(file.data(), file.size());
        libarchive::ArchiveFileList list;
        ASSERT_TRUE(qor::content::ReadArchiveDirectory(source, nullptr, list)) << entry.path();
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            const std::string path = list.GetName(i);
            if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0) names.insert(qor::GetFileName(path));
        }
    }
    for (int stage = 1; stage <= kStages; ++stage) {
        StageArchives archives(stage);
        ASSERT_TRUE(archives.Ready());
        for (char mode : {'a', 'b'}) {
            const auto file = archives.Stage(StageFileName(stage, mode));
            ASSERT_TRUE(file);
            for (const auto& [name, where] : ReadStageNames(*file).music) names.insert(name);
        }
    }
    EXPECT_LE(names.size(), size_t(SoundManager::kNameCapacity));
}

// The opcodes and timeline operations that no stage uses yet. An author
// uses every one but the empty instruction, the debug trace and the empty
// operation. This reports while stages are still being written (some stage
// has no last enemy yet) and fails once every stage has one.
TEST(StageContent, OpcodesAndSetOperationsNoStageUses) {
    std::set<int32_t> opcodes, setOps;
    bool complete = true;
    for (int stage = 1; stage <= kStages; ++stage) {
        StageArchives archives(stage);
        ASSERT_TRUE(archives.Ready());
        for (char mode : {'a', 'b'}) {
            const auto file = archives.Stage(StageFileName(stage, mode));
            ASSERT_TRUE(file);
            const StageNames n = ReadStageNames(*file);
            opcodes.insert(n.opcodes.begin(), n.opcodes.end());
            setOps.insert(n.setOps.begin(), n.setOps.end());
            complete = complete && n.hasLastEnemy;
        }
    }
    const std::set<int32_t> unusedByAuthors = {0, 7};  // None, DebugOut; and the timeline's Nop
    std::string missing;
    for (int32_t op = 0; op < game::kEnemyCommandCount; ++op)
        if (game::GetEnemyCommandOperandKinds(op) && !opcodes.count(op) && !unusedByAuthors.count(op))
            missing += std::string(" ") + (game::GetEnemyCommandName(op) + std::strlen("Command_"));
    for (const auto& [name, op] : tools::stage::kSetOpNames)
        if (op != 0 && !setOps.count(op)) missing += std::string(" [timeline]") + name;
    if (!missing.empty()) std::cout << "No stage uses:" << missing << "\n";
    RecordProperty("unused", missing);
    if (complete) {
        EXPECT_TRUE(missing.empty()) << "every stage is written, yet no stage uses:" << missing;
    }
}

}  // namespace
