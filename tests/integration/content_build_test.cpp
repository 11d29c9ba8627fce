#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/content_startup.h"
#include "tests/fixtures/content_fixtures.h"
#include "tools/file_bytes.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KORVANE_BINARY_DIR;

int Tool(const std::string& args) { return std::system((kBin + "/korvane-tool " + args + " >/dev/null 2>&1").c_str()); }

TEST(ContentBuildTest, StaticArchiveBesideTheGameHoldsTheTables) {
    const std::string path = kBin + "/content/static.pac";
    ASSERT_TRUE(fs::exists(path));
    qor::content::ContentManager content(nullptr);
    ASSERT_TRUE(content.Start());
    qor::content::RegisterCoreReaders(content);
    const auto s = qor::content::LoadStaticContent(content, path);
    ASSERT_TRUE(s.params && s.modeDefault && s.modeRanker && s.text);
    ASSERT_NE(s.text->GetString(u"VERSION_TEXT"), nullptr);
    ASSERT_NE(s.text->GetString(u"PUSH_START_BUTTON_TEXT"), nullptr);
    EXPECT_EQ(std::u16string(s.text->GetString(u"PUSH_START_BUTTON_TEXT")), u"PUSH START BUTTON");
}

TEST(ContentBuildTest, PackToolRoundTripsAFolder) {
    fixtures::TempDir tmp;
    fs::create_directories(tmp.File("src/tex"));
    tools::WriteFileBytes(tmp.File("src/tex/a.png"), std::vector<uint8_t>(5000, 'a'));
    tools::WriteFileBytes(tmp.File("src/b.bin"), std::vector<uint8_t>{1, 2, 3});
    ASSERT_EQ(Tool("pack create " + tmp.File("x.pac") + " " + tmp.File("src") + " --packed"), 0);
    ASSERT_EQ(Tool("pack list " + tmp.File("x.pac")), 0);
    ASSERT_EQ(Tool("pack extract " + tmp.File("x.pac") + " " + tmp.File("out")), 0);
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(tools::ReadFileBytes(tmp.File("out/tex/a.png"), &a));
    ASSERT_TRUE(tools::ReadFileBytes(tmp.File("out/b.bin"), &b));
    EXPECT_EQ(a, std::vector<uint8_t>(5000, 'a'));
    EXPECT_EQ(b, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_NE(Tool("pack list " + tmp.File("missing.pac")), 0);
    EXPECT_NE(Tool("pack create " + tmp.File("y.pac")), 0) << "usage errors fail";
}

}  // namespace

#include "app/param_table.h"

namespace {

TEST(ContentBuildTest, ParameterFilesCarryTheBuiltInDefaults) {
    qor::content::ContentManager content(nullptr);
    ASSERT_TRUE(content.Start());
    qor::content::RegisterCoreReaders(content);
    const auto s = qor::content::LoadStaticContent(content, kBin + "/content/static.pac");
    ASSERT_TRUE(s.params && s.modeDefault && s.modeRanker);
    struct Case {
        int rows;
        const game::ParamDefinition* defs;
        const game::ParamMap* map;
    } cases[] = {{game::PARAM_COUNT, game::GetParamDefinitions(), s.params.get()},
                 {game::GPARAM_COUNT, game::GetGameParamDefinitions(), s.modeDefault.get()}};
    for (const Case& c : cases) {
        game::ParamVector bound;
        game::BuildParamVector(&bound, c.rows, c.defs, c.map);
        for (int i = 0; i < c.rows; ++i) {
            EXPECT_NE(c.map->Find(c.defs[i].name), nullptr) << "row " << i << " is listed";
            EXPECT_EQ(bound.raw[i], c.defs[i].defaultRaw) << "row " << i;
        }
    }
    game::ParamVector ranker;
    game::BuildParamVector(&ranker, game::GPARAM_COUNT, game::GetGameParamDefinitions(), s.modeDefault.get());
    game::OverlayParamVector(&ranker, s.modeRanker.get());
    for (int i = 0; i < game::GPARAM_COUNT; ++i)
        EXPECT_EQ(ranker.raw[i], game::GetGameParamDefinitions()[i].defaultRaw) << "row " << i;
}

}  // namespace

#include "engine/content/content_reader.h"
#include "game/stage_data.h"

namespace {

class StageReader : public qor::content::IContentReader {
public:
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData> bytes) override {
        return game::ContentReaderStageData().Read(name, std::move(bytes));
    }
};

TEST(ContentBuildTest, EachStageArchiveHoldsBothStageFilesAndItsTitlePicture) {
    EXPECT_TRUE(fs::exists(kBin + "/content/game.pac"));
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        qor::content::ContentManager content(nullptr);
        ASSERT_TRUE(content.Start());
        qor::content::RegisterCoreReaders(content);
        const char* ext[] = {".bstg"};
        content.RegisterReader(qor::content::ContentType::kStageData, 1, ext, std::make_shared<StageReader>());
        char pac[64], a[32], b[32], png[32];
        std::snprintf(pac, sizeof pac, "/content/stage%02d.pac", n);
        std::snprintf(a, sizeof a, "stage%02da.bstg", n);
        std::snprintf(b, sizeof b, "stage%02db.bstg", n);
        std::snprintf(png, sizeof png, "stagedemo%02d.png", n);
        ASSERT_TRUE(qor::content::LoadArchiveAndWait(content, kBin + pac));
        for (const char* name : {a, b}) {
            auto stage = std::static_pointer_cast<game::StageData>(
                content.Find(qor::content::ContentType::kStageData, name));
            ASSERT_TRUE(stage) << name;
            EXPECT_TRUE(stage->IsLoaded()) << name;
        }
        auto picture = content.Get<qor::BinData>(png);
        ASSERT_TRUE(picture);
        EXPECT_GT(picture->GetSize(), 100u);
    }
}

}  // namespace

#include "engine/models/content_reader_sa_model_data.h"
#include "platform/image/image.h"

namespace {

// The menus' pictures and mode select's model, as the screens ask for them.
TEST(ContentBuildTest, CommonArchiveHoldsTheMenuPicturesAndTheModeSelectModel) {
    qor::content::ContentManager content(nullptr);
    ASSERT_TRUE(content.Start());
    qor::content::RegisterCoreReaders(content);
    content.RegisterReader<qor::content::ContentReaderSAModelData>();
    ASSERT_TRUE(qor::content::LoadArchiveAndWait(content, kBin + "/content/common.pac"));
    struct Picture {
        const char* name;
        uint32_t width, height;
    } pictures[] = {{"menu.png", 512, 1024}, {"mode_select.png", 512, 512}, {"mode_select_back.png", 512, 1024}};
    for (const Picture& p : pictures) {
        auto bytes = content.Get<qor::BinData>(p.name);
        ASSERT_TRUE(bytes) << p.name;
        platform::image::Image image;
        ASSERT_TRUE(platform::image::DecodePng(bytes->GetData(), bytes->GetSize(), &image)) << p.name;
        EXPECT_EQ(image.width, p.width) << p.name;
        EXPECT_EQ(image.height, p.height) << p.name;
    }
    auto model = content.Get<qor::sa::SAModelData>("mode_select2.sab");
    ASSERT_TRUE(model);
    const qor::sa::SAModelImage* image = model->GetImage();
    EXPECT_EQ(image->GetMotionCount(), 25u);
    EXPECT_GE(model->FindNode("auto_parent"), 0);
    // Every atlas names a picture of the archive; the background loops and
    // each highlight or confirmation of the first two questions plays once
    // before its loop.
    for (uint32_t a = 1; a < image->GetAtlasCount(); ++a)
        EXPECT_TRUE(content.Get<qor::BinData>(image->GetTextureFileName(static_cast<int32_t>(a))))
            << image->GetTextureFileName(static_cast<int32_t>(a));
    const auto mode = [&](int motion) {
        const qor::sa::SAMotionData* m = image->GetMotion(motion);
        return m ? m->GetPlayMode() : 99u;
    };
    EXPECT_EQ(mode(0), uint32_t{qor::sa::kPlayLoop});
    for (int first = 1; first <= 15; first += 2) {
        EXPECT_EQ(mode(first), uint32_t{qor::sa::kPlayOnce}) << first;
        EXPECT_EQ(mode(first + 1), uint32_t{qor::sa::kPlayLoop}) << first + 1;
        EXPECT_TRUE(image->GetMotion(first)->HasTracks()) << first;
    }
    for (int bomb : {17, 19, 21, 23}) EXPECT_EQ(mode(bomb), uint32_t{qor::sa::kPlayOnce}) << bomb;
}

}  // namespace
