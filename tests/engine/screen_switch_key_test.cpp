// Alt+Enter switches the screen mode, and its RETURN is not also a game
// input: the framework takes the press, the keyboard reads RETURN as up
// until it is let go, and the next press of RETURN is the game's again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/direct_input_manager.h"
#include "platform/app/framework.h"
#include "platform/app/recording_backend.h"
#include "platform/input/held_back_keys.h"
#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"

namespace {

namespace pi = platform::input;
namespace key = platform::input::key;
using platform::app::Event;
using platform::app::EventType;
using platform::app::Framework;
using platform::app::RecordingBackend;
using qor::input::DirectInputManager;

// Each frame move polls the keyboard as the game's does and notes what the
// game would read of the watched keys, '#' down and '.' up.
class KeyWatch : public platform::app::Callbacks {
public:
    void OnFrameMove(double, float) override {
        DirectInputManager* input = DirectInputManager::GetInstance();
        input->PollKeyboard();
        for (auto& [code, seen] : watched) seen += input->KeyStates()[code] ? '#' : '.';
    }
    void OnFrameRender(double, float) override {}
    std::vector<std::pair<int, std::string>> watched = {{key::kReturn, ""}, {key::kZ, ""}};
};

class ScreenSwitchKey : public ::testing::Test {
protected:
    void TearDown() override {
        DirectInputManager::Destroy();
        pi::ClearHeldBackKeys();
    }
};

TEST_F(ScreenSwitchKey, TheAltEnterPressIsNotReadAsReturnUntilLetGo) {
    // Frame k polls script frame k. Alt and RETURN go down at frame 2 (the
    // switch arrives before that frame, as the window system sends it with
    // the key) and up after frame 4; RETURN alone again at 7 and 8. Z is
    // held throughout and is never held back.
    auto script = std::make_shared<pi::ScriptedInput>();
    script->HoldKey(2, 4, key::kLeftAlt);
    script->HoldKey(2, 4, key::kReturn);
    script->HoldKey(7, 8, key::kReturn);
    script->HoldKey(0, 9, key::kZ);
    ASSERT_TRUE(DirectInputManager::Create(nullptr, pi::CreateScriptedInputBackend(script)));

    RecordingBackend::Script frames;
    frames.quitAfterFrames = 10;
    auto log = std::make_shared<RecordingBackend::Log>();
    auto backend = std::make_unique<RecordingBackend>(frames, log);
    backend->QueueEvent(2, Event{EventType::kToggleFullScreen, 0, 0, key::kReturn});
    RecordingBackend* recording = backend.get();
    Framework framework(std::move(backend));
    KeyWatch watch;
    ASSERT_TRUE(framework.Init(&watch) && framework.CreateWindow("Korvane", 480, 640) &&
                framework.CreateDevice(true, 480, 640));
    framework.SetFullScreenModeSize(1024, 768);
    ASSERT_EQ(framework.MainLoop(nullptr), 0);
    platform::app::DeviceSettings now;
    ASSERT_TRUE(framework.GetDeviceSettings(&now));
    EXPECT_FALSE(now.windowed) << "the press switched the screen";
    framework.Shutdown();
    ASSERT_EQ(recording->GetPresentCount(), 10u);

    EXPECT_EQ(watch.watched[0].second, ".......##.") << "RETURN";
    EXPECT_EQ(watch.watched[1].second, "##########") << "Z";
    EXPECT_FALSE(pi::IsHeldBack(key::kReturn));
}

TEST_F(ScreenSwitchKey, ASwitchThatNoKeyAskedForHoldsNothingBack) {
    auto script = std::make_shared<pi::ScriptedInput>();
    script->HoldKey(0, 3, key::kReturn);
    ASSERT_TRUE(DirectInputManager::Create(nullptr, pi::CreateScriptedInputBackend(script)));
    RecordingBackend::Script frames;
    frames.quitAfterFrames = 4;
    auto backend = std::make_unique<RecordingBackend>(frames, std::make_shared<RecordingBackend::Log>());
    backend->QueueEvent(1, Event{EventType::kToggleFullScreen});
    Framework framework(std::move(backend));
    KeyWatch watch;
    ASSERT_TRUE(framework.Init(&watch) && framework.CreateWindow("Korvane", 480, 640) &&
                framework.CreateDevice(true, 480, 640));
    ASSERT_EQ(framework.MainLoop(nullptr), 0);
    framework.Shutdown();
    EXPECT_EQ(watch.watched[0].second, "####");
}

}  // namespace
