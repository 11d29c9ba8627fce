/*
 * Runs the application from start-up to shutdown. Game::Run builds a framework around a window
 * backend, opens the window and device, loads content, turns the frame loop and then takes
 * everything down again. The framework calls back into the game through Callbacks: a frame move
 * polls input, advances the game clock and updates the task tree, and a frame render draws with
 * that same clock. Screen-mode requests are only recorded in g_switch, which the free functions
 * share with the game; the hook that MainLoop passes to the framework carries them out.
 */
#include "engine/game.h"

#include "engine/audio/sound_device.h"
#include "engine/input/direct_input_manager.h"
#include "engine/system/util.h"
#include "platform/app/sdl_backend.h"
#include "platform/system/read_file.h"

namespace qor {

namespace {

// One copy serves the whole program, so it fits one running game at a time. The 640x480 sizes last
// until SetWindowModeSize and SetFullScreenModeSize replace them, which Run does with the game's
// own settings. The framework pointer does not own; Run sets it and clears it.
struct ScreenSwitch {
    int windowWidth = 640;
    int windowHeight = 480;
    int fullScreenWidth = 640;
    int fullScreenHeight = 480;
    bool pending = false;
    bool fullScreenRequested = false;
    // The running game's framework, which does Alt+Enter on its own.
    platform::app::Framework* framework = nullptr;
};
ScreenSwitch g_switch;

}  // namespace

void SetWindowModeSize(int width, int height) {
    g_switch.windowWidth = width;
    g_switch.windowHeight = height;
    if (g_switch.framework) g_switch.framework->SetWindowModeSize(width, height);
}

void SetFullScreenModeSize(int width, int height) {
    g_switch.fullScreenWidth = width;
    g_switch.fullScreenHeight = height;
    if (g_switch.framework) g_switch.framework->SetFullScreenModeSize(width, height);
}

void GetWindowModeSize(int* width, int* height) {
    *width = g_switch.windowWidth;
    *height = g_switch.windowHeight;
}

void GetFullScreenModeSize(int* width, int* height) {
    *width = g_switch.fullScreenWidth;
    *height = g_switch.fullScreenHeight;
}

void RequestScreenModeChange(bool fullScreen) {
    // The last request before the hook runs wins: asking for full screen and then for a window
    // leads to one switch, to a window.
    g_switch.pending = true;
    g_switch.fullScreenRequested = fullScreen;
}

bool IsScreenModeChangePending() { return g_switch.pending; }

// Means something only while a change is pending. The flag goes back to false after each switch,
// so false does not say that the game is in a window.
bool IsFullScreenRequested() { return g_switch.fullScreenRequested; }

// The framework calls the game through this, with the game as its context.
class Game::Callbacks final : public platform::app::Callbacks {
public:
    explicit Callbacks(Game* game) : game_(game) {}
    void OnDeviceCreated() override { game_->OnDeviceCreated(); }
    void OnDeviceReset(const platform::app::DeviceSettings&) override { game_->OnDeviceReset(); }
    void OnDeviceLost() override { game_->OnDeviceLost(); }
    void OnDeviceDestroyed() override { game_->OnDeviceDestroyed(); }
    void OnFrameMove(double total, float elapsed) override { game_->OnFrameMove(total, elapsed); }
    void OnFrameRender(double total, float elapsed) override { game_->OnFrameRender(total, elapsed); }

private:
    // Not owned. The game owns this object through callbacks_.
    Game* game_;
};

Game::Game()
    : graphicsDevice_(std::make_unique<graphics::GraphicsDevice>()),
      taskManager_(new GameTaskManager(this)),
      targetElapsedTime_(TimeSpanFromSeconds(1.0f / 60.0f)) {}

Game::~Game() {
    // The framework goes first, while the callbacks and the devices it can reach through them
    // still exist.
    framework_.reset();
    delete taskManager_;
    taskManager_ = nullptr;
    // The graphics device holds a plain pointer to the drawing device, so it has to let go before
    // that device is freed.
    graphicsDevice_->SetDevice(nullptr);
    drawingDevice_.reset();
    graphicsDevice_.reset();
}

void Game::Initialize() {
    if (programFolder_.empty())
        system::SetWorkingDirectoryToExe();
    else
        platform::system::SetWorkingDirectory(programFolder_);
    // The system timer resolution needs no raising here: sleeps and the
    // clock are fine-grained already.
}

void Game::Shutdown() {}

void Game::Update(GameTime* time) {
    // An override that leaves out this base call stops the task tree from updating.
    if (taskManager_) taskManager_->Update(time);
}

void Game::Draw(GameTime* time) {
    if (taskManager_) taskManager_->Draw(time);
}

int Game::Run() {
    // Comes before the set-up members are read, so an override of Initialize can still change the
    // window settings, the backend or the observer.
    Initialize();

    callbacks_ = std::make_unique<Callbacks>(this);
    // The backend moves into the framework here, which is why GetDisplayModes asks the framework
    // first.
    framework_ =
        std::make_unique<platform::app::Framework>(backend_ ? std::move(backend_) : platform::app::CreateSdlBackend());
    framework_->SetFrameObserver(observer_);
    framework_->SetUnpaced(unpaced_);
    g_switch.framework = framework_.get();
    // Failures show their error box; the loop then has nothing to run, the
    // normal shutdown follows (the saves are still written), and the run
    // ends with a failure status.
    const int width = windowed_ ? windowWidth_ : fullScreenWidth_;
    const int height = windowed_ ? windowHeight_ : fullScreenHeight_;
    const bool started = framework_->Init(callbacks_.get()) && framework_->CreateWindow(windowTitle_, width, height) &&
                         framework_->CreateDevice(windowed_, width, height);
    SetWindowModeSize(windowWidth_, windowHeight_);
    SetFullScreenModeSize(fullScreenWidth_, fullScreenHeight_);
    // Run sets the fixed step and the 1/60 s target itself, replacing earlier values. A game that
    // wants another pace has to set it from LoadContent on.
    SetFixedTimeStep();
    SetTargetElapsedTime(TimeSpanFromSeconds(1.0f / 60.0f));
    // Play goes on without sound or input when either cannot start.
    void* window = framework_->GetBackend() ? framework_->GetBackend()->GetNativeWindow() : nullptr;
    if (soundOutput_)
        audio::CreateSoundDevice(window, std::move(soundOutput_));
    else
        audio::CreateSoundDevice(window);
    input::DirectInputManager::Create(window);

    LoadContent();
    const int loop = MainLoop();
    // The observer is told while the content is still loaded and the framework still exists.
    if (observer_) observer_->AfterLastFrame();
    UnloadContent();
    framework_->Shutdown();
    // Cleared before the framework is freed, so that a later SetWindowModeSize does not call
    // through a dangling pointer.
    g_switch.framework = nullptr;
    framework_.reset();
    callbacks_.reset();
    Shutdown();
    input::DirectInputManager::Destroy();
    audio::DestroySoundDevice();
    return started && loop == 0 ? 0 : 1;
}

int Game::MainLoop() {
    if (!framework_) return -1;
    return framework_->MainLoop([this] {
        if (!g_switch.pending) return;
        ApplyScreenMode();
        // Cleared only after the switch, so IsScreenModeChangePending stays true while the device
        // changes.
        g_switch.pending = false;
        g_switch.fullScreenRequested = false;
    });
}

void Game::ApplyScreenMode() {
    if (!framework_) return;
    if (g_switch.fullScreenRequested)
        framework_->ChangeDevice(false, g_switch.fullScreenWidth, g_switch.fullScreenHeight);
    else
        framework_->ChangeDevice(true, g_switch.windowWidth, g_switch.windowHeight);
}

void Game::OnFrameMove(double totalSeconds, float elapsedSeconds) {
    // There is no instance when input did not start; the frame then runs without polling.
    if (auto* devices = input::DirectInputManager::GetInstance()) {
        devices->PollKeyboard();
        devices->PollJoysticks();
    }
    // The clock moves before the update, so tasks see the time of the current frame.
    UpdateGameTime(elapsedSeconds, totalSeconds);
    Update(&gameTime_);
}

void Game::OnFrameRender(double, float) {
    if (drawing_) Draw(&gameTime_);
}

// The graphics device follows the context: its resources release their GL
// objects on loss and make them again on reset; nothing of GL is touched
// once the context is destroyed.
void Game::OnDeviceCreated() {
    if (framework_ && framework_->GetBackend()) drawingDevice_ = framework_->GetBackend()->CreateDrawingDevice();
    graphicsDevice_->SetDevice(drawingDevice_.get());
}

void Game::OnDeviceReset() { graphicsDevice_->OnResetDevice(); }

void Game::OnDeviceLost() { graphicsDevice_->OnLostDevice(); }

void Game::OnDeviceDestroyed() {
    graphicsDevice_->SetDevice(nullptr);
    drawingDevice_.reset();
}

void Game::UpdateGameTime(float elapsedSeconds, double totalSeconds) {
    gameTime_.totalRealTime = TimeSpanFromSeconds(static_cast<float>(totalSeconds));
    gameTime_.elapsedRealTime = TimeSpanFromSeconds(elapsedSeconds);
    if (fixedTimeStep_) {
        // Game time gains exactly one step per frame, however long the frame took; there is no
        // catching up. With a 1/60 s target and a 20 ms frame it advances about 16.7 ms, and
        // isRunningSlowly becomes true because 16.7 < 20.
        gameTime_.totalGameTime = gameTime_.totalGameTime + targetElapsedTime_;
        gameTime_.elapsedGameTime = targetElapsedTime_;
        gameTime_.isRunningSlowly = gameTime_.elapsedGameTime.ticks < gameTime_.elapsedRealTime.ticks;
    } else {
        gameTime_.totalGameTime = gameTime_.totalRealTime;
        gameTime_.elapsedGameTime = gameTime_.elapsedRealTime;
        gameTime_.isRunningSlowly = false;
    }
}

// The framework gets no constant frame time: the frame callbacks always see
// real time, and the fixed step is the game's own.
void Game::SetFixedTimeStep() { fixedTimeStep_ = true; }

void Game::SetTargetElapsedTime(TimeSpan target) { targetElapsedTime_ = target; }

void Game::SetWindowSettings(const std::string& title, bool windowed, int x, int y, int width, int height,
                             int fullScreenWidth, int fullScreenHeight) {
    windowTitle_ = title;
    windowed_ = windowed;
    windowX_ = x;
    windowY_ = y;
    windowWidth_ = width;
    windowHeight_ = height;
    fullScreenWidth_ = fullScreenWidth;
    fullScreenHeight_ = fullScreenHeight;
}

bool Game::GetDeviceSettings(platform::app::DeviceSettings* settings) const {
    return framework_ && framework_->GetDeviceSettings(settings);
}

std::vector<platform::app::DisplayMode> Game::GetDisplayModes() const {
    if (framework_) return framework_->GetDisplayModes();
    if (backend_) return backend_->GetDisplayModes();
    return {};
}

}  // namespace qor
