/*
 * Starts the application's services, runs its frames and takes everything down again. Initialize
 * loads the settings and rankings before it builds the input, drawing, sound and content services,
 * and LoadContent then binds the parameter tables and puts the tasks under the root. Update turns
 * one frame into one or more steps of input, content, sound, scene changes and tasks; Draw walks
 * the same task tree. Several services hold plain pointers to others, so the order of release
 * matters.
 */
#include "app/app_game.h"

#include <cstdio>
#include <utility>

#include "app/app_content.h"
#include "app/game_screen_task.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/sound_device.h"
#include "engine/content/content_manager.h"
#include "engine/content/content_startup.h"
#include "engine/graphics/colors.h"
#include "engine/graphics/content_readers.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/input/input_manager.h"
#include "engine/memory/app_allocator.h"
#include "engine/memory/standard_pools.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"
#include "engine/profiler.h"
#include "engine/system/util.h"
#include "platform/input/key_codes.h"
#include "platform/system/read_file.h"

namespace {
constexpr const char* kScoreFile = "save/score.dat";
}  // namespace

ScreenRect GetGameScreenRect() { return {0, 0, 480, 640}; }
ScreenRect GetDefaultDisplayRect() { return {0, 0, 1280, 720}; }

// Turns the percentage of the active mode into a factor: a windowScale of 150 gives 1.5. Debug
// mode has no percentage and falls to 1.0.
float ScreenScaleFor(const AppSettings& s) {
    switch (s.screenMode) {
        case AppSettings::kWindowMode: return static_cast<float>(s.windowScale / 100.0);
        case AppSettings::kFullScreen: return static_cast<float>(s.fullScreenScale / 100.0);
        default: return 1.0f;
    }
}

// Adding 0.5 before the cast rounds to the nearest pixel: at 67 percent, 321.6 becomes 322 where a
// bare cast would give 321.
int ScaledScreenWidthFor(const AppSettings& s) { return static_cast<int>(ScreenScaleFor(s) * 480.0f + 0.5f); }
int ScaledScreenHeightFor(const AppSettings& s) { return static_cast<int>(ScreenScaleFor(s) * 640.0f + 0.5f); }

void WindowSizeFor(const AppSettings& s, int* width, int* height) {
    int w = ScaledScreenWidthFor(s);
    int h = ScaledScreenHeightFor(s);
    if (s.windowRotation != AppSettings::kNormal) std::swap(w, h);
    // Comes last because debug mode replaces scale and rotation alike with the 1280 by 720
    // display.
    if (s.screenMode == AppSettings::kDebugMode) {
        ScreenRect r = GetDefaultDisplayRect();
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    *width = w;
    *height = h;
}

// A windowed device turns a full-screen setting into window mode but leaves window and debug mode
// as they are. A device that is not windowed, or reports no settings, counts as full screen.
int FollowScreenMode(int screenMode, bool haveDeviceSettings, bool windowed) {
    if (haveDeviceSettings && windowed)
        return screenMode == AppSettings::kFullScreen ? AppSettings::kWindowMode : screenMode;
    return AppSettings::kFullScreen;
}

bool CreateSaveDirectories() {
    using namespace platform::system;
    // A folder that cannot be examined counts as missing; creating it then
    // fails quietly and the saves into it fail quietly as well.
    if (!DirectoryExists("save/")) CreateDirectory("save/");
    if (DirectoryExists("save/") && !DirectoryExists("save/replay151/")) CreateDirectory("save/replay151/");
    return DirectoryExists("save/") && DirectoryExists("save/replay151/");
}

AppGame::AppGame() = default;

// After a normal Shutdown the owned pointers are already empty and the resets do nothing. Without
// one, the objects are released here but neither settings nor rankings are saved.
AppGame::~AppGame() {
    sceneStack_.reset();
    // Whatever a run that never shut down left, in the reverse order of creation.
    ReleaseServices();
    scoreData_.reset();
    settings_.reset();
}

void AppGame::Initialize() {
    qor::Game::Initialize();
    CreateSaveDirectories();

    settings_ = std::make_unique<AppSettings>();
    settings_->Load();

    scoreData_ = std::make_unique<ScoreData>();
    switch (LoadScoreFile(kScoreFile, scoreData_.get())) {
        case ScoreFileState::kPartly:
            std::fprintf(stderr, "rankings: %s is damaged; the rows that could be read are used\n", kScoreFile);
            break;
        case ScoreFileState::kUnreadable:
            std::fprintf(stderr, "rankings: %s cannot be read; the default rankings are used\n", kScoreFile);
            break;
        default: break;
    }

    sceneStack_ = std::make_unique<scene::SceneStack>();

    int w = 0, h = 0;
    WindowSizeFor(*settings_, &w, &h);
    SetWindowSettings("Korvane", settings_->screenMode != AppSettings::kFullScreen, settings_->windowX,
                      settings_->windowY, w, h, settings_->fullScreenWidth, settings_->fullScreenHeight);

    qor::input::InputManager::Create();
    spriteBatch_ = std::make_unique<qor::graphics::SpriteBatch>(GetGraphicsDevice());
    audioEngine_ = std::make_unique<qor::audio::AudioEngine>();
    audioEngine_->Initialize();
    soundManager_ = std::make_unique<SoundManager>(this, audioEngine_.get());
    soundManager_->Reset();
    contentManager_ = qor::content::CreateContentManager(GetAppAllocator(kContentPool));
    // The callback captures this and can fire before LoadContent knows the debug mode;
    // TraceRefusal holds such lines back.
    contentManager_->SetRefusalSink([this](const qor::content::ContentRefusal& r) {
        TraceRefusal("content: " + qor::EscapeText(r.name) + ": " + r.reason);
    });
    RegisterContentReaders(*contentManager_, GetGraphicsDevice(), soundManager_.get());
    if (installer_) installer_->RegisterContentReaders(this, contentManager_.get());
    qor::content::ContentManager* content = contentManager_.get();
    // The lookup captures a plain pointer to the manager. ReleaseServices therefore drops the
    // accessor before the manager, and AdoptContentManager has to rebind it.
    texAccessor_ = std::make_unique<qor::sa::SATexAccessor>(
        [content](const char* name) { return content->Get<qor::graphics::Texture2D>(name); });
    modelSink_ = std::make_unique<qor::sa::SpriteBatchSink>(spriteBatch_.get());
}

void AppGame::LoadContent() {
    qor::content::StaticContent statics = qor::content::LoadStaticContent(*contentManager_);
    debugMode_ = statics.debugMode;
    debugModeKnown_ = true;
    if (debugMode_) {
        for (const std::string& line : pendingTrace_) std::fprintf(stderr, "%s\n", line.c_str());
        // The game runs on without sound; a player sees why only here.
        if (qor::audio::SoundDevice* sound = qor::audio::GetSoundDevice(); sound && !sound->GetDevice())
            std::fprintf(stderr, "sound: no audio output (%s); the game runs silent\n", sound->GetError().c_str());
    }
    // Emptied in either mode: outside debug mode the waiting lines are dropped unprinted.
    pendingTrace_.clear();
    paramMap_ = statics.params;
    modeMaps_[0] = statics.modeDefault;
    modeMaps_[1] = statics.modeRanker;
    textTable_ = statics.text;
    // Has to precede the tasks: until the tables are bound GetParam and GetGameParam answer 0, and
    // a task created earlier could read those zeros.
    BindParams(paramMap_.get(), modeMaps_[0].get(), modeMaps_[1].get());
    if (installer_)
        installer_->InstallTasks(this);
    else
        AddGameScreenTask();
}

// Handles a line in one of three ways: queued while the debug mode is unknown, printed when it is
// on, dropped when it is off. SetDebugMode does not mark the mode as known; LoadContent does.
void AppGame::TraceRefusal(const std::string& line) {
    if (!debugModeKnown_) {
        // static.pac has a handful of entries; a damaged one cannot make this grow without end.
        if (pendingTrace_.size() < 256) pendingTrace_.push_back(line);
        return;
    }
    if (debugMode_) std::fprintf(stderr, "%s\n", line.c_str());
}

// The task tree keeps the task alive; gameScreen_ is a weak reference, so GetGameScreenTask turns
// null once nothing holds the task.
std::shared_ptr<GameScreenTask> AppGame::AddGameScreenTask() {
    auto screen = GetTaskManager()->GetRootTask()->AddChild(new GameScreenTask(this));
    gameScreen_ = screen;
    return screen;
}

void AppGame::AdoptContentManager(std::unique_ptr<qor::content::ContentManager> content) {
    contentManager_ = std::move(content);
    // The models' texture lookup must not outlive the manager it was bound to.
    if (texAccessor_) {
        // Null may be adopted as well; texture lookups then find nothing.
        qor::content::ContentManager* adopted = contentManager_.get();
        texAccessor_->SetLookup(
            [adopted](const char* name) { return adopted ? adopted->Get<qor::graphics::Texture2D>(name) : nullptr; });
    }
}

void AppGame::StepInput() {
    if (auto* input = qor::input::InputManager::GetInstance()) input->StepInput(settings_->keyConfig);
}

// Tells Update how many steps this frame runs. fastForwardSteps_ starts at 1, so holding right
// Ctrl gives 2 steps; after one press of numpad plus it gives 3. Counting down stops at 0, where
// Ctrl gives the normal single step.
int AppGame::DebugStepCount() {
    if (!debugMode_) return 1;
    const int* keys = qor::input::InputManager::GetKeyStates();
    if (!keys) return 1;
    using namespace platform::input::key;
    // Returns before the plus and minus keys are looked at, so the count cannot change while Ctrl
    // is held.
    if (qor::input::IsKeyHeld(keys, kRightCtrl)) return fastForwardSteps_ + 1;
    if (qor::input::IsKeyTriggered(kNumPadPlus, keys))
        ++fastForwardSteps_;
    else if (qor::input::IsKeyTriggered(kNumPadMinus, keys) && fastForwardSteps_ > 0)
        --fastForwardSteps_;
    return 1;
}

// Called once per step and not a plain query: P flips the pause as a side effect, and the flip
// counts at once. The press that pauses already holds back its own step, and the press that
// resumes lets its step run.
bool AppGame::DebugPauseAllowsStep() {
    if (!debugMode_) return true;
    const int* keys = qor::input::InputManager::GetKeyStates();
    if (keys && qor::input::IsKeyTriggered(platform::input::key::kP, keys)) {
        const bool shift = qor::input::IsKeyHeld(keys, platform::input::key::kLeftShift) ||
                           qor::input::IsKeyHeld(keys, platform::input::key::kRightShift);
        // Shift+P while paused runs this one step; the pause stays on.
        if (debugPause_ && shift) return true;
        debugPause_ = !debugPause_;
    }
    return !debugPause_;
}

void AppGame::SetDebugManagerTask(std::weak_ptr<qor::GameTask> manager, std::weak_ptr<qor::IProfiler> profiler) {
    debugManager_ = std::move(manager);
    profiler_ = std::move(profiler);
}

std::shared_ptr<qor::IProfiler> AppGame::GetProfiler() const {
    // Checked first so that a profiler still held elsewhere is not used once its debug manager is
    // gone.
    if (debugManager_.expired()) return nullptr;
    return profiler_.lock();
}

void AppGame::Update(qor::GameTime* time) {
    using qor::graphics::Colors;
    if (auto profiler = GetProfiler()) profiler->ResetFrame();
    qor::ProfileSection update(GetProfiler(), "Update", Colors::Blue);

    platform::app::DeviceSettings device;
    bool haveDevice = GetDeviceSettings(&device);
    // Following the device each frame keeps the setting true after a switch at run time, and
    // Shutdown then saves the mode last in use.
    settings_->screenMode = FollowScreenMode(settings_->screenMode, haveDevice, device.windowed);

    // Taken ahead of the step count because DebugStepCount reads the key states. The loop skips it
    // for step 0 and takes fresh input for the later steps.
    StepInput();
    const int steps = DebugStepCount();
    for (int step = 0; step < steps; ++step) {
        if (step > 0) StepInput();
        {
            // Content and sound sit outside the pause check, so both go on being updated while the
            // game is paused.
            qor::ProfileSection section(GetProfiler(), "ContentUpdate", Colors::Red);
            if (contentManager_) contentManager_->Update(qor::content::kContentStepBudget);
        }
        {
            qor::ProfileSection section(GetProfiler(), "SoundUpdate", Colors::White);
            if (soundManager_)
                soundManager_->SoundUpdate(settings_->seVolume, settings_->bgmVolume, time->elapsedRealTime);
        }
        if (DebugPauseAllowsStep()) {
            {
                qor::ProfileSection section(GetProfiler(), "CheckSceneChange", Colors::Aqua);
                scene::RunSceneChangeLoop(sceneStack_.get());
            }
            qor::ProfileSection section(GetProfiler(), "TaskUpdate", Colors::Blue);
            if (GetTaskManager()) GetTaskManager()->Update(time);
        }
    }
}

void AppGame::Draw(qor::GameTime* time) {
    using qor::graphics::Colors;
    qor::ProfileSection draw(GetProfiler(), "Draw", Colors::Yellow);
    qor::graphics::GraphicsDevice* graphics = GetGraphicsDevice();
    viewport_ = graphics->GetViewport();
    // Without a device the clear is skipped but the tasks are still walked. Depth is reset to 1.0,
    // the far end, so nothing from the previous frame hides new drawing.
    if (platform::gfx::Device* device = graphics->GetDevice())
        device->Clear(platform::gfx::kClearTarget | platform::gfx::kClearZBuffer, 0x00000000u, 1.0f, 0);
    {
        qor::ProfileSection section(GetProfiler(), "TaskDraw", Colors::Yellow);
        if (GetTaskManager()) GetTaskManager()->Draw(time);
    }
    // The bars go over everything, outside the draw keys. Render closes
    // "Draw" first, so its bar spans the whole draw walk.
    if (auto profiler = GetProfiler()) profiler->Render();
}

// Drops the scenes before the tables. The vectors BindParams built are left alone, so GetParam
// keeps answering until Shutdown calls ReleaseParams.
void AppGame::UnloadContent() {
    if (sceneStack_) sceneStack_->Clear();
    paramMap_.reset();
    modeMaps_[0].reset();
    modeMaps_[1].reset();
    textTable_.reset();
}

void AppGame::ReleaseServices() {
    // The content manager goes before the sound manager its readers hold,
    // and its loader thread is joined on the way.
    modelSink_.reset();
    texAccessor_.reset();
    contentManager_.reset();
    soundManager_.reset();
    audioEngine_.reset();
    spriteBatch_.reset();
    qor::input::InputManager::Destroy();
}

void AppGame::Shutdown() {
    // The tree goes first, while everything its tasks use still exists.
    GetTaskManager()->ResetRoot(this);
    ReleaseServices();
    qor::Game::Shutdown();
    sceneStack_.reset();
    ReleaseParams();

    // The checks cover a run without Initialize: with nothing loaded there is nothing to write,
    // and the files stay as they are.
    if (scoreData_) {
        SaveScoreFile(kScoreFile, *scoreData_);
        scoreData_.reset();
    }
    if (settings_) {
        settings_->Save();
        settings_.reset();
    }
}

float AppGame::GetScreenScale() const { return ScreenScaleFor(*settings_); }
int AppGame::GetScaledScreenWidth() const { return ScaledScreenWidthFor(*settings_); }
int AppGame::GetScaledScreenHeight() const { return ScaledScreenHeightFor(*settings_); }
