/*
 * Runs the real AppGame over a temporary program folder filled with generated archives, one
 * simulated sixtieth of a second at a time. The constructor writes the files before anything reads
 * them, then puts the backend, program folder and installer in place ahead of Initialize, and the
 * drawing device and scripted input ahead of LoadContent. The waiting helpers go through RunUntil
 * and so through Frame, which keeps frame_ in step with the input script. The destructor takes the
 * application down first and then what it was lent.
 */
#include "tests/frontend/front_end_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "app/scene_kit/scene_stack.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/graphics_device.h"
#include "engine/input/direct_input_manager.h"
#include "game/stage_data.h"
#include "platform/app/recording_backend.h"
#include "platform/input/key_codes.h"
#include "scene/scene_manager_task.h"
#include "scene/title/title_scene_task.h"
#include "tests/fixtures/graphics_fixture.h"
#include "tools/content/archive_writer.h"
#include "tools/file_bytes.h"
#include "tools/font_writer.h"
#include "tools/sound/ogg_writer.h"
#include "tools/sound/wav_writer.h"

namespace fixtures {

namespace {

// The front end's part of start-up, without the debug tools.
class FrontEndInstaller : public AppGameInstaller {
public:
    void RegisterContentReaders(AppGame*, qor::content::ContentManager* content) override {
        content->RegisterReader<game::ContentReaderStageData>();
    }
    void InstallTasks(AppGame* game) override {
        game->AddGameScreenTask();
        scene::InstallScenes(game);
    }
};

// Samples are interleaved stereo, hence twice as many as frames: 441 frames at 44100 Hz make 882
// samples and last 10 ms.
std::vector<uint8_t> Tone(uint32_t frames) {
    std::vector<int16_t> samples(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(3000 * std::sin(i * 0.05));
    return tools::sound::WriteWav16(2, 44100, samples);
}

// With no rows the header line alone is left, so the archive entry exists whatever the options
// hold.
std::string Table(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text = "NAME\tVALUE\n";
    for (const auto& [name, value] : rows) text += name + "\t" + value + "\n";
    return text;
}

}  // namespace

std::vector<uint8_t> SmallFontBytes() {
    std::vector<qor::graphics::FontGlyph> glyphs;
    // Space to tilde, 95 characters. They differ only in their code and the sheet is one solid
    // colour, so drawn text cannot be told apart by its pixels.
    for (uint32_t c = 0x20; c < 0x7f; ++c) glyphs.push_back({c, 6, 0, 0, 6, 12});
    return tools::EncodeFontFile(0, 0, 16, 16, 12, glyphs, SolidPng(16, 16, 0xffffffff));
}

FrontEndRun::FrontEndRun(const Options& options)
    : device_(480, 640), script_(std::make_shared<platform::input::ScriptedInput>()) {
    script_->AddPad();
    tools::ArchiveWriter statics;
    statics.Add("white_texture.png", SolidPng(4, 4, 0xffffffff));
    statics.Add("font0p.font", SmallFontBytes());
    statics.Add("params.tsv", Utf16Tsv(Table(options.params)));
    statics.Add("mode.default.tsv", Utf16Tsv(Table(options.modeDefault)));
    statics.Add("mode.ranker.tsv", Utf16Tsv(Table(options.modeRanker)));
    if (options.debugMode) statics.Add("__debug.txt", std::string());
    tools::ArchiveWriter common;
    for (const char* se : {"se000.wav", "se001.wav", "se002.wav"}) common.Add(se, Tone(441));
    // One second of stereo. The sine runs over single samples, not pairs, so left and right differ
    // by one step, unlike in Tone.
    std::vector<int16_t> music(44100 * 2);
    for (size_t i = 0; i < music.size(); ++i) music[i] = static_cast<int16_t>(2000 * std::sin(i * 0.01));
    common.Add("title.ogg", tools::sound::WriteOgg(2, 44100, music));
    common.Add("menu.png", SolidPng(16, 16, 0x203040ff));
    for (const auto& [name, bytes] : options.common) common.Add(name, bytes);
    std::filesystem::create_directories(root_.Path() + "/content");
    EXPECT_TRUE(statics.WriteFile(root_.File("content/static.pac")));
    EXPECT_TRUE(common.WriteFile(root_.File("content/common.pac")));
    for (const auto& [path, bytes] : options.files) {
        // A path may name a folder that does not exist yet, so its parents are made before the
        // write.
        std::filesystem::create_directories(std::filesystem::path(root_.File(path)).parent_path());
        EXPECT_TRUE(tools::WriteFileBytes(root_.File(path), bytes));
    }

    // The backend is only asked for its display modes: nothing runs it.
    auto backend = std::make_unique<platform::app::RecordingBackend>(platform::app::RecordingBackend::Script{},
                                                                     std::make_shared<std::vector<std::string>>());
    backend->SetDisplayModes(options.displayModes);
    app_.SetAppBackend(std::move(backend));
    // Has to come before Initialize, which makes this folder the working directory of the whole
    // process; savedFolder_ was taken earlier, as a member initializer, to undo that.
    app_.SetProgramFolder(root_.Path());
    app_.SetInstaller(std::make_unique<FrontEndInstaller>());
    app_.Initialize();
    app_.GetGraphicsDevice()->SetDevice(&device_);
    // Raised by hand, since no backend loop runs here to report a device reset.
    app_.GetGraphicsDevice()->OnResetDevice();
    EXPECT_TRUE(qor::input::DirectInputManager::Create(nullptr, platform::input::CreateScriptedInputBackend(script_)));
    app_.LoadContent();
}

// Members are destroyed after this body, root_ last, so the working directory must leave the
// temporary folder here, and the graphics device must let go of device_ while both still exist.
FrontEndRun::~FrontEndRun() {
    app_.UnloadContent();
    app_.Shutdown();
    qor::input::DirectInputManager::Destroy();
    app_.GetGraphicsDevice()->SetDevice(nullptr);
    std::filesystem::current_path(savedFolder_);
}

void FrontEndRun::Frame() {
    const float step = 1.0f / 60.0f;
    total_ += step;
    app_.OnFrameMove(total_, step);
    app_.OnFrameRender(total_, step);
    // Counted after both callbacks, so input held between frames begins with the next one: at
    // frame_ 12, HoldKey(code, 3) covers frames 12 to 14.
    ++frame_;
}

void FrontEndRun::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

// The bound limits only the fast frames. More may run after it, and a condition that never holds
// takes about 20 seconds longer to fail.
bool FrontEndRun::RunUntil(const std::function<bool()>& done, int bound) {
    for (int i = 0; i < bound; ++i) {
        if (done()) return true;
        Frame();
    }
    // Frames here take no time, but the content loader and the music stream
    // run on threads a loaded machine may not have scheduled yet: past the
    // bound, frames go on at a real pace for a while before giving up.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame();
    }
    return done();
}

bool FrontEndRun::WaitForStartUp() {
    return RunUntil([this] {
        auto* content = app_.GetContentManager();
        return Stack()->GetCount() >= 1 && Stack()->At(0) == Scenes()->GetScene(scene::kAdvertiseScene) && content &&
               !content->IsLoading();
    });
}

bool FrontEndRun::OpenMainMenu() {
    auto* title = Scenes()->GetTitleScene();
    // The order of the tests guards the null task. A press lasts a single frame, so it is held
    // back until the title's task is in state 1.
    if (!RunUntil([&] { return Top() == title && title->GetTask() && title->GetTask()->GetTaskState().current == 1; }))
        return false;
    Press(platform::input::key::kReturn);
    // The title fades out first.
    return RunUntil([this] { return Top() == Scenes()->GetScene(scene::kMainMenuScene); }, 200);
}

void FrontEndRun::Press(int code) {
    // The hold covers the current frame only, so the key is up again after Frame without a
    // separate release.
    HoldKey(code);
    Frame();
}

// The shared pointer ends with this call; the raw one is good only while the application keeps the
// manager.
scene::SceneManagerTask* FrontEndRun::Scenes() { return scene::GetSceneManager(&app_).get(); }

scene::SceneTask* FrontEndRun::Top() { return Stack()->Top(); }

}  // namespace fixtures
