/*
 * Writes a small archive into a temporary folder, starts the application on it with a recording
 * device and scripted keys, and steps it one frame at a time. The order matters: the archive must
 * be on disk and the device and input in place before content loads, and teardown unloads content
 * before the device is detached. DrawnQuads then turns the recorded vertices back into rectangles
 * that tests can compare.
 */
#include "tests/debug/debug_run.h"

#include <gtest/gtest.h>

#include "debug/debug_manager_task.h"
#include "engine/graphics/graphics_device.h"
#include "engine/input/direct_input_manager.h"
#include "tests/fixtures/graphics_fixture.h"
#include "tools/content/archive_writer.h"
#include "tools/font_writer.h"

namespace fixtures {

namespace {

class DebugOnlyInstaller : public AppGameInstaller {
public:
    void RegisterContentReaders(AppGame*, qor::content::ContentManager*) override {}
    void InstallTasks(AppGame* game) override { debug::InstallDebugManager(game); }
};

// Every printable character on one 6 x 12 cell: enough to lay text out.
std::vector<uint8_t> DebugFontBytes() {
    std::vector<qor::graphics::FontGlyph> glyphs;
    // The loop stops before 0x7f, which is a control character, and yields 95 glyphs that all
    // share the same cell.
    for (uint32_t c = 0x20; c < 0x7f; ++c) glyphs.push_back({c, 6, 0, 0, 6, 12});
    return tools::EncodeFontFile(0, 0, 16, 16, 12, glyphs, SolidPng(16, 16, 0xffffffff));
}

}  // namespace

DebugRun::DebugRun(const Options& options, std::shared_ptr<platform::input::ScriptedInput> script)
    : device_(options.width, options.height) {
    tools::ArchiveWriter w;
    if (options.withContent) {
        w.Add("white_texture.png", SolidPng(4, 4, 0xffffffff));
        w.Add("debugfont.font", DebugFontBytes());
    }
    // The entry is empty because its presence alone switches debug mode on.
    if (options.debugMode) w.Add("__debug.txt", std::string());
    std::filesystem::create_directories(root_.Path() + "/content");
    EXPECT_TRUE(w.WriteFile(root_.File("content/static.pac")));

    app_.SetProgramFolder(root_.Path());
    app_.SetInstaller(std::make_unique<DebugOnlyInstaller>());
    app_.Initialize();
    app_.GetGraphicsDevice()->SetDevice(&device_);
    app_.GetGraphicsDevice()->OnResetDevice();
    // A null script becomes an empty one, which presses no keys.
    if (!script) script = std::make_shared<platform::input::ScriptedInput>();
    // Googletest's ASSERT macros cannot be used in a constructor, so a failure here is reported
    // and set-up goes on.
    EXPECT_TRUE(qor::input::DirectInputManager::Create(nullptr, platform::input::CreateScriptedInputBackend(script)));
    app_.LoadContent();
}

DebugRun::~DebugRun() {
    app_.UnloadContent();
    app_.Shutdown();
    qor::input::DirectInputManager::Destroy();
    app_.GetGraphicsDevice()->SetDevice(nullptr);
    // Runs before the members are destroyed, so the process is back in its old folder by the time
    // root_ goes.
    std::filesystem::current_path(savedFolder_);
}

void DebugRun::Frame(float elapsedSeconds) {
    // The total is advanced first, so both callbacks get a time that already includes this frame.
    total_ += elapsedSeconds;
    app_.OnFrameMove(total_, elapsedSeconds);
    app_.OnFrameRender(total_, elapsedSeconds);
}

std::shared_ptr<debug::DebugManagerTask> DebugRun::Manager() const { return debug::GetDebugManager(&app_); }

std::vector<Quad> DrawnQuads(const platform::gfx::RecordingDevice& device) {
    std::vector<Quad> quads;
    for (const auto& call : device.CallsOf(platform::gfx::RecordingDevice::Kind::DrawIndexedTriangleList)) {
        // Four vertices make one sprite. Writing the test as i + 3 < size keeps it right for an
        // empty call, where size - 3 would wrap around.
        for (size_t i = 0; i + 3 < call.vertices.size(); i += 4) {
            const auto* v = &call.vertices[i];
            // The batch moves corners half a pixel up and left.
            quads.push_back({v[0].x + 0.5f, v[0].y + 0.5f, v[1].x - v[0].x, v[2].y - v[0].y, v[0].color});
        }
    }
    return quads;
}

}  // namespace fixtures
