#pragma once
#include <memory>
#include <string>

#include "engine/game_task_manager.h"
#include "engine/game_time.h"
#include "engine/graphics/graphics_device.h"
#include "engine/system/time_span.h"
#include "platform/app/framework.h"
#include "platform/sound/output.h"

namespace qor {

// The sizes a windowed/full-screen switch goes to, and the switch request of
// the screen options, carried out between frames by Game::ApplyScreenMode.
// While a game runs, the sizes also go to its framework for Alt+Enter.
void SetWindowModeSize(int width, int height);
void SetFullScreenModeSize(int width, int height);
void GetWindowModeSize(int* width, int* height);
void GetFullScreenModeSize(int* width, int* height);
void RequestScreenModeChange(bool fullScreen);
bool IsScreenModeChangePending();
// What the pending change asks for: full screen (true) or a window.
bool IsFullScreenRequested();

// The engine's application: window, device and frame loop around the task
// tree. The game derives from it.
class Game {
public:
    Game();
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    virtual void Initialize();
    virtual void Shutdown();
    virtual void Update(GameTime* time);
    virtual void Draw(GameTime* time);
    virtual void LoadContent() {}
    virtual void UnloadContent() {}

    // Start-up, the frame loop until a quit request, shutdown. 0, or 1 when
    // the window system, the window or the drawing device could not start.
    int Run();
    int MainLoop();
    void ApplyScreenMode();

    void OnFrameMove(double totalSeconds, float elapsedSeconds);
    void OnFrameRender(double totalSeconds, float elapsedSeconds);
    void OnDeviceCreated();
    void OnDeviceReset();
    void OnDeviceLost();
    void OnDeviceDestroyed();

    void UpdateGameTime(float elapsedSeconds, double totalSeconds);
    void SetFixedTimeStep();
    void SetTargetElapsedTime(TimeSpan target);
    TimeSpan GetTargetElapsedTime() const { return targetElapsedTime_; }
    bool IsFixedTimeStep() const { return fixedTimeStep_; }
    GameTime* GetGameTime() { return &gameTime_; }

    void SetWindowSettings(const std::string& title, bool windowed, int x, int y, int width, int height,
                           int fullScreenWidth, int fullScreenHeight);
    const std::string& GetWindowTitle() const { return windowTitle_; }
    bool IsWindowed() const { return windowed_; }
    int GetWindowWidth() const { return windowWidth_; }
    int GetWindowHeight() const { return windowHeight_; }
    int GetFullScreenWidth() const { return fullScreenWidth_; }
    int GetFullScreenHeight() const { return fullScreenHeight_; }

    GameTaskManager* GetTaskManager() const { return taskManager_; }
    graphics::GraphicsDevice* GetGraphicsDevice() const { return graphicsDevice_.get(); }
    bool ShowsCursorInFullScreen() const { return fullScreenCursor_; }
    // The window and device layer; null outside Run.
    platform::app::Framework* GetFramework() const { return framework_.get(); }
    // False when there is no device.
    bool GetDeviceSettings(platform::app::DeviceSettings* settings) const;
    // The first display's modes: the running framework's, or before Run
    // those of the backend the run will use (empty when there is none).
    std::vector<platform::app::DisplayMode> GetDisplayModes() const;
    // Ends the frame loop at its next turn; the normal shutdown follows.
    static void Exit() { platform::app::RequestQuit(); }

    // Set-up before Run, for the run driver and the tests: another window
    // backend (default: SDL), another sound output (default: SDL), a frame
    // observer, frames as fast as they go (the game clock still takes one
    // fixed step each), and a folder that replaces the program's folder as
    // the working directory.
    void SetAppBackend(std::unique_ptr<platform::app::Backend> backend) { backend_ = std::move(backend); }
    void SetSoundOutput(std::unique_ptr<platform::sound::Output> output) { soundOutput_ = std::move(output); }
    void SetFrameObserver(platform::app::FrameObserver* observer) { observer_ = observer; }
    void SetUnpaced(bool unpaced) { unpaced_ = unpaced; }
    // Off: frames update but draw nothing, for headless runs that only want
    // the game's state (drawing never changes it).
    void SetDrawing(bool drawing) { drawing_ = drawing; }
    void SetProgramFolder(const std::string& folder) { programFolder_ = folder; }

private:
    class Callbacks;

    std::unique_ptr<graphics::GraphicsDevice> graphicsDevice_;
    GameTaskManager* taskManager_;
    bool fullScreenCursor_ = false;  // nothing sets it: no cursor in full screen
    bool fixedTimeStep_ = false;
    TimeSpan targetElapsedTime_;
    GameTime gameTime_;
    std::string windowTitle_;
    bool windowed_ = true;
    int windowX_ = 0;
    int windowY_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    int fullScreenWidth_ = 0;
    int fullScreenHeight_ = 0;

    std::unique_ptr<platform::app::Backend> backend_;
    std::unique_ptr<platform::sound::Output> soundOutput_;
    std::unique_ptr<platform::app::Framework> framework_;
    std::unique_ptr<Callbacks> callbacks_;
    // The drawing device of the current context, behind the graphics device.
    std::unique_ptr<platform::gfx::Device> drawingDevice_;
    platform::app::FrameObserver* observer_ = nullptr;
    bool unpaced_ = false;
    bool drawing_ = true;
    std::string programFolder_;
};

}  // namespace qor
