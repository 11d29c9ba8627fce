#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/param_table.h"
#include "app/score_data.h"
#include "engine/content/param_map.h"
#include "engine/game.h"
#include "platform/app/backend.h"

namespace scene {
class SceneStack;
}
namespace qor {
class GameTask;
class IProfiler;
}  // namespace qor
namespace qor::audio {
class AudioEngine;
}
namespace qor::content {
class ContentManager;
}
namespace qor::graphics {
class SpriteBatch;
}
namespace qor::sa {
class SATexAccessor;
class SpriteBatchSink;
}  // namespace qor::sa
class AppGame;
class SoundManager;
class GameScreenTask;

struct ScreenRect {
    int left, top, right, bottom;
};

// The portrait game screen, and the window of the debug screen mode.
ScreenRect GetGameScreenRect();
ScreenRect GetDefaultDisplayRect();

// The screen arithmetic of the settings, shared by AppGame and its tests.
float ScreenScaleFor(const AppSettings& settings);
int ScaledScreenWidthFor(const AppSettings& settings);
int ScaledScreenHeightFor(const AppSettings& settings);
// The window-mode size start-up derives from the settings.
void WindowSizeFor(const AppSettings& settings, int* width, int* height);
// SCREEN MODE after the device's actual state: Alt+Enter may have switched it.
int FollowScreenMode(int screenMode, bool haveDeviceSettings, bool windowed);

// Creates "save/" and "save/replay151/" when missing; true when both exist.
bool CreateSaveDirectories();

// What the layers above the application add to it: the readers of their
// file formats and the long-lived tasks under the root (the debug manager,
// the scenes). The composition root installs one before Run; without one the
// application runs with the engine's readers and the game screen only.
class AppGameInstaller {
public:
    virtual ~AppGameInstaller() = default;
    // After the engine's readers, which are registered in type order first.
    virtual void RegisterContentReaders(AppGame* game, qor::content::ContentManager* content) = 0;
    // At the end of LoadContent, once the tables are bound: the tasks under
    // the root in their order (AddGameScreenTask among them) and the first scene.
    virtual void InstallTasks(AppGame* game) = 0;
};

// The one application object: owns the settings, the rankings, every engine
// service and the long-lived objects of the game.
class AppGame : public qor::Game {
public:
    AppGame();
    ~AppGame() override;

    void Initialize() override;
    void Shutdown() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time) override;
    void LoadContent() override;
    void UnloadContent() override;

    float GetScreenScale() const;
    int GetScaledScreenWidth() const;
    int GetScaledScreenHeight() const;

    AppSettings* GetSettings() const { return settings_.get(); }
    qor::content::ContentManager* GetContentManager() const { return contentManager_.get(); }
    // Takes a content manager made elsewhere, for runs without Initialize
    // (the front end's tests on prepared content).
    void AdoptContentManager(std::unique_ptr<qor::content::ContentManager> content);
    qor::graphics::SpriteBatch* GetSpriteBatch() const { return spriteBatch_.get(); }
    // Where SA models draw: the sprite batch.
    qor::sa::SpriteBatchSink* GetModelSink() const { return modelSink_.get(); }
    qor::sa::SATexAccessor* GetTexAccessor() const { return texAccessor_.get(); }
    qor::audio::AudioEngine* GetAudioEngine() const { return audioEngine_.get(); }
    SoundManager* GetSoundManager() const { return soundManager_.get(); }
    // The task that owns the playfield picture (null before LoadContent).
    std::shared_ptr<GameScreenTask> GetGameScreenTask() const { return gameScreen_.lock(); }
    // The text table of text.tsv (empty when static.pac has none).
    const std::shared_ptr<qor::BasicParamMap<char16_t>>& GetTextTable() const { return textTable_; }
    ScoreData* GetScoreData() const { return scoreData_.get(); }
    bool IsDebugMode() const { return debugMode_; }
    // LoadContent decides it from the static archive; runs without one
    // (tests) set it here.
    void SetDebugMode(bool on) { debugMode_ = on; }
    bool IsDebugPaused() const { return debugPause_; }
    int GetFastForwardSteps() const { return fastForwardSteps_; }
    const qor::graphics::Viewport& GetViewport() const { return viewport_; }

    // Before Run (or before Initialize in tests).
    void SetInstaller(std::unique_ptr<AppGameInstaller> installer) { installer_ = std::move(installer); }
    // Adds the task that owns the playfield picture under the root.
    std::shared_ptr<GameScreenTask> AddGameScreenTask();

    // Scenes. The scene manager is kept as a plain task here: its type lives
    // with the scenes, which cast it back (scene::GetSceneManager).
    scene::SceneStack* GetSceneStack() const { return sceneStack_.get(); }
    std::shared_ptr<qor::GameTask> GetSceneManagerTask() const { return sceneManager_.lock(); }
    void SetSceneManagerTask(std::weak_ptr<qor::GameTask> manager) { sceneManager_ = std::move(manager); }

    // The debug tools, held the same way (debug::GetDebugManager casts the
    // manager back), with the profiler the frame loop times its sections on.
    std::shared_ptr<qor::GameTask> GetDebugManagerTask() const { return debugManager_.lock(); }
    void SetDebugManagerTask(std::weak_ptr<qor::GameTask> manager, std::weak_ptr<qor::IProfiler> profiler);
    // Empty unless both the debug manager and its profiler exist.
    std::shared_ptr<qor::IProfiler> GetProfiler() const;

    // Parameter tables (absent tables read as 0).
    void BindParams(const game::ParamMap* params, const game::ParamMap* modeDefault, const game::ParamMap* modeRanker);
    void ReleaseParams();
    int GetParam(int row) const;
    bool IsParamSet(int row) const;
    const game::ParamVector* GetGameParamTable(int mode) const;
    int32_t GetGameParam(int32_t mode, int32_t row) const;
    float GetGameParamReal(int mode, int row) const;
    void SetDebugInvincibility(bool on);
    void SetDebugLogEnemyDataNo(int n);

private:
    bool debugPause_ = false;
    int fastForwardSteps_ = 1;
    qor::graphics::Viewport viewport_{0, 0, 0, 0, 0.0f, 1.0f};
    bool debugMode_ = false;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<ScoreData> scoreData_;
    std::unique_ptr<scene::SceneStack> sceneStack_;
    std::weak_ptr<qor::GameTask> sceneManager_;
    std::weak_ptr<qor::GameTask> debugManager_;
    std::weak_ptr<qor::IProfiler> profiler_;
    std::unique_ptr<game::ParamVector> params_;
    std::unique_ptr<game::ParamVector> gameParams_[2];
    std::shared_ptr<qor::BasicParamMap<char16_t>> paramMap_;
    std::shared_ptr<qor::BasicParamMap<char16_t>> modeMaps_[2];
    std::shared_ptr<qor::BasicParamMap<char16_t>> textTable_;
    std::unique_ptr<qor::graphics::SpriteBatch> spriteBatch_;
    std::unique_ptr<qor::audio::AudioEngine> audioEngine_;
    std::unique_ptr<SoundManager> soundManager_;
    std::unique_ptr<qor::content::ContentManager> contentManager_;
    std::unique_ptr<qor::sa::SATexAccessor> texAccessor_;
    std::unique_ptr<qor::sa::SpriteBatchSink> modelSink_;
    std::weak_ptr<GameScreenTask> gameScreen_;
    std::unique_ptr<AppGameInstaller> installer_;

    // The debug trace of refused content: one line on stderr per refused
    // entry in debug mode. Debug mode is known once static.pac is in, so the
    // lines of its own entries wait until then.
    void TraceRefusal(const std::string& line);
    bool debugModeKnown_ = false;
    std::vector<std::string> pendingTrace_;

    // Deletes the services Initialize made, in the reverse order.
    void ReleaseServices();
    // One update step's input: every player's word, then the key tables.
    void StepInput();
    // The debug keys of the frame loop: fast-forward step count and pause.
    int DebugStepCount();
    bool DebugPauseAllowsStep();
};
