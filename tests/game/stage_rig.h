#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "engine/game_time.h"
#include "game/game_context.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "tests/fixtures/content_fixtures.h"
#include "tools/models/sab_writer.h"

namespace stage_rig {

// A stage the way the game scene makes it: an application whose content
// holds the stage file and models, a game context in training, and the stage
// task under the root, stepped as the frame loop steps the tree.
class StageRig {
public:
    // `withServices` runs the application's Initialize (in a folder of its
    // own) for the texture accessor that models and effects need.
    explicit StageRig(bool withServices = false);
    ~StageRig();

    // A stage file for stage 1, NORMAL.
    void AddStageBytes(const std::vector<uint8_t>& bytes);
    void AddStageSource(const std::string& source);
    void AddModel(const std::string& name, const tools::models::ModelDesc& model);
    // A model from its text description (tools/models/model_text.h).
    void AddModelText(const std::string& name, const std::string& text);

    game::StageTask* Start();
    void Step(int frames = 1);
    game::StageTask* Stage() const { return stage_.get(); }
    AppGame& App() { return app_; }
    int32_t LiveEnemies() const;
    int32_t EnemiesMade() const;
    uint64_t Hash() const;

private:
    fixtures::TempDir folder_;
    // Initialize moves into the program's folder; the rig moves back before
    // its folder goes.
    std::filesystem::path saved_ = std::filesystem::current_path();
    AppGame app_;
    std::unique_ptr<game::GameContext> context_;
    std::shared_ptr<game::StageTask> stage_;
    qor::GameTime time_;
};

// The word index of the timeline chunk's first word in the file, for tests
// that put words there that the assembler refuses to write.
uint32_t TimelineOffset(const std::vector<uint8_t>& bytes);
uint32_t BodyOffset(const std::vector<uint8_t>& bytes, int chunk);
void PutWord(std::vector<uint8_t>* bytes, uint32_t offset, int32_t value);
int32_t GetWord(const std::vector<uint8_t>& bytes, uint32_t offset);

// A spawn record "s" whose enemy waits long and has no model, for stages
// that only count their enemies.
extern const char* const kIdleEnemySource;

}  // namespace stage_rig
