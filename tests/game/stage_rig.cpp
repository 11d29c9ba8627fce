/*
 * Sets up a playable stage for tests without the game scene. The constructor readies the
 * application and a game context, the Add methods put a stage file and models into the content
 * manager, Start hangs the stage task under the root, and Step drives the tree. Tests add their
 * content before Start and read the results after Step. The free functions find, change and read
 * single words in a stage file's bytes, so that a test can alter a file before it is loaded.
 */
#include "tests/game/stage_rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/content/content_manager.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/state_hash.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/sab_fixture.h"
#include "tests/fixtures/stage_fixtures.h"
#include "tools/models/model_text.h"

namespace stage_rig {

// Ends inside its code section with a newline, so a test can append further sections such as
// groups and a timeline.
const char* const kIdleEnemySource = R"([enemies]
idle hp=10
[spawns]
s type=idle main=idle_main death=gone
[code]
idle_main:
  Wait 100000
gone:
  End
)";

StageRig::StageRig(bool withServices) {
    if (withServices) {
        app_.SetProgramFolder(folder_.Path());
        app_.Initialize();
    } else {
        auto content = std::make_unique<qor::content::ContentManager>(nullptr);
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(content->Start());
        app_.AdoptContentManager(std::move(content));
    }
    app_.BindParams(nullptr, nullptr, nullptr);
    context_ = std::make_unique<game::GameContext>(&app_);
    context_->Start(1, game::GameContext::kTraining, 0, 0, false, nullptr);
}

StageRig::~StageRig() {
    // The tree must be emptied here: members die in reverse order, so context_ would otherwise go
    // before app_, whose stage task was given a plain pointer to it.
    stage_.reset();
    app_.GetTaskManager()->ResetRoot(&app_);
    std::filesystem::current_path(saved_);
}

void StageRig::AddStageBytes(const std::vector<uint8_t>& bytes) {
    auto data = game::LoadStageData(fixtures::MakeBinData(bytes));
    ASSERT_TRUE(data);
    // The name has to be the one StageFileName gives for stage 1 and mode 0, since the constructor
    // starts stage 1.
    app_.GetContentManager()->AddContent(nullptr, qor::content::ContentType::kStageData, "stage01a.bstg", data);
}

void StageRig::AddStageSource(const std::string& source) { AddStageBytes(fixtures::AssembleStageOrFail(source)); }

void StageRig::AddModel(const std::string& name, const tools::models::ModelDesc& model) {
    auto data = fixtures::models::LoadModel(model);
    ASSERT_TRUE(data) << name;
    app_.GetContentManager()->AddContent(nullptr, qor::content::ContentType::kSAModelData, name, data);
}

void StageRig::AddModelText(const std::string& name, const std::string& text) {
    tools::models::ModelDesc model;
    std::string error;
    ASSERT_TRUE(tools::models::ParseModelText(text, &model, &error)) << name << ": " << error;
    AddModel(name, model);
}

game::StageTask* StageRig::Start() {
    stage_ = app_.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app_, context_.get()));
    return stage_.get();
}

void StageRig::Step(int frames) {
    for (int i = 0; i < frames; ++i) app_.GetTaskManager()->Update(&time_);
}

int32_t StageRig::LiveEnemies() const {
    const game::EnemyManagerTask* enemies = stage_ ? stage_->GetEnemyManagerTask() : nullptr;
    return enemies ? enemies->GetLiveEnemyCount() : 0;
}

int32_t StageRig::EnemiesMade() const {
    const game::EnemyManagerTask* enemies = stage_ ? stage_->GetEnemyManagerTask() : nullptr;
    return enemies ? enemies->GetTableSize() : 0;
}

uint64_t StageRig::Hash() const {
    game::StateHasher h;
    stage_->HashState(h);
    return h.Value();
}

// Loads the bytes to learn where the chunk's body begins. The result counts bytes, as PutWord and
// GetWord expect, and is 0 when the load fails.
uint32_t BodyOffset(const std::vector<uint8_t>& bytes, int chunk) {
    auto data = game::LoadStageData(fixtures::MakeBinData(bytes));
    EXPECT_TRUE(data);
    return data ? data->GetBodyOffset(chunk) : 0;
}

uint32_t TimelineOffset(const std::vector<uint8_t>& bytes) { return BodyOffset(bytes, game::stage_file::kTimeline); }

void PutWord(std::vector<uint8_t>* bytes, uint32_t offset, int32_t value) {
    ASSERT_LE(offset + 4, bytes->size());
    std::memcpy(bytes->data() + offset, &value, 4);
}

int32_t GetWord(const std::vector<uint8_t>& bytes, uint32_t offset) {
    int32_t v = 0;
    // Past the end the result stays 0, which a caller cannot tell from a stored zero.
    if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

}  // namespace stage_rig
