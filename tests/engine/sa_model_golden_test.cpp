// The example ship of content-src/ taken the whole way the game takes a
// model: built into an archive beside its texture, loaded through the
// content manager with the game's readers, animated and drawn headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/content_startup.h"
#include "engine/graphics/content_readers.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"
#include "engine/memory/app_allocator.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/graphics_fixture.h"
#include "tools/content/archive_writer.h"
#include "tools/file_bytes.h"
#include "tools/models/model_text.h"
#include "tools/models/sab_writer.h"

namespace {

using namespace qor::sa;
namespace gfx = platform::gfx;

constexpr uint32_t kSize = 128;
constexpr uint32_t kTextureSize = 64;
constexpr int kFrames = 40;

std::string ReadExampleSource() {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../../content-src/models/example.txt";
    std::string text;
    EXPECT_TRUE(tools::ReadFileText(path.string(), &text)) << path;
    return text;
}

// One colour per quadrant of the atlas, the turret's column of the top-right
// quadrant apart from the wing's, and a dark line along the top and left of
// every 16-pixel square so a turned or mirrored cell shows which way it faces.
uint32_t ShipTexel(uint32_t x, uint32_t y) {
    const uint32_t half = kTextureSize / 2;
    uint32_t rgb;
    if (y < half)
        rgb = x < half ? 0xD04030u : (x >= half + half / 2 ? 0xE0D030u : 0x40C050u);
    else
        rgb = x < half ? 0x3070F0u : 0xF0F0F0u;
    if (x % 16 < 2 || y % 16 < 2) rgb = (rgb >> 1) & 0x7F7F7Fu;
    return rgb << 8 | 0xFFu;
}

SAMotionHandle* MotionNamed(SAModel& model, const char* name) {
    for (int32_t i = 0;; ++i) {
        SAMotionHandle* handle = model.GetMotion(i);
        if (!handle || (handle->GetName() && std::string(handle->GetName()) == name)) return handle;
    }
}

class SaModelGolden : public ::testing::Test {
protected:
    void SetUp() override {
        CreateAppAllocator(2, 32ll << 20);  // the content pool; may exist already
        scene = std::make_unique<fixtures::GlScene>(kSize, kSize);
        ASSERT_TRUE(scene->Ok()) << "no OpenGL 3.3 context";
    }

    void WriteArchive(const std::string& path) {
        tools::models::ModelDesc desc;
        std::string error;
        const std::string source = ReadExampleSource();
        ASSERT_FALSE(source.empty()) << "example model source not found";
        ASSERT_TRUE(tools::models::ParseModelText(source, &desc, &error)) << error;
        std::vector<uint8_t> sab;
        ASSERT_TRUE(tools::models::WriteSab(desc, &sab, nullptr, &error)) << error;

        tools::ArchiveWriter archive;
        archive.SetPackedDirectory(true);
        archive.Add("example.sab", std::move(sab), tools::ArchiveWriter::Packing::kPacked);
        archive.Add("ship.png", fixtures::PatternPng(kTextureSize, kTextureSize, ShipTexel));
        ASSERT_TRUE(archive.WriteFile(path));
    }

    // Declared first so it outlives the textures and the batch.
    std::unique_ptr<fixtures::GlScene> scene;
    fixtures::TempDir dir;
};

TEST_F(SaModelGolden, ExampleShipLoadedFromAnArchiveAnimatesAndDrawsItsPicture) {
    const std::string path = dir.File("models.pac");
    ASSERT_NO_FATAL_FAILURE(WriteArchive(path));

    auto content = qor::content::CreateContentManager(GetAppAllocator(2));
    ASSERT_TRUE(content->IsStarted());
    qor::content::RegisterCoreReaders(*content);
    content->RegisterReader<qor::content::ContentReaderTexture2D>(&scene->Graphics());
    content->RegisterReader<qor::content::ContentReaderSAModelData>();
    ASSERT_TRUE(qor::content::LoadArchiveAndWait(*content, path));

    auto data = content->Get<SAModelData>("example.sab");
    ASSERT_NE(data, nullptr) << "the model entry did not load";
    ASSERT_NE(content->Get<qor::graphics::Texture2D>("ship.png"), nullptr) << "the texture entry did not load";

    int muzzleX = 0, muzzleY = 0;
    {
        qor::content::ContentManager* manager = content.get();
        SATexAccessor accessor([manager](const char* name) { return manager->Get<qor::graphics::Texture2D>(name); });
        SAModel model;
        ASSERT_TRUE(model.SetData(&accessor, data));
        ASSERT_NE(model.GetTexture(1), nullptr) << "the atlas found no texture";

        SAMotionHandle* idle = MotionNamed(model, "idle");
        SAMotionHandle* appear = MotionNamed(model, "appear");
        ASSERT_TRUE(idle && appear);
        for (SAMotionHandle* motion : {idle, appear}) {
            motion->SetFrame(0.0f);
            motion->SetActive(true);
        }

        // Model y points up; the picture's centre is (64, 64) on screen.
        SATransform place;
        place.x = kSize / 2.0f;
        place.y = -(kSize / 2.0f);
        for (int frame = 0; frame < kFrames; ++frame) model.UpdateAnimation(1.0f, &place, nullptr);
        EXPECT_TRUE(IsMotionFinished(appear));
        EXPECT_FALSE(IsMotionFinished(idle)) << "a loop never finishes";
        const SANodeState* muzzle = model.GetInstance()->GetNodeState(5);
        ASSERT_TRUE(muzzle && muzzle->userString1 == "shot_origin");
        muzzleX = static_cast<int>(muzzle->x);
        muzzleY = static_cast<int>(-muzzle->y);

        auto& g = scene->Graphics();
        g.ApplyStates();
        g.GetDevice()->Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF101820u, 1.0f, 0);
        qor::graphics::SpriteBatch batch(&g);
        SpriteBatchSink sink(&batch);
        batch.Begin();
        model.Draw(&sink, nullptr);
        batch.End();
    }

    const std::vector<uint8_t> pixels = scene->ReadBackBuffer();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize * 4);
    // Shots leave from the muzzle: it has to sit on the turned turret's sprite.
    ASSERT_TRUE(muzzleX >= 0 && muzzleX < int(kSize) && muzzleY >= 0 && muzzleY < int(kSize));
    const uint8_t* at = &pixels[(size_t(muzzleY) * kSize + muzzleX) * 4];
    EXPECT_TRUE(at[0] > 2 * at[2] && at[1] > 2 * at[2] && std::abs(at[0] - at[1]) < 40)
        << "no turret under the muzzle at " << muzzleX << "," << muzzleY;
    // Software rasterisers may round a sprite's edge pixels differently.
    EXPECT_EQ(fixtures::CompareWithGolden("sa_model_example", kSize, kSize, pixels, 8, kSize * kSize / 200), "");
}

}  // namespace
