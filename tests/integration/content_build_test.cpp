/*
 * Tests the built content archives and the rules that make them. Some tests run the built tool or
 * the game as a separate process and judge its exit status, output and files; others load an
 * archive into a ContentManager and look its entries up by name. Loading follows one order: Start
 * the manager, register readers, load, then look up, with PrivateBuiltFile giving the path of a
 * built archive. The build fixtures instead write small sources into a temporary folder and run
 * CMake on them, so a source can be damaged or changed without touching the real content.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/content/content_startup.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/integration/tool_root.h"
#include "tools/file_bytes.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KORVANE_BINARY_DIR;

// Runs the tool through the shell, which splits args into words, and drops its output. The result
// is the raw status of std::system, not a plain exit code, so callers compare it with 0 and
// nothing else.
int Tool(const std::string& args) { return std::system((kBin + "/korvane-tool " + args + " >/dev/null 2>&1").c_str()); }

TEST(ContentBuildTest, StaticArchiveBesideTheGameHoldsTheTables) {
    const std::string path = itest::PrivateBuiltFile("content/static.pac");
    ASSERT_TRUE(fs::exists(path));
    qor::content::ContentManager content(nullptr);
    ASSERT_TRUE(content.Start());
    // Has to come before the load: an entry whose reader is not registered is filed as plain bytes
    // and could not be fetched as a table.
    qor::content::RegisterCoreReaders(content);
    const auto s = qor::content::LoadStaticContent(content, path);
    ASSERT_TRUE(s.params && s.modeDefault && s.modeRanker && s.text);
    ASSERT_NE(s.text->GetString(u"VERSION_TEXT"), nullptr);
    // The null check must stop the test, because the next line builds a u16string from this
    // pointer and doing so from null is undefined.
    ASSERT_NE(s.text->GetString(u"PUSH_START_BUTTON_TEXT"), nullptr);
    EXPECT_EQ(std::u16string(s.text->GetString(u"PUSH_START_BUTTON_TEXT")), u"PUSH START BUTTON");
}

TEST(ContentBuildTest, PackToolRoundTripsAFolder) {
    fixtures::TempDir tmp;
    fs::create_directories(tmp.File("src/tex"));
    // The .png holds no picture, just 5000 equal letters. The round trip is about bytes, so the
    // tool must keep the content, the name and the subfolder without decoding anything.
    tools::WriteFileBytes(tmp.File("src/tex/a.png"), std::vector<uint8_t>(5000, 'a'));
    tools::WriteFileBytes(tmp.File("src/b.bin"), std::vector<uint8_t>{1, 2, 3});
    ASSERT_EQ(Tool("pack create " + tmp.File("x.pac") + " " + tmp.File("src") + " --packed"), 0);
    ASSERT_EQ(Tool("pack list " + tmp.File("x.pac")), 0);
    // The test never makes the out folder, so extract has to create it along with its tex
    // subfolder.
    ASSERT_EQ(Tool("pack extract " + tmp.File("x.pac") + " " + tmp.File("out")), 0);
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(tools::ReadFileBytes(tmp.File("out/tex/a.png"), &a));
    ASSERT_TRUE(tools::ReadFileBytes(tmp.File("out/b.bin"), &b));
    EXPECT_EQ(a, std::vector<uint8_t>(5000, 'a'));
    EXPECT_EQ(b, (std::vector<uint8_t>{1, 2, 3}));
    // Tool's status is only known to be zero or not, so these two lines show that a missing
    // archive and an incomplete command line fail, not how they fail.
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
    const auto s = qor::content::LoadStaticContent(content, itest::PrivateBuiltFile("content/static.pac"));
    ASSERT_TRUE(s.params && s.modeDefault && s.modeRanker);
    // One parameter table to compare: rows must be the length of defs, which the loop below
    // indexes. The map pointers are borrowed from s, which therefore has to outlive the cases.
    struct Case {
        int rows;
        const game::ParamDefinition* defs;
        const game::ParamMap* map;
    } cases[] = {{game::PARAM_COUNT, game::GetParamDefinitions(), s.params.get()},
                 {game::GPARAM_COUNT, game::GetGameParamDefinitions(), s.modeDefault.get()}};
    // The demonstrations show less of their stages than the built-in rows.
    const std::map<int, int> shown = {{game::PARAM_DEMO_PLAY_FRAMES_STAGE1, 3000},
                                      {game::PARAM_DEMO_PLAY_FRAMES_STAGE2, 1200},
                                      {game::PARAM_DEMO_PLAY_FRAMES_STAGE3, 2400}};
    for (const Case& c : cases) {
        game::ParamVector bound;
        game::BuildParamVector(&bound, c.rows, c.defs, c.map);
        for (int i = 0; i < c.rows; ++i) {
            // Presence is tested apart from the value. The value expected is mostly the built-in
            // default itself, so equality alone does not show that the file lists the row.
            EXPECT_NE(c.map->Find(c.defs[i].name), nullptr) << "row " << i << " is listed";
            // The keys of shown are row numbers of the first table. The second table counts its
            // rows from 0 as well, so without this test of defs an exception could be applied to
            // an unrelated game parameter.
            const auto it = c.defs == game::GetParamDefinitions() ? shown.find(i) : shown.end();
            // Raw values hold 4096 to the whole unit, while shown holds whole units. The 3000
            // frames of stage 1 are thus expected as 3000 * 4096 = 12288000.
            EXPECT_EQ(bound.raw[i], it != shown.end() ? it->second * 4096 : c.defs[i].defaultRaw) << "row " << i;
        }
    }
}

// RANKER lists only what differs from NORMAL, and only rows the game has: a
// misspelt name would leave its row as NORMAL has it without a word.
TEST(ContentBuildTest, RankerRowsAreGameParametersThatDifferFromNormal) {
    qor::content::ContentManager content(nullptr);
    ASSERT_TRUE(content.Start());
    qor::content::RegisterCoreReaders(content);
    const auto s = qor::content::LoadStaticContent(content, itest::PrivateBuiltFile("content/static.pac"));
    ASSERT_TRUE(s.modeDefault && s.modeRanker);
    game::ParamVector normal, ranker;
    game::BuildParamVector(&normal, game::GPARAM_COUNT, game::GetGameParamDefinitions(), s.modeDefault.get());
    // Both vectors start from the NORMAL map and the overlay then touches ranker alone, so a
    // difference between the two can only come from the RANKER map. The overlay must follow the
    // build, which fills in the rows it leaves alone.
    game::BuildParamVector(&ranker, game::GPARAM_COUNT, game::GetGameParamDefinitions(), s.modeDefault.get());
    game::OverlayParamVector(&ranker, s.modeRanker.get());
    size_t listed = 0;
    for (int i = 0; i < game::GPARAM_COUNT; ++i) {
        const bool own = s.modeRanker->Find(game::GetGameParamDefinitions()[i].name) != nullptr;
        // The bool counts as 1 or 0, so listed ends as the number of game parameters the RANKER
        // map names.
        listed += own;
        if (own)
            EXPECT_NE(ranker.raw[i], normal.raw[i]) << "row " << i << " is listed but the same as NORMAL";
        else
            EXPECT_EQ(ranker.raw[i], normal.raw[i]) << "row " << i;
    }
    // With an empty RANKER map the loop above would pass on its second branch throughout; this
    // line rules that out.
    EXPECT_GT(listed, 0u);
    // The count includes the header row. With four known names it must be 5; a misspelt fifth name
    // would make it 6 while listed stays at 4, and the test fails.
    EXPECT_EQ(s.modeRanker->GetCount(), listed + 1) << "every row but the header names a game parameter";
}

}  // namespace

#include "engine/content/content_reader.h"
#include "game/stage_data.h"

namespace {

// Adapts the game's stage reader to the interface the manager takes. It keeps no state: a new game
// reader is made for each call, so one instance can serve any number of entries.
class StageReader : public qor::content::IContentReader {
public:
    // Ownership of the bytes passes on to the game's reader. The result is typeless, so whoever
    // looks the entry up must cast it back to StageData, as the tests here do.
    std::shared_ptr<void> Read(const char* name, std::shared_ptr<qor::BinData> bytes) override {
        return game::ContentReaderStageData().Read(name, std::move(bytes));
    }
};

TEST(ContentBuildTest, EachStageArchiveHoldsBothStageFilesAndItsTitlePicture) {
    EXPECT_TRUE(fs::exists(kBin + "/content/game.pac"));
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        // A new manager for each archive keeps the entries of one stage from answering a lookup
        // meant for the next.
        qor::content::ContentManager content(nullptr);
        ASSERT_TRUE(content.Start());
        qor::content::RegisterCoreReaders(content);
        const char* ext[] = {".bstg"};
        // The 1 is the number of extensions in ext and has to change with the array. The reader
        // must be in place before the archive is loaded.
        content.RegisterReader(qor::content::ContentType::kStageData, 1, ext, std::make_shared<StageReader>());
        char pac[64], a[32], b[32], png[32];
        // For n = 3 this gives "/content/stage03.pac". PrivateBuiltFile takes a path without the
        // leading slash, which is why pac + 1 is passed to it below.
        std::snprintf(pac, sizeof pac, "/content/stage%02d.pac", n);
        std::snprintf(a, sizeof a, "stage%02da.bstg", n);
        std::snprintf(b, sizeof b, "stage%02db.bstg", n);
        std::snprintf(png, sizeof png, "stagedemo%02d.png", n);
        ASSERT_TRUE(qor::content::LoadArchiveAndWait(content, itest::PrivateBuiltFile(pac + 1)));
        for (const char* name : {a, b}) {
            // The static cast checks nothing at run time. It relies on the lookup by kStageData
            // yielding what StageReader made.
            auto stage =
                std::static_pointer_cast<game::StageData>(content.Find(qor::content::ContentType::kStageData, name));
            ASSERT_TRUE(stage) << name;
            // A stage object can exist without having been loaded, so finding it is not enough.
            EXPECT_TRUE(stage->IsLoaded()) << name;
        }
        // No reader for pictures is registered here, so the entry arrives as bytes. The size test
        // merely tells a real file from an empty or stub entry; nothing is decoded.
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
    // Needed for the typed Get of the model further down; without this reader a .sab entry is
    // filed as bytes, which PictureBuild makes use of.
    content.RegisterReader<qor::content::ContentReaderSAModelData>();
    ASSERT_TRUE(qor::content::LoadArchiveAndWait(content, itest::PrivateBuiltFile("content/common.pac")));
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
    // Motions run from 0 to 24: 0 is the background, 1 to 16 are the pairs checked in the loop
    // below, and the rest start at 17.
    EXPECT_EQ(image->GetMotionCount(), 25u);
    // A node index can be 0, so the test is for at least 0 and not for a true value.
    EXPECT_GE(model->FindNode("auto_parent"), 0);
    // Every atlas names a picture of the archive; the background loops and
    // each highlight or confirmation of the first two questions plays once
    // before its loop.
    for (uint32_t a = 1; a < image->GetAtlasCount(); ++a)
        EXPECT_TRUE(content.Get<qor::BinData>(image->GetTextureFileName(static_cast<int32_t>(a))))
            << image->GetTextureFileName(static_cast<int32_t>(a));
    // Yields 99 for a motion that does not exist, so the comparison fails with a readable value
    // instead of reading through null.
    const auto mode = [&](int motion) {
        const qor::sa::SAMotionData* m = image->GetMotion(motion);
        return m ? m->GetPlayMode() : 99u;
    };
    EXPECT_EQ(mode(0), uint32_t{qor::sa::kPlayLoop});
    // Steps through pairs: 1 plays once and 2 loops, then 3 and 4, up to 15 and 16. Putting a
    // motion in between would shift the pairs and break the check.
    for (int first = 1; first <= 15; first += 2) {
        EXPECT_EQ(mode(first), uint32_t{qor::sa::kPlayOnce}) << first;
        EXPECT_EQ(mode(first + 1), uint32_t{qor::sa::kPlayLoop}) << first + 1;
        EXPECT_TRUE(image->GetMotion(first)->HasTracks()) << first;
    }
    for (int bomb : {17, 19, 21, 23}) EXPECT_EQ(mode(bomb), uint32_t{qor::sa::kPlayOnce}) << bomb;
}

}  // namespace

#include <chrono>
#include <cstring>
#include <fstream>

#include "engine/models/sa_model_data.h"

namespace {

// A content set of the test's own, built through the game's content rules in
// a build folder of its own.
class PictureBuild : public ::testing::Test {
protected:
    // Lays out one picture and one model that uses it. Neither ship.png nor ship.cells is written
    // here, though the model text names both, so the build has to make them from ship.svg. The id
    // cell-hull in the drawing becomes the cell called hull.
    void SetUp() override {
        fs::create_directories(tmp_.File("src/art/pics"));
        fs::create_directories(tmp_.File("src/models/pics"));
        Write("src/art/pics/ship.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"8\">"
              "<rect id=\"cell-hull\" width=\"8\" height=\"8\" fill=\"#fff\"/></svg>");
        Write("src/models/pics/ship.txt",
              "node root atlas=ship cell=hull width=8 height=8\natlas ship texture=ship.png\ncells ship.cells\n");
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // build started next reads the whole text. The folder must exist already, as a stream does not
    // create it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(tmp_.File(name)) << text; }

    // Configures and builds; the exit status, with the output in *log.
    int Build(const std::string& pictures, std::string* log) {
        // The log lies outside the build folder, because the shell opens it before CMake has made
        // that folder, and because tests delete the build folder between runs.
        const std::string out = tmp_.File("log.txt");
        // Configures, then builds only if that succeeded, so the status is that of the step that
        // stopped. The second step appends, leaving both outputs in the log. PICTURES is quoted as
        // a whole since a list such as "ship;gone" contains a semicolon, which would end the shell
        // command.
        const std::string cmd =
            "cmake -S '" + std::string(KORVANE_SOURCE_DIR) + "/tests/integration/content_rules' -B '" +
            tmp_.File("build") + "' -G Ninja -DKORVANE_TOOL='" + kBin + "/korvane-tool' -DKORVANE_CMAKE='" +
            KORVANE_SOURCE_DIR + "/cmake' -DKORVANE_CONTENT_SRC='" + tmp_.File("src") + "' '-DPICTURES=" + pictures +
            "' >'" + out + "' 2>&1 && cmake --build '" + tmp_.File("build") + "' >>'" + out + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream in(out);
        // Replaces what the string held, so a log reused for several builds describes the last
        // one.
        log->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A command that ended normally gives its exit code, one killed by a signal gives -1. Both
        // count as failure where a test expects anything but 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fixtures::TempDir tmp_;
};

TEST_F(PictureBuild, PicturesAndTheirModelsJoinTheArchive) {
    std::string log;
    ASSERT_EQ(Build("", &log), 0) << log;
    qor::content::ContentManager content(nullptr);
    ASSERT_TRUE(content.Start());
    qor::content::RegisterCoreReaders(content);
    ASSERT_TRUE(qor::content::LoadArchiveAndWait(content, tmp_.File("build/content/pics.pac")));
    // Without their readers every entry is filed as bytes.
    auto picture = content.Get<qor::BinData>("ship.png");
    ASSERT_TRUE(picture);
    // The escape stops at P, which is no hex digit, so the literal is the four bytes that open a
    // PNG file.
    EXPECT_EQ(std::memcmp(picture->GetData(), "\x89PNG", 4), 0);
    auto model = content.Get<qor::BinData>("ship.sab");
    ASSERT_TRUE(model);
    // With no model reader registered the entry is still bytes, so the test loads the model from
    // them itself.
    qor::sa::SAModelData data;
    ASSERT_TRUE(data.Load(model));
    // The source names one atlas but the count is 2: the named atlas sits at index 1, which is
    // where the lines below look for its texture and cell.
    ASSERT_EQ(data.GetImage()->GetAtlasCount(), 2u);
    EXPECT_STREQ(data.GetImage()->GetTextureFileName(1), "ship.png");
    EXPECT_STREQ(data.GetImage()->GetCellName(1, 0), "hull") << "the cell came from the picture";
}

TEST_F(PictureBuild, ADamagedOrMissingPictureFailsTheBuildNamingIt) {
    std::string log;
    // The text breaks off inside the rect tag. ship.svg stays intact beside it, so the message has
    // to single out the damaged file.
    Write("src/art/pics/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"8\"><rect");
    EXPECT_NE(Build("", &log), 0);
    EXPECT_NE(log.find("broken.svg: not a readable SVG document"), std::string::npos) << log;

    fs::remove(tmp_.File("src/art/pics/broken.svg"));
    // The damaged file and the old build folder both go, so the next failure can only come from
    // the name gone.
    fs::remove_all(tmp_.File("build"));
    EXPECT_NE(Build("ship;gone", &log), 0);
    EXPECT_NE(log.find("art/pics/gone.svg is missing"), std::string::npos) << log;

    // A picture deleted after the build was configured.
    fs::remove_all(tmp_.File("build"));
    // A good build has to come first, and this time its folder is kept: the ship.png already made
    // must not hide that its source has vanished.
    ASSERT_EQ(Build("ship", &log), 0) << log;
    fs::remove(tmp_.File("src/art/pics/ship.svg"));
    EXPECT_NE(Build("ship", &log), 0);
    // Build configures again before it builds, so either step may report the loss; the check
    // therefore asks for the name and not for a wording.
    EXPECT_NE(log.find("ship.svg"), std::string::npos) << log;
}

// The stage files of a content set, through the same rules.
class StageBuild : public PictureBuild {
protected:
    // The first bullet definition's speed in the built stage.
    float BuiltSpeed() {
        // Each call loads the archive into a new manager, so a second call sees what the latest
        // build wrote. It returns -1 when the archive, the stage or the bullet is not there, a
        // value no test expects as a speed.
        qor::content::ContentManager content(nullptr);
        EXPECT_TRUE(content.Start());
        qor::content::RegisterCoreReaders(content);
        const char* ext[] = {".bstg"};
        content.RegisterReader(qor::content::ContentType::kStageData, 1, ext, std::make_shared<StageReader>());
        if (!qor::content::LoadArchiveAndWait(content, tmp_.File("build/content/stages.pac"))) return -1;
        auto stage = std::static_pointer_cast<game::StageData>(
            content.Find(qor::content::ContentType::kStageData, "stage01a.bstg"));
        return stage && stage->GetBulletDefinition(0) ? stage->GetBulletDefinition(0)->speed : -1;
    }
    // Written a little later than anything built before, on any clock.
    void Rewrite(const std::string& name, const std::string& text) {
        Write(name, text);
        // Has to follow the write, which sets the time itself. The two seconds keep the file newer
        // than earlier outputs even where file times are coarse.
        fs::last_write_time(tmp_.File(name), fs::file_time_type::clock::now() + std::chrono::seconds(2));
    }
};

TEST_F(StageBuild, AStageIsAssembledAgainWhenAFileItIncludesChanges) {
    fs::create_directories(tmp_.File("src/stages/shared"));
    // The stage defines no bullet of its own, so the speed read back can come only from the
    // included file.
    Write("src/stages/stage01a.txt", "include \"shared/bullets.txt\"\n[code]\nEnd\n");
    Write("src/stages/shared/bullets.txt", "[bullets]\nshot speed=2\n");
    std::string log;
    ASSERT_EQ(Build("", &log), 0) << log;
    EXPECT_EQ(BuiltSpeed(), 2.0f);

    // Only the included file changes here. The stage is built again only if the build knows that
    // stage01a.txt depends on it.
    Rewrite("src/stages/shared/bullets.txt", "[bullets]\nshot speed=3\n");
    ASSERT_EQ(Build("", &log), 0) << log;
    EXPECT_EQ(BuiltSpeed(), 3.0f) << "the included file's change reached the archive";

    // A refused include stops the build, naming the file and line.
    Rewrite("src/stages/shared/bullets.txt", "[bullets]\nshot speed=3\ninclude \"gone.txt\"\n");
    EXPECT_NE(Build("", &log), 0);
    // The refused include stands on the third line, after the section name and the shot, hence the
    // 3 in the message.
    EXPECT_NE(log.find("stages/shared/bullets.txt:3: cannot read the included file"), std::string::npos) << log;
}

// A name no archive holds fails the content build, naming the stage file,
// the missing name and the source line that gives it.
TEST_F(StageBuild, AMisspeltModelNameFailsTheBuildNamingItsLine) {
    fs::create_directories(tmp_.File("src/stages"));
    Write("src/stages/stage01a.txt",
          "[bullets]\nshot speed=2\n[enemies]\nsaucer hp=10 model=\"sacuer.sab\"\n[code]\nEnd\n");
    std::string log;
    EXPECT_NE(Build("", &log), 0);
    EXPECT_NE(log.find("stage01a.bstg: model \"sacuer.sab\" (enemy type 0) is in none of stages.pac"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("src/stages/stage01a.txt:4)"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(tmp_.File("build/content/stages.pac"))) << "the refused archive is not left behind";

    // The build folder is kept, so this also shows that a refused build does not block a later
    // good one.
    Rewrite("src/stages/stage01a.txt", "[bullets]\nshot speed=2\n[enemies]\nsaucer hp=10\n[code]\nEnd\n");
    EXPECT_EQ(Build("", &log), 0) << log;
}

}  // namespace

#include "engine/audio/sound_data.h"
#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "tools/png_file.h"

namespace {

TEST(ContentBuildTest, TheAttractArchivesHoldTheirPicturesTheJingleAndTheDemonstrations) {
    fixtures::TempDir tmp;
    ASSERT_EQ(Tool("pack extract " + kBin + "/content/advertise.pac " + tmp.File("advertise")), 0);
    ASSERT_EQ(Tool("pack extract " + kBin + "/content/common.pac " + tmp.File("common")), 0);
    for (const char* picture : {"advertise/logo.png", "advertise/title.png", "common/ranking.png"}) {
        SCOPED_TRACE(picture);
        platform::image::Image image;
        ASSERT_TRUE(tools::ReadPngFile(tmp.File(picture), &image));
        EXPECT_EQ(image.width, 512u);
        EXPECT_EQ(image.height, 1024u);
        // The picture fills the playfield's 480 x 640 corner.
        EXPECT_EQ(image.rgba[(639u * 512u + 479u) * 4u + 3u], 255);
    }

    // Played once: no "_" before ".ogg"; a few seconds long.
    const std::string jingle = "tolv.ogg";
    // Five from the end is the character just before ".ogg", here the v.
    EXPECT_NE(jingle[jingle.size() - 5], '_');
    qor::audio::OggData ogg;
    ASSERT_TRUE(ogg.LoadFile(tmp.File("advertise/" + jingle).c_str()));
    // Length is bytes over bytes per second, with two bytes to a sample. At 44100 samples and two
    // channels that is 176400 bytes a second, so the lower bound of 2 seconds would be 352800
    // bytes.
    const double seconds = double(ogg.GetDataSize()) / (ogg.GetSamplesPerSec() * ogg.GetChannels() * 2.0);
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 10.0);

    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        auto replay = replay::ReadReplayFile(tmp.File("advertise/krv_000" + std::to_string(k) + ".rep"));
        ASSERT_TRUE(replay->GetHeader());
        // The stages are loaded before the first stage number is asked for. The file number and
        // the stage must agree: krv_0002.rep has to begin at stage 2.
        ASSERT_TRUE(replay->LoadStages());
        EXPECT_EQ(replay->GetFirstStage(), k) << "demonstration k plays stage k";
    }
}

}  // namespace

#include <cstdio>

namespace {

// One version, from one place: the title shows what --version says.
TEST(ContentBuildTest, TheTitlesVersionTextIsTheGamesVersion) {
    FILE* pipe = popen((kBin + "/korvane --version").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    // The result is kept so that the pipe is closed before an assertion can leave the test.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read);
    std::string said = line;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with "korvane ".
    ASSERT_EQ(said.rfind("korvane ", 0), 0u) << said;
    // Skips the eight characters of "korvane " and stops at the line end. In "korvane 1.2" plus a
    // newline the end is at 11, so three characters are taken: "1.2".
    const std::string version = said.substr(8, said.find_first_of("\r\n") - 8);
    // An empty version would let a title with nothing after "Ver. " pass.
    ASSERT_FALSE(version.empty());

    qor::content::ContentManager content(nullptr);
    ASSERT_TRUE(content.Start());
    qor::content::RegisterCoreReaders(content);
    const auto s = qor::content::LoadStaticContent(content, itest::PrivateBuiltFile("content/static.pac"));
    ASSERT_TRUE(s.text && s.text->GetString(u"VERSION_TEXT"));
    const std::u16string shown = s.text->GetString(u"VERSION_TEXT");
    EXPECT_EQ(shown, fixtures::U16("Ver. " + version));
}

}  // namespace
