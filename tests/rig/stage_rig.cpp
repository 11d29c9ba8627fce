/*
 * Puts together a stage that tests can run without the real game scene. The constructor makes the
 * application and a started game context, the Add methods turn sources, models and pictures into
 * content, and Start hangs a stage task under the root for Step to update. Add methods build raw
 * bytes first and then load them with the engine's own readers, so test content takes the same
 * path as a file would. Refusals there go through Fail, which records the message and returns
 * false. The graphics device is shared state: AddTexture may swap it for the rig's own while it
 * decodes.
 */
#include "tests/rig/stage_rig.h"

#include <system_error>
#include <utility>

#include "engine/graphics/content_readers.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture2d.h"
#include "engine/models/sa_model_data.h"
#include "game/collision/collision_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "tests/rig/bin_data.h"
#include "tools/models/model_text.h"
#include "tools/png_file.h"
#include "tools/stage/stage_assembler.h"

namespace rig {

StageRig::StageRig(Options options) : options_(std::move(options)) {
    if (options_.services) {
        folder_ = std::make_unique<TempDir>();
        app_.SetProgramFolder(folder_->Path());
        app_.Initialize();
    } else {
        auto content = std::make_unique<qor::content::ContentManager>(nullptr);
        // Fail cannot stop a constructor: it records the message and construction goes on, so the
        // trouble shows in Error() or through onError.
        if (!content->Start()) Fail("the content manager did not start");
        app_.AdoptContentManager(std::move(content));
    }
    if (options_.device) {
        app_.GetGraphicsDevice()->SetDevice(options_.device);
        app_.GetGraphicsDevice()->OnResetDevice();
    }
    app_.BindParams(nullptr, nullptr, nullptr);
    app_.SetDebugMode(options_.debugMode);
    // The context keeps a pointer to app_. Members are destroyed in reverse order, so app_,
    // declared earlier, outlives it.
    context_ = std::make_unique<game::GameContext>(&app_);
    context_->Start(options_.stage, options_.playKind, options_.mode, options_.shot, false, nullptr);
}

StageRig::~StageRig() {
    // The rig lets go of its own reference first, so that the teardown of the task tree below is
    // not held up by it.
    stage_.reset();
    if (options_.services) {
        app_.UnloadContent();
        app_.Shutdown();
    } else {
        app_.GetTaskManager()->ResetRoot(&app_);
    }
    // Textures go with the content manager, on the device that made them.
    app_.GetGraphicsDevice()->SetDevice(usedOwnDevice_ ? &ownDevice_ : nullptr);
    // The error_code overload reports failure without throwing, which matters in a destructor.
    // folder_ is destroyed after this body, when the process has already moved out of it.
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
}

bool StageRig::Fail(const std::string& what) {
    // A later failure often follows from the first, so the first message is kept, while onError
    // hears about each one.
    if (error_.empty()) error_ = what;
    if (options_.onError) options_.onError(what);
    return false;
}

bool StageRig::AddStageSource(const std::string& source) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::AssembleStage(source, &bytes, &error)) return Fail("the stage source is refused: " + error);
    return AddStageBytes(bytes);
}

bool StageRig::AddStageBytes(const std::vector<uint8_t>& bytes) {
    // A failed load leaves data_ null, even if an earlier stage had loaded, and Spawn then returns
    // null.
    data_ = game::LoadStageData(MakeBinData(bytes));
    if (!data_) return Fail("the stage file does not load");
    Content().AddContent(nullptr, qor::content::ContentType::kStageData, "stage01a.bstg", data_);
    return true;
}

bool StageRig::AddModel(const std::string& name, const tools::models::ModelDesc& model) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::models::WriteSab(model, &bytes, nullptr, &error)) return Fail(name + " is not written: " + error);
    auto data = std::make_shared<qor::sa::SAModelData>();
    if (!data->Load(MakeBinData(bytes))) return Fail(name + " does not load");
    Content().AddContent(nullptr, qor::content::ContentType::kSAModelData, name, data);
    return true;
}

bool StageRig::AddModelText(const std::string& name, const std::string& text) {
    tools::models::ModelDesc model;
    std::string error;
    if (!tools::models::ParseModelText(text, &model, &error)) return Fail(name + ": " + error);
    return AddModel(name, model);
}

std::shared_ptr<qor::graphics::Texture2D> StageRig::AddTexture(const std::string& name,
                                                               const std::vector<uint8_t>& png) {
    qor::graphics::GraphicsDevice* graphics = app_.GetGraphicsDevice();
    // With no device given, the rig's own is in place just for the decoding. usedOwnDevice_ tells
    // the destructor to put it back before the textures are released.
    if (!options_.device) {
        graphics->SetDevice(&ownDevice_);
        usedOwnDevice_ = true;
    }
    auto texture = qor::content::ContentReaderTexture2D(graphics).ReadTexture(MakeBinData(png));
    if (!options_.device) graphics->SetDevice(nullptr);
    if (!texture) {
        Fail(name + " is not a texture");
        return nullptr;
    }
    Content().AddContent(nullptr, qor::content::ContentType::kTexture2D, name, texture);
    return texture;
}

std::shared_ptr<qor::graphics::Texture2D> StageRig::AddWhiteTexture(const std::string& name, uint32_t width,
                                                                    uint32_t height) {
    // The cast comes before the multiplication, so the size is computed in size_t: 65536 by 65536
    // would wrap to 0 in 32 bits. Four bytes of 0xFF make an opaque white pixel.
    const std::vector<uint8_t> white(static_cast<size_t>(width) * height * 4u, 0xFF);
    std::vector<uint8_t> png;
    if (!tools::EncodePng(width, height, tools::PixelLayout::kRgba, white.data(), &png)) {
        Fail(name + " is not encoded");
        return nullptr;
    }
    return AddTexture(name, png);
}

game::StageTask* StageRig::Start() {
    return Start([](AppGame* app, game::GameContext* context) { return new game::StageTask(app, context); });
}

game::StageTask* StageRig::Start(const std::function<game::StageTask*(AppGame*, game::GameContext*)>& make) {
    stage_ = app_.GetTaskManager()->GetRootTask()->AddChild(make(&app_, context_.get()));
    return stage_.get();
}

void StageRig::Step(int frames) {
    // The same time_ object goes into each update and the rig itself does not advance it. A count
    // of zero or less runs nothing.
    for (int i = 0; i < frames; ++i) app_.GetTaskManager()->Update(&time_);
}

std::shared_ptr<game::EnemyTask> StageRig::Spawn(int32_t spawn, game::Vector2 position, int32_t killSlot) {
    game::EnemyManagerTask* enemies = stage_ ? stage_->GetEnemyManagerTask() : nullptr;
    if (!data_ || !enemies) return nullptr;  // Start or the stage file has failed already
    const int32_t index = enemies->CreateEnemy(data_->GetSpawnRecord(spawn), position, killSlot);
    return enemies->GetEnemy(index);
}

game::CollisionManagerTask* StageRig::Collision() const {
    if (!stage_) return nullptr;
    // Looks through the stage's direct children and returns the first of the right type. The
    // pointer is borrowed from the stage's tree.
    for (const auto& child : stage_->GetChildren())
        if (auto* c = dynamic_cast<game::CollisionManagerTask*>(child.get())) return c;
    return nullptr;
}

}  // namespace rig
