#include "app/app_game.h"

#include <utility>

#include "engine/system/file.h"
#include "scene/scene_install.h"
#include "scene/scene_stack.h"
#include "platform/system/read_file.h"
#include "platform/system/save_file.h"

// Services that later work wires in, each at the step named here; until then
// the step does without it.
//  Game::Run (engine)    sound device and input devices for the window, after
//                        the device; destroyed after Shutdown.
//  Game (engine)         graphics device field and its reset/lost callbacks;
//                        keyboard and pad polling in OnFrameMove.
//  Initialize            PARAM and GPARAM tables; qor::input::InputManager;
//                        SpriteBatch; AudioEngine and SoundManager;
//                        ContentManager on pool 2, started, with its eight
//                        readers; SATexAccessor; scene::SceneStack.
//  LoadContent           content/static.pac loaded to idle; debug mode from
//                        "__debug.txt"; params/mode/text tables bound;
//                        DebugManagerTask, GameScreenTask, SceneManagerTask
//                        under the root; the set-up scene pushed.
//  Update                profiler frame and sections; input words and key
//                        tables; debug fast-forward and pause keys;
//                        ContentUpdate; SoundUpdate; CheckSceneChange.
//  Draw                  lighting off; viewport from the graphics device;
//                        profiler bars.
//  UnloadContent         maps released; scene stack emptied.
//  Shutdown              scene stack, texture accessor, content manager,
//                        sound manager, audio engine, sprite batch, input
//                        manager and the parameter tables deleted, in order.

ScreenRect GetGameScreenRect() { return {0, 0, 480, 640}; }
ScreenRect GetDefaultDisplayRect() { return {0, 0, 1280, 720}; }

float ScreenScaleFor(const AppSettings& s) {
    switch (s.screenMode) {
        case AppSettings::kWindowMode:
            return static_cast<float>(s.windowScale / 100.0);
        case AppSettings::kFullScreen:
            return static_cast<float>(s.fullScreenScale / 100.0);
        default:
            return 1.0f;
    }
}

int ScaledScreenWidthFor(const AppSettings& s) { return static_cast<int>(ScreenScaleFor(s) * 480.0f + 0.5f); }
int ScaledScreenHeightFor(const AppSettings& s) { return static_cast<int>(ScreenScaleFor(s) * 640.0f + 0.5f); }

void WindowSizeFor(const AppSettings& s, int* width, int* height) {
    int w = ScaledScreenWidthFor(s);
    int h = ScaledScreenHeightFor(s);
    if (s.windowRotation != AppSettings::kNormal) std::swap(w, h);
    if (s.screenMode == AppSettings::kDebugMode) {
        ScreenRect r = GetDefaultDisplayRect();
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    *width = w;
    *height = h;
}

int FollowScreenMode(int screenMode, bool haveDeviceSettings, bool windowed) {
    if (haveDeviceSettings && windowed) return screenMode == AppSettings::kFullScreen ? AppSettings::kWindowMode : screenMode;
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

AppGame::AppGame() : qor::Game(this) {}

AppGame::~AppGame() {
    sceneStack_.reset();
    scoreData_.reset();
    settings_.reset();
}

void AppGame::Initialize() {
    qor::Game::Initialize();
    CreateSaveDirectories();

    settings_ = std::make_unique<AppSettings>();
    settings_->Load();

    scoreData_ = std::make_unique<ScoreData>();
    qor::system::File file;
    if (file.Open("save/score.dat")) {
        int64_t size = file.GetSize();
        if (size > 0 && size <= kMaxScoreFileSize) {
            qor::BinData data(static_cast<uint32_t>(size), nullptr);
            if (file.Read(data.GetData(), static_cast<size_t>(size)) == static_cast<size_t>(size))
                scoreData_->Read(data);
        }
        file.Close();
    }

    sceneStack_ = std::make_unique<scene::SceneStack>();

    int w = 0, h = 0;
    WindowSizeFor(*settings_, &w, &h);
    SetWindowSettings("Korvane", settings_->screenMode != AppSettings::kFullScreen, settings_->windowX,
                      settings_->windowY, w, h, settings_->fullScreenWidth, settings_->fullScreenHeight);
}

void AppGame::LoadContent() {
    BindParams(nullptr, nullptr, nullptr);
    scene::InstallScenes(this);
}

void AppGame::Update(qor::GameTime* time) {
    platform::app::DeviceSettings device;
    bool haveDevice = GetDeviceSettings(&device);
    settings_->screenMode = FollowScreenMode(settings_->screenMode, haveDevice, device.windowed);

    const int steps = 1;
    for (int step = 0; step < steps; ++step) {
        if (!debugPause_) {
            scene::RunSceneChangeLoop(sceneStack_.get());
            if (GetTaskManager()) GetTaskManager()->Update(time);
        }
    }
}

void AppGame::Draw(qor::GameTime* time) {
    platform::app::Framework* framework = GetFramework();
    if (framework) viewport_ = framework->GetViewport();
    if (framework && framework->HasDevice()) {
        const float transparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        framework->Clear(platform::app::kClearTarget | platform::app::kClearZBuffer, transparentBlack, 1.0f, 0);
    }
    if (GetTaskManager()) GetTaskManager()->Draw(time);
}

void AppGame::UnloadContent() {
    if (sceneStack_) sceneStack_->Clear();
}

void AppGame::Shutdown() {
    // The tree goes first, while everything its tasks use still exists.
    GetTaskManager()->ResetRoot(this);
    qor::Game::Shutdown();
    sceneStack_.reset();
    ReleaseParams();

    if (scoreData_) {
        qor::BinData image = scoreData_->Write();
        platform::system::WriteFileAtomically("save/score.dat", image.GetData(), image.GetSize());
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
