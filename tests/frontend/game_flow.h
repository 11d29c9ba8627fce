#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/app_game.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/input/input_manager.h"
#include "game/stage_context.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "menu/menu_page.h"
#include "scene/play/game_scene_task.h"
#include "scene/replay_save/replay_save_scene_task.h"
#include "scene/scene_manager_task.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/stage_fixtures.h"

namespace frontend_fixtures {

using scene::play::GameRootTask;
using scene::play::GameSceneTask;

constexpr const char* kStageSource = "[timeline]\nset 0\n  Nop\n";

// The bottom scene a game returns to.
class BaseScene : public scene::SceneTask {
public:
    explicit BaseScene(AppGame* game) : SceneTask("BaseScene", game) {}
};

// The front end with a started content manager that already holds the
// stage files, stepped frame by frame as the frame loop does.
class GameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        qor::input::InputManager::Create();  // the application lets it go
        if (withSaves_) {
            // Settings and rankings as start-up makes them, in a folder of its
            // own, which is the working directory until the test ends.
            savedFolder_ = std::filesystem::current_path();
            app_.SetProgramFolder(saves_.Path());
            app_.Initialize();
        }
        app_.BindParams(nullptr, nullptr, nullptr);
        auto content = std::make_unique<qor::content::ContentManager>(nullptr);
        ASSERT_TRUE(content->Start());
        content_ = content.get();
        app_.AdoptContentManager(std::move(content));
        scene::InstallScenes(&app_);
        manager_ = scene::GetSceneManager(&app_);
        base_ = app_.GetTaskManager()->GetRootTask()->AddChild(new BaseScene(&app_));
        if (withBase_) stack_.Push(base_.get());
    }
    void TearDown() override {
        stack_.Clear();
        app_.GetTaskManager()->ResetRoot(&app_);
        if (!savedFolder_.empty()) std::filesystem::current_path(savedFolder_);
    }

    void AddStage(int stage, char letter) {
        char name[32];
        std::snprintf(name, sizeof name, "stage%02d%c.bstg", stage, letter);
        auto data = game::LoadStageData(fixtures::MakeBinData(fixtures::AssembleStageOrFail(kStageSource)));
        ASSERT_TRUE(data);
        content_->AddContent(nullptr, qor::content::ContentType::kStageData, name, data);
    }
    void AddAllStages() {
        for (int s = 1; s <= 5; ++s) AddStage(s, 'a');
    }

    GameSceneTask* Game() { return manager_->GetGameScene(); }
    void StartGame(int kind, int stage) {
        scene::play::StartNewGame(Game()->GetGameContext(), kind, 0, 0, false, stage);
        stack_.Push(Game());
    }

    void Step() {
        if (input_) HoldWord(input_(frame_));
        scene::RunSceneChangeLoop(&stack_);
        content_->Update(qor::content::kContentStepBudget);
        // One frame of real time for the voices, as the frame loop gives them.
        if (SoundManager* sound = app_.GetSoundManager()) sound->SoundUpdate(100, 100, qor::TimeSpan(166'666));
        app_.GetTaskManager()->Update(&time_);
        ++frame_;
    }
    // Frames until `done` holds (checked before each frame); -1 past the bound.
    int RunUntil(const std::function<bool()>& done, int bound = 5000) {
        for (int n = 0; n < bound; ++n) {
            if (done()) return n;
            Step();
            // The loader thread answers the stage archive request on its own
            // time (the build's own stage archives are read from the working
            // folder): a frame waits a little for it.
            if (content_->IsLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done() ? bound : -1;
    }
    std::shared_ptr<game::StageTask> Stage() {
        auto root = Game()->GetGameRootTask();
        return root ? root->GetStageTask() : nullptr;
    }
    // Out of lives with nobody at the controls: the continue screen counts
    // down and shows GAME OVER, and the game goes on to its end. The frames
    // until the continue screen has gone, -1 past the bound.
    int LoseTheGameAtTheContinue(int bound = 2000) {
        auto* cont = manager_->GetScene(scene::kContinueScene);
        Stage()->GetStageContext()->stageState = game::StageContext::kPlayerOut;
        const int shown = RunUntil([&] { return stack_.Contains(cont); }, 5);
        if (shown < 0) return -1;
        const int gone = RunUntil([&] { return !stack_.Contains(cont); }, bound);
        return gone < 0 ? -1 : shown + gone;
    }

    // The replay save list, once it takes input, left through EXIT (up from
    // the cursor, wrapping). The frames until it has gone, -1 past the bound.
    int LeaveTheReplaySave(int bound = 400) {
        using scene::replay_save::ReplaySaveTask;
        auto* save = manager_->GetReplaySaveScene();
        int frames = RunUntil(
            [&] {
                auto task = save->GetTask();
                return stack_.Top() == save && task && task->GetTaskState().current == ReplaySaveTask::kShowing;
            },
            bound);
        if (frames < 0) return -1;
        const menu::MenuPage* page = save->GetTask()->GetManager()->GetTopPage();
        const auto kept = input_;
        auto press = [&](uint32_t word) {
            for (uint32_t w : {word, 0u}) {
                input_ = [w](int) { return w; };
                Step();
                ++frames;
            }
        };
        for (int i = 0; i < 12 && page->GetCursor() != page->GetItemCount() - 1; ++i) press(1u << 0);
        press(1u << 12);
        input_ = kept;
        const int gone = RunUntil([&] { return !stack_.Contains(save); }, bound);
        return gone < 0 ? -1 : frames + gone;
    }

    // Player 0 holding exactly the buttons of `word` this step, through a key
    // configuration that gives every logical button a key of its own.
    static void HoldWord(uint32_t word) {
        qor::input::KeyConfig config{};
        int keys[256] = {};
        for (int i = 0; i < qor::input::KeyConfig::kButtons; ++i) {
            config.keys[i] = static_cast<uint8_t>(100 + i);
            config.padButtons[i] = qor::input::KeyConfig::kNoButton;
            keys[100 + i] = (word >> i) & 1;
        }
        qor::input::GetPlayerInput()->Update(&config, keys, qor::input::JoystickState{});
    }

    // Player 0's input word on each frame, when set.
    std::function<uint32_t(int frame)> input_;
    bool withSaves_ = false;
    // Without it the stack starts empty, for a test that pushes its own bottom scene.
    bool withBase_ = true;
    fixtures::TempDir saves_;
    std::filesystem::path savedFolder_;
    AppGame app_;
    qor::content::ContentManager* content_ = nullptr;  // owned by app_
    std::shared_ptr<scene::SceneManagerTask> manager_;
    std::shared_ptr<scene::SceneTask> base_;
    scene::SceneStack stack_;
    qor::GameTime time_;
    int frame_ = 0;
};

}  // namespace frontend_fixtures
