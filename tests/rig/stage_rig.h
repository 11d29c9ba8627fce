#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "engine/content/content_manager.h"
#include "engine/game_time.h"
#include "game/common/vector2.h"
#include "game/game_context.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "platform/gfx/recording_device.h"
#include "tests/rig/temp_dir.h"
#include "tools/models/sab_writer.h"

namespace qor::graphics {
class Texture2D;
}
namespace game {
class CollisionManagerTask;
class EnemyTask;
}  // namespace game

namespace rig {

// How a rig's application is made and which game it starts.
struct Options {
    // The application's Initialize, in a folder of its own, for the services
    // it makes (sprite batch, texture accessor, sounds); otherwise a started
    // content manager alone.
    bool services = false;
    // Drawing goes to this device. Without one, textures are made on a
    // recording device of the rig's own and drawing reaches no device.
    platform::gfx::Device* device = nullptr;
    bool debugMode = false;
    // The game: GameContext::Start's stage, play kind, mode and ship.
    int32_t stage = 1;
    int32_t playKind = game::GameContext::kNormalPlay;
    int32_t mode = 0;
    int32_t shot = 0;
    // Told of each step that fails, as it fails (a test fails there);
    // Error() keeps the first.
    std::function<void(const std::string&)> onError;
};

// A stage the way the game scene makes it, for tests and benchmarks alike:
// an application with its parameter tables at their defaults, content added
// in code (the stage file as stage01a.bstg), a started game context, and the
// stage task under the root, stepped as the frame loop steps the tree.
class StageRig {
public:
    explicit StageRig(Options options = {});
    ~StageRig();
    StageRig(const StageRig&) = delete;
    StageRig& operator=(const StageRig&) = delete;

    // Content, before Start; each is false, and says why, when refused.
    bool AddStageSource(const std::string& source);
    bool AddStageBytes(const std::vector<uint8_t>& bytes);
    bool AddModel(const std::string& name, const tools::models::ModelDesc& model);
    // A model from its text description (tools/models/model_text.h).
    bool AddModelText(const std::string& name, const std::string& text);
    // A texture from PNG bytes, or a white one; null when refused.
    std::shared_ptr<qor::graphics::Texture2D> AddTexture(const std::string& name, const std::vector<uint8_t>& png);
    std::shared_ptr<qor::graphics::Texture2D> AddWhiteTexture(const std::string& name, uint32_t width, uint32_t height);

    // The stage task under the root: a game::StageTask, or what `make` builds
    // over the rig's application and game context.
    game::StageTask* Start();
    game::StageTask* Start(const std::function<game::StageTask*(AppGame*, game::GameContext*)>& make);
    // Runs the task tree `frames` times.
    void Step(int frames = 1);
    // A new enemy from spawn record `spawn`; null when none was made.
    std::shared_ptr<game::EnemyTask> Spawn(int32_t spawn, game::Vector2 position, int32_t killSlot = 0);

    AppGame& App() { return app_; }
    qor::content::ContentManager& Content() { return *app_.GetContentManager(); }
    game::GameContext& Context() { return *context_; }
    // The stage file added last; null before.
    const std::shared_ptr<game::StageData>& Data() const { return data_; }
    // Null before Start.
    game::StageTask* Stage() const { return stage_.get(); }
    game::CollisionManagerTask* Collision() const;
    // Empty while every step went well.
    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what);

    Options options_;
    std::unique_ptr<TempDir> folder_;
    // Initialize moves into the program's folder; the rig moves back before
    // its folder goes.
    std::filesystem::path saved_ = std::filesystem::current_path();
    // Before the application: the textures made on it go with the content.
    platform::gfx::RecordingDevice ownDevice_;
    bool usedOwnDevice_ = false;
    AppGame app_;
    std::unique_ptr<game::GameContext> context_;
    std::shared_ptr<game::StageData> data_;
    std::shared_ptr<game::StageTask> stage_;
    qor::GameTime time_;
    std::string error_;
};

}  // namespace rig
