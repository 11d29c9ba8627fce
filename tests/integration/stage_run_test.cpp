// Stage 1 as the player meets it: its archive holds everything the stage
// file names, and a headless run gives the same state hash frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model_data.h"
#include "game/enemy_script_table.h"
#include "game/player/player_task.h"
#include "game/stage_data.h"
#include "platform/image/image.h"
#include "tests/integration/tool_root.h"
#include "tools/run/replay_session.h"
#include "tools/run/run_driver.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KORVANE_BINARY_DIR;

class StageReader : public qor::content::IContentReader {
public:
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData> bytes) override {
        return game::ContentReaderStageData().Read(name, std::move(bytes));
    }
};

// An archive loaded with the readers of models and stage files; every other
// entry is filed as bytes.
struct Archive {
    explicit Archive(const std::string& path) : content(nullptr) {
        EXPECT_TRUE(content.Start());
        qor::content::RegisterCoreReaders(content);
        content.RegisterReader<qor::content::ContentReaderSAModelData>();
        const char* ext[] = {".bstg"};
        content.RegisterReader(qor::content::ContentType::kStageData, 1, ext, std::make_shared<StageReader>());
        loaded = qor::content::LoadArchiveAndWait(content, path);
    }
    bool Has(const std::string& name) const {
        return content.Get<qor::BinData>(name) || content.HasContent(qor::content::ContentType::kSAModelData, name);
    }
    std::shared_ptr<qor::sa::SAModelData> Model(const std::string& name) const {
        return content.Get<qor::sa::SAModelData>(name);
    }
    qor::content::ContentManager content;
    bool loaded = false;
};

// The model names a stage file uses: its enemy types' models and the paths
// its MovePath commands name.
std::set<std::string> ModelsNamedBy(const game::StageData& stage) {
    std::set<std::string> names;
    for (int i = 0; i < stage.GetEnemyTypeCount(); ++i)
        if (const char* model = stage.GetEnemyType(i)->modelName; model && *model) names.insert(model);
    constexpr int32_t kMovePath = 15;
    for (int pc = 0; pc < stage.GetCodeSize();) {
        const int32_t op = *stage.GetCodeWord(pc);
        const int32_t operands = game::GetEnemyCommandOperandCount(op);
        EXPECT_GE(operands, 0) << "pc " << pc;
        if (operands < 0) break;
        if (op == kMovePath) names.insert(stage.GetCodeString(pc + 1));
        pc += 1 + operands;
    }
    return names;
}

TEST(StageOneContent, TheArchiveHoldsEveryModelAndTextureTheStageUses) {
    Archive archive(itest::PrivateBuiltFile("content/stage01.pac"));
    ASSERT_TRUE(archive.loaded);
    for (const char* file : {"stage01a.bstg", "stage01b.bstg"}) {
        SCOPED_TRACE(file);
        auto stage = archive.content.Get<game::StageData>(file);
        ASSERT_TRUE(stage && stage->IsLoaded());
        const std::set<std::string> models = ModelsNamedBy(*stage);
        EXPECT_GE(models.size(), 10u);
        for (const std::string& name : models) {
            auto model = archive.Model(name);
            ASSERT_TRUE(model) << name;
            const qor::sa::SAModelImage* image = model->GetImage();
            for (uint32_t a = 1; a < image->GetAtlasCount(); ++a)
                EXPECT_TRUE(archive.Has(image->GetTextureFileName(static_cast<int32_t>(a))))
                    << name << " draws from " << image->GetTextureFileName(static_cast<int32_t>(a));
        }
    }
    // The background and its path chain.
    auto map = archive.Model("map01.sab");
    ASSERT_TRUE(map);
    std::set<std::string> motions;
    for (uint32_t m = 0; m < map->GetImage()->GetMotionCount(); ++m)
        motions.insert(map->GetImage()->GetMotion(static_cast<int32_t>(m))->GetName());
    EXPECT_TRUE(motions.count("PATH_00") && motions.count("PATH_01"));
    std::set<int> layers;
    for (uint32_t n = 0; n < map->GetImage()->GetNodeCount(); ++n)
        layers.insert(map->GetImage()->GetNode(static_cast<int32_t>(n))->layer);
    EXPECT_EQ(layers, (std::set<int>{-3, -2, -1, 0}));
    // The stage's explosions, none in the player's own slots.
    int effects = 0;
    for (int i = 0; i < 128; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "eff%03d.sab", i);
        if (!archive.Model(name)) continue;
        ++effects;
        EXPECT_TRUE(i != 0 && i != 1 && i != 2 && i != 6 && i != 7 && i != 22) << name << " is the player's";
    }
    EXPECT_GE(effects, 4);
}

TEST(StageOneContent, TheGameArchiveHoldsTheExplosionSounds) {
    Archive archive(itest::PrivateBuiltFile("content/game.pac"));
    ASSERT_TRUE(archive.loaded);
    for (int id = 21; id <= 63; ++id) {
        char name[16];
        std::snprintf(name, sizeof name, "se%03d.wav", id);
        EXPECT_TRUE(archive.Has(name)) << name;
    }
}

// The ship falls back to no picture and bank limits 0 when its model is
// missing or short of a pose, so play would go on with an invisible ship.
TEST(ShipContent, TheGameArchiveHoldsTheShipItsPosesItsShotsAndItsSounds) {
    Archive archive(itest::PrivateBuiltFile("content/game.pac"));
    ASSERT_TRUE(archive.loaded);
    auto model = archive.Model("player_01.sab");
    ASSERT_TRUE(model);
    const qor::sa::SAModelImage* image = model->GetImage();
    ASSERT_TRUE(image);
    EXPECT_GT(image->GetNodeCount(), 0u);
    ASSERT_GT(image->GetMotionCount(), static_cast<uint32_t>(game::PlayerTask::kLastPose));
    // A partial bank is posed frame by frame: a ramp of one frame never shows.
    for (int32_t m : {game::PlayerTask::kMotionBankLeft, game::PlayerTask::kMotionBankRight}) {
        SCOPED_TRACE(m);
        EXPECT_GE(image->GetMotion(m)->GetLength(), 2u);
    }
    for (uint32_t a = 1; a < image->GetAtlasCount(); ++a)
        EXPECT_TRUE(archive.Has(image->GetTextureFileName(static_cast<int32_t>(a))))
            << image->GetTextureFileName(static_cast<int32_t>(a));
    EXPECT_TRUE(archive.Has("player01.png"));
    for (const char* sound : {"se009.wav", "se017.wav", "se018.wav", "se019.wav", "se020.wav"})
        EXPECT_TRUE(archive.Has(sound)) << sound;
}

// What the EX shot, the sword circle and the bomb read from their models: a
// missing motion leaves an effect that never plays or never ends, a node out
// of place one that the game's per-node settings cannot reach.
struct EffectModelCase {
    const char* name;
    uint32_t nodes;                 // at least
    std::vector<int32_t> motions;   // each present with a length above 0
    bool firstMotionOnce;           // motion 0 plays once (it ends, or it caps a level)
    std::vector<int32_t> children;  // nodes the game sets that must hang from node 0
};

const EffectModelCase kEffectModels[] = {
    {"eff000.sab", 1, {0}, true, {}},          // the launch flash: its task ends with motion 0
    {"eff001.sab", 1, {0}, false, {}},         // the ready glow
    {"eff002.sab", 1, {0}, false, {}},         // the charge
    {"eff006.sab", 1, {0}, false, {}},         // the shot
    {"air_circle.sab", 1, {0, 1}, false, {}},  // the circle: both motions run
    {"eff007.sab", 2, {0}, true, {1}},         // a sword: node 1 slides along node 0's angle
    {"eff022.sab", 2, {0}, true, {1}},         // a sword's spark: node 1 takes node 0's angle
    {"excalibur.sab", 4, {0}, false, {}},      // the beam, its glow and its point
};

// Whether node `i` is node 0 or hangs from it with `flags` inherited at every link.
bool InheritsFromRoot(const qor::sa::SAModelImage& image, int32_t i, uint16_t flags) {
    for (uint32_t guard = 0; i > 0 && guard < image.GetNodeCount(); ++guard) {
        const qor::sa::SabNode* node = image.GetNode(i);
        if (!node || (node->inherit & flags) != flags) return false;
        i = node->parent;
    }
    return i == 0;
}

TEST(ExContent, TheGameArchiveHoldsTheExShotTheSwordCircleAndTheBeamWithWhatTheGameReads) {
    Archive archive(itest::PrivateBuiltFile("content/game.pac"));
    ASSERT_TRUE(archive.loaded);
    for (const EffectModelCase& c : kEffectModels) {
        SCOPED_TRACE(c.name);
        auto model = archive.Model(c.name);
        ASSERT_TRUE(model);
        const qor::sa::SAModelImage* image = model->GetImage();
        ASSERT_TRUE(image);
        EXPECT_GE(image->GetNodeCount(), c.nodes);
        for (int32_t m : c.motions) {
            SCOPED_TRACE(m);
            ASSERT_TRUE(image->GetMotion(m));
            EXPECT_GT(image->GetMotion(m)->GetLength(), 0u);
            EXPECT_TRUE(image->GetMotion(m)->HasTracks());
        }
        EXPECT_EQ(image->GetMotion(0)->GetPlayMode() == qor::sa::kPlayOnce, c.firstMotionOnce);
        for (int32_t child : c.children) {
            ASSERT_LT(static_cast<uint32_t>(child), image->GetNodeCount());
            EXPECT_EQ(image->GetNode(child)->parent, 0) << "node " << child;
        }
        for (uint32_t a = 1; a < image->GetAtlasCount(); ++a)
            EXPECT_TRUE(archive.Has(image->GetTextureFileName(static_cast<int32_t>(a))))
                << c.name << " draws from " << image->GetTextureFileName(static_cast<int32_t>(a));
    }

    // The game fades the circle through node 0's alpha alone: every other
    // node has to take node 0's colour.
    auto circle = archive.Model("air_circle.sab");
    ASSERT_TRUE(circle);
    for (uint32_t n = 1; n < circle->GetImage()->GetNodeCount(); ++n)
        EXPECT_TRUE(InheritsFromRoot(*circle->GetImage(), static_cast<int32_t>(n), qor::sa::kInheritColour))
            << "circle node " << n;
    // A sword is pointed through node 0 and slid along that direction.
    auto sword = archive.Model("eff007.sab");
    ASSERT_TRUE(sword);
    EXPECT_TRUE(InheritsFromRoot(*sword->GetImage(), 1, qor::sa::kInheritAngle | qor::sa::kInheritPosition));

    // The beam's node 1 repeats its picture every 512 pixels of length from
    // the whole texture: its cell must be the whole picture, 512 high.
    auto beam = archive.Model("excalibur.sab");
    ASSERT_TRUE(beam);
    const qor::sa::SAModelImage* image = beam->GetImage();
    const qor::sa::SabNode* node = image->GetNode(1);
    ASSERT_TRUE(node);
    const qor::sa::SabCell* cell = image->GetCell(node->atlas, node->cell);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->u0, 0.0f);
    EXPECT_EQ(cell->v0, 0.0f);
    EXPECT_EQ(cell->u1, 1.0f);
    EXPECT_EQ(cell->v1, 1.0f);
    auto png = archive.content.Get<qor::BinData>(image->GetTextureFileName(node->atlas));
    ASSERT_TRUE(png);
    platform::image::Image picture;
    ASSERT_TRUE(platform::image::DecodePng(png->GetData(), png->GetSize(), &picture));
    EXPECT_EQ(picture.height, 512u);

    // The EX sequence launches the shot at the end of ship motion 9 and the
    // beam comes out at the end of motion 11: a pose of 0 frames skips them.
    auto ship = archive.Model("player_01.sab");
    ASSERT_TRUE(ship);
    for (int32_t m : {game::PlayerTask::kMotionExBeforeSword, game::PlayerTask::kMotionExAfterSword,
                      game::PlayerTask::kMotionBombWindUp, game::PlayerTask::kMotionBombBeam}) {
        SCOPED_TRACE(m);
        ASSERT_TRUE(ship->GetImage()->GetMotion(m));
        EXPECT_GE(ship->GetImage()->GetMotion(m)->GetLength(), 1u);
    }
}

TEST(StageHashLine, NamesTheStageTheFrameTheHashTheEnemiesTheGemsTheScoreTheLivesAndTheBombs) {
    EXPECT_EQ(tools::run::FormatHashLine(1, 0, 0x0123456789abcdefull, 0, 0, 0, 0, 3, 3),
              "hash 1 0 0123456789abcdef input=00 enemies=0 gems=0 score=0 lives=3 bombs=3");
    EXPECT_EQ(tools::run::FormatHashLine(2, 8123, 0xffull, 0x81, 17, 1024, 99'999'999'999'999ull, 0x7fff, 0x7fff),
              "hash 2 8123 00000000000000ff input=81 enemies=17 gems=1024 score=99999999999999 lives=32767 "
              "bombs=32767");
}

class StageRun : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("krv_stagerun_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "content");
        for (const auto& e : fs::directory_iterator(kBin + "/content"))
            if (e.path().extension() == ".pac") fs::copy_file(e.path(), root_ / "content" / e.path().filename());
    }
    void TearDown() override { fs::remove_all(root_); }

    // The hash lines of one run.
    std::vector<std::string> HashLines(const std::string& args) {
        const std::string log = (root_ / "run.log").string();
        const std::string cmd = "cd '" + root_.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                kBin + "/korvane-tool' run --root . " + args + " >'" + log + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("hash ", 0) == 0) lines.push_back(line);
        return lines;
    }

    fs::path root_;
};

TEST_F(StageRun, TwoRunsOfTheFirstStageHashTheSameFrameByFrame) {
    const std::string args = "--unpaced --new-game 0,0,1 --frames 900 --hash";
    const auto first = HashLines(args);
    const auto second = HashLines(args);
    ASSERT_GT(first.size(), 500u);
    EXPECT_EQ(first, second);
    // One line per stage frame from 0, with enemies on the way.
    int maxEnemies = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        int stage = 0, frame = -1, enemies = -1;
        char hex[17] = {};
        ASSERT_EQ(std::sscanf(first[i].c_str(), "hash %d %d %16s input=%*x enemies=%d", &stage, &frame, hex, &enemies),
                  4)
            << first[i];
        EXPECT_EQ(stage, 1);
        EXPECT_EQ(frame, static_cast<int>(i));
        EXPECT_EQ(std::string(hex).size(), 16u);
        maxEnemies = std::max(maxEnemies, enemies);
    }
    EXPECT_GE(maxEnemies, 3) << "the first waves fly";
}

}  // namespace
