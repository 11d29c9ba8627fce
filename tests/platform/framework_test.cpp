/*
 * Runs Framework against a RecordingBackend that plays a Script of frame times, events and
 * failures, with no real window or display. Backend and callbacks write into one shared log, so a
 * test can compare the exact order of device, frame and present steps. Rig ties the pieces
 * together: Start takes the framework through Init, CreateWindow and CreateDevice, MainLoop then
 * runs until the script or a quit request ends it, and Shutdown takes everything down. Timing
 * tests read the totals and elapsed times the callbacks collected.
 */
#include "platform/app/framework.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "platform/app/recording_backend.h"

namespace {

using platform::app::Event;
using platform::app::EventType;
using platform::app::Framework;
using platform::app::RecordingBackend;

// Writes the callbacks into the same log as the backend, so the order of
// both shows in one list.
class LogCallbacks : public platform::app::Callbacks {
public:
    explicit LogCallbacks(std::shared_ptr<RecordingBackend::Log> log) : log_(std::move(log)) {}
    void OnDeviceCreated() override { log_->push_back("created"); }
    void OnDeviceReset(const platform::app::DeviceSettings& s) override {
        log_->push_back("reset " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    void OnDeviceLost() override { log_->push_back("lost"); }
    void OnDeviceDestroyed() override { log_->push_back("destroyed"); }
    void OnFrameMove(double total, float elapsed) override {
        // Times go into vectors of their own, so the log lines stay the same whatever the frame
        // lengths are.
        totals.push_back(total);
        elapseds.push_back(elapsed);
        log_->push_back("move");
    }
    void OnFrameRender(double, float) override { log_->push_back("render"); }
    std::vector<double> totals;
    std::vector<float> elapseds;

private:
    std::shared_ptr<RecordingBackend::Log> log_;
};

// Member order matters. log comes before calls, which is built from it, and framework comes last,
// so it is destroyed first, while the callbacks it was given still exist.
struct Rig {
    explicit Rig(RecordingBackend::Script script = {}) : log(std::make_shared<RecordingBackend::Log>()), calls(log) {
        auto b = std::make_unique<RecordingBackend>(script, log);
        // The raw pointer has to be taken before the move, which leaves b null. It does not own
        // the backend, so it may be used only while the framework lives.
        backend = b.get();
        framework = std::make_unique<Framework>(std::move(b));
    }
    // Stops at the first step that fails, so a later step never runs on top of a missing one.
    bool Start(bool windowed = true) {
        return framework->Init(&calls) && framework->CreateWindow("Korvane", 480, 640) &&
               framework->CreateDevice(windowed, 480, 640);
    }
    std::shared_ptr<RecordingBackend::Log> log;
    LogCallbacks calls;
    RecordingBackend* backend;
    std::unique_ptr<Framework> framework;
};

// Drops only lines that match an entry completely; the order of the rest is kept.
std::vector<std::string> Without(const RecordingBackend::Log& log, const std::vector<std::string>& drop) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (std::find(drop.begin(), drop.end(), l) == drop.end()) out.push_back(l);
    return out;
}

TEST(Framework, DeviceCallbacksComeInLifetimeOrder) {
    RecordingBackend::Script script;
    script.quitAfterFrames = 2;
    Rig rig(script);
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.framework->MainLoop(nullptr), 0);
    rig.framework->Shutdown();
    // clang-format off
    const std::vector<std::string> expected = {
        "backend init", "create window Korvane 480x640", "create device windowed 480x640", "created", "reset 480x640",
        "move", "render", "present", "move", "render", "present",
        "lost", "destroyed", "destroy device", "destroy window", "backend quit",
    };
    // clang-format on
    EXPECT_EQ(*rig.log, expected);
}

TEST(Framework, FailedDeviceShowsOneErrorBoxAndTheLoopReturnsAtOnce) {
    RecordingBackend::Script script;
    script.failDevice = true;
    // Five frames would be allowed, so any frame in the log would come from the loop failing to
    // notice the missing device.
    script.quitAfterFrames = 5;
    Rig rig(script);
    EXPECT_FALSE(rig.Start());
    EXPECT_NE(rig.framework->MainLoop(nullptr), 0);
    // The second call must fail in the same way and must not bring up another error box, which the
    // count below checks.
    EXPECT_NE(rig.framework->MainLoop(nullptr), 0);
    rig.framework->Shutdown();
    int boxes = 0;
    // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or 0.
    for (const auto& l : *rig.log) boxes += l.rfind("error box", 0) == 0;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(rig.backend, rig.framework->GetBackend());
    // The device never came up, so no frame may run, and the callbacks must not hear of the loss
    // or destruction of something they were never told about.
    for (const auto& l : *rig.log) {
        EXPECT_NE(l, "move");
        EXPECT_NE(l, "lost");
        EXPECT_NE(l, "destroyed");
    }
    EXPECT_EQ(rig.log->back(), "backend quit");
}

TEST(Framework, AltEnterSwitchesBetweenFramesAndRemembersBothSizes) {
    RecordingBackend::Script script;
    // Three frames give one in each mode: windowed, full screen, and windowed again.
    script.quitAfterFrames = 3;
    script.fullScreenWidth = 1280;
    script.fullScreenHeight = 1024;
    Rig rig(script);
    ASSERT_TRUE(rig.Start());
    rig.framework->SetWindowModeSize(480, 640);
    rig.framework->SetFullScreenModeSize(1024, 768);
    // The number is the frame after which the event arrives: the first toggle shows up after the
    // first present, the second after the second.
    rig.backend->QueueEvent(1, Event{EventType::kToggleFullScreen});
    rig.backend->QueueEvent(2, Event{EventType::kToggleFullScreen});
    int betweenWithFullScreen = 0;
    rig.framework->MainLoop([&] {
        platform::app::DeviceSettings s;
        // The function given to MainLoop runs between frames, and here it counts the calls that
        // find the device in full screen.
        if (rig.framework->GetDeviceSettings(&s) && !s.windowed) ++betweenWithFullScreen;
    });
    rig.framework->Shutdown();
    // Start-up and teardown lines are dropped to leave the mode changes. The full-screen size
    // expected below is the script's 1280x1024, not the 1024x768 set on the framework.
    auto frames = Without(*rig.log, {"backend init", "create window Korvane 480x640", "create device windowed 480x640",
                                     "created", "destroy device", "destroy window", "backend quit"});
    // clang-format off
    const std::vector<std::string> expected = {
        "reset 480x640", "move", "render", "present",
        "lost", "change device fullscreen 1280x1024", "reset 1280x1024", "move", "render", "present",
        "lost", "change device windowed 480x640", "reset 480x640", "move", "render", "present",
        "lost", "destroyed",
    };
    // clang-format on
    EXPECT_EQ(frames, expected);
    // Only a lower bound, so the test does not fix how often the function runs within one frame.
    EXPECT_GT(betweenWithFullScreen, 0);
}

TEST(Framework, FailedSwitchKeepsTheOldModeAndStillResets) {
    RecordingBackend::Script script;
    script.quitAfterFrames = 1;
    script.failChange = true;
    Rig rig(script);
    ASSERT_TRUE(rig.Start());
    EXPECT_FALSE(rig.framework->ChangeDevice(false, 1024, 768));
    platform::app::DeviceSettings s;
    ASSERT_TRUE(rig.framework->GetDeviceSettings(&s));
    EXPECT_TRUE(s.windowed);
    EXPECT_EQ(s.width, 480);
    // The last line must be a reset at the old size, so callbacks that let go of their resources
    // on "lost" get to build them again even though the switch failed.
    EXPECT_EQ(rig.log->back(), "reset 480x640");
}

TEST(Framework, ResizedBackBufferIsLostAndResetOnlyWhenTheSizeChanges) {
    RecordingBackend::Script script;
    script.quitAfterFrames = 2;
    Rig rig(script);
    ASSERT_TRUE(rig.Start());
    auto drawing = rig.backend->CreateDrawingDevice();
    // The first event repeats the current size and must cause nothing. The second really changes
    // it, so the two together give exactly one "lost".
    rig.backend->QueueEvent(1, Event{EventType::kResized, 480, 640});
    rig.backend->QueueEvent(1, Event{EventType::kResized, 720, 960});
    rig.framework->MainLoop(nullptr);
    platform::app::DeviceSettings s;
    ASSERT_TRUE(rig.framework->GetDeviceSettings(&s));
    EXPECT_EQ(s.width, 720);
    EXPECT_EQ(s.height, 960);
    // The drawing device's reset then covers the new back buffer.
    drawing->Reset();
    EXPECT_EQ(drawing->GetViewport(), (platform::gfx::Viewport{0, 0, 720, 960, 0.0f, 1.0f}));
    auto lost = std::count(rig.log->begin(), rig.log->end(), "lost");
    // Counted before any Shutdown, whose teardown would log a "lost" of its own.
    EXPECT_EQ(lost, 1);
    EXPECT_NE(std::find(rig.log->begin(), rig.log->end(), "reset 720x960"), rig.log->end());
}

TEST(Framework, FrameCallbacksGetRealTimes) {
    RecordingBackend::Script script;
    script.quitAfterFrames = 3;
    script.presentTicks = 250'000;  // 25 ms frames: slower than 60 Hz
    Rig rig(script);
    ASSERT_TRUE(rig.Start());
    rig.framework->MainLoop(nullptr);
    ASSERT_EQ(rig.calls.totals.size(), 3u);
    // The first frame starts the clock, so its total and elapsed are both zero. Two presents lie
    // between it and the third frame: 2 x 0.025 s = 0.05 s.
    EXPECT_DOUBLE_EQ(rig.calls.totals[0], 0.0);
    EXPECT_DOUBLE_EQ(rig.calls.totals[2], 0.05);
    EXPECT_FLOAT_EQ(rig.calls.elapseds[0], 0.0f);
    EXPECT_FLOAT_EQ(rig.calls.elapseds[1], 0.025f);
}

// Frames never come faster than the display's period: a present that
// returns sooner (no retrace wait, or a swap that claims one and returns
// after a few milliseconds) is held to it, while presents that follow the
// display's retrace, or come slower, are never held back.
TEST(Framework, LimiterHoldsFramesToTheDisplaysPeriod) {
    // The cases also bracket the limiter's tolerance. A present of 166'389 ticks is 277 short of
    // the 60 Hz period and still counts as the retrace, while one of 150'000 is held back to the
    // full period.
    struct Case {
        const char* what;
        bool vsync;
        int refreshRate;
        int64_t presentTicks;
        // A tick is 100 ns, so a period is 10'000'000 divided by the rate, rounded down: 166'666
        // ticks at 60 Hz, 69'444 at 144 Hz.
        int64_t frameTicks;  // from one frame to the next, once settled
        bool limited;
    } cases[] = {
        {"60 Hz retrace", true, 60, 166'667, 166'667, false},
        {"144 Hz retrace on a 144 Hz display", true, 144, 69'444, 69'444, false},
        {"60.1 Hz retrace: a display running slightly fast", true, 60, 166'389, 166'389, false},
        {"no retrace wait", true, 60, 0, 166'666, true},
        {"a swap that claims vsync and returns after 5 ms", true, 60, 50'000, 166'666, true},
        {"a swap that returns after 15 ms", true, 60, 150'000, 166'666, true},
        {"no vsync, 5 ms presents", false, 60, 50'000, 166'666, true},
        {"no vsync, presents slower than the display", false, 60, 250'000, 250'000, false},
        {"2 ms presents on a 144 Hz display", true, 144, 20'000, 69'444, true},
        {"a display that gives no rate: 60 Hz", true, 0, 50'000, 166'666, true},
        {"a rate no display runs at: 60 Hz", true, 5000, 50'000, 166'666, true},
    };
    for (const auto& c : cases) {
        RecordingBackend::Script script;
        script.quitAfterFrames = 120;
        script.vsync = c.vsync;
        script.refreshRate = c.refreshRate;
        script.presentTicks = c.presentTicks;
        Rig rig(script);
        ASSERT_TRUE(rig.Start());
        rig.framework->MainLoop(nullptr);
        EXPECT_EQ(rig.framework->IsLimiterOn(), c.limited) << c.what;
        // The limiter works beside the retrace wait and does not replace it: the backend is still
        // asked to wait, even in cases where the script has no vsync.
        EXPECT_TRUE(rig.backend->WaitsForRetrace()) << c.what;
        // The count has to be right before the loop indexes the totals. Its tolerance of 1e-7 s is
        // a single tick, fine enough to tell 166'389 from 166'666. Starting at index 2 leaves out
        // the step from the first frame to the second.
        ASSERT_EQ(rig.calls.totals.size(), 120u) << c.what;
        // From the second frame on every frame has its settled length.
        for (size_t i = 2; i < rig.calls.totals.size(); ++i)
            ASSERT_NEAR(rig.calls.totals[i] - rig.calls.totals[i - 1], c.frameTicks / 1e7, 1e-7)
                << c.what << ", frame " << i + 1;
        // A frame that follows the display or is slower must not sleep at all, not even briefly,
        // or it could miss the next retrace.
        if (!c.limited) {
            EXPECT_EQ(rig.backend->GetSleptTicks(), 0) << c.what;
        }
    }
}

struct UnpacedCase {
    const char* what;
    bool vsync;
    // In ticks of 100 ns, so 20'000 is 2 ms.
    int64_t presentTicks;
};

TEST(Framework, UnpacedRunsFramesBackToBackAndStillGetsRealTimes) {
    const UnpacedCase cases[] = {
        {"presents at once", true, 0},
        {"presents at once, no vsync", false, 0},
        {"2 ms presents", true, 20'000},
        {"a 60 Hz retrace that stays on", true, 166'667},
    };
    for (const UnpacedCase& c : cases) {
        RecordingBackend::Script script;
        script.quitAfterFrames = 120;
        script.vsync = c.vsync;
        script.presentTicks = c.presentTicks;
        Rig rig(script);
        ASSERT_TRUE(rig.Start());
        rig.framework->SetUnpaced(true);
        // SetUnpaced alone does not reach the backend: the retrace wait is still on here and is
        // off once MainLoop has run.
        EXPECT_TRUE(rig.backend->WaitsForRetrace()) << c.what;
        rig.framework->MainLoop(nullptr);
        EXPECT_FALSE(rig.backend->WaitsForRetrace()) << c.what;
        EXPECT_FALSE(rig.framework->IsLimiterOn()) << c.what;
        EXPECT_EQ(rig.backend->GetSleptTicks(), 0) << c.what;
        ASSERT_EQ(rig.calls.totals.size(), 120u) << c.what;
        // Elapsed and total are what the clock saw: the presents alone.
        const double present = static_cast<double>(c.presentTicks) / 10'000'000.0;
        EXPECT_FLOAT_EQ(rig.calls.elapseds.back(), static_cast<float>(present)) << c.what;
        // 120 frames have 119 presents between the first and the last. With 2 ms presents the last
        // total is 119 x 0.002 = 0.238 s.
        EXPECT_DOUBLE_EQ(rig.calls.totals.back(), 119 * present) << c.what;
    }
}

TEST(Framework, MinimisedWindowRunsNoFramesUntilRestored) {
    RecordingBackend::Script script;
    // A minimised window presents nothing, so a limit on frames would never be reached. The script
    // ends the loop by counting waits instead.
    script.quitAfterWaits = 20;
    Rig rig(script);
    ASSERT_TRUE(rig.Start());
    rig.backend->QueueEvent(1, Event{EventType::kMinimised});
    rig.framework->MainLoop(nullptr);
    // The one frame is the one that ran before the minimise event arrived; the twenty waits after
    // it add none.
    EXPECT_EQ(rig.framework->GetFrameCount(), 1u);
    EXPECT_EQ(rig.backend->GetWaitCount(), 20);

    RecordingBackend::Script again;
    again.quitAfterFrames = 3;
    Rig restored(again);
    ASSERT_TRUE(restored.Start());
    restored.backend->QueueEvent(1, Event{EventType::kMinimised});
    // Both events arrive after the first frame, so the loop must take them in order and go on to
    // the full three frames.
    restored.backend->QueueEvent(1, Event{EventType::kRestored});
    restored.framework->MainLoop(nullptr);
    EXPECT_EQ(restored.framework->GetFrameCount(), 3u);
}

TEST(Framework, QuitRequestEndsTheLoopAndTheNextInitClearsIt) {
    // The default script is given no frame limit here, so it is the observer's request that has to
    // end the loop.
    Rig rig;
    ASSERT_TRUE(rig.Start());
    struct QuitAtThree : platform::app::FrameObserver {
        void AfterRender(uint64_t frame) override {
            // Frames are numbered from 1. The request comes after rendering but before the
            // present, and the present count of 3 below shows that the frame is still finished.
            if (frame == 3) platform::app::RequestQuit();
        }
    } observer;
    rig.framework->SetFrameObserver(&observer);
    EXPECT_EQ(rig.framework->MainLoop(nullptr), 0);
    EXPECT_EQ(rig.framework->GetFrameCount(), 3u);
    EXPECT_EQ(rig.backend->GetPresentCount(), 3u);
    rig.framework->Shutdown();
    // The quit request is kept outside any one framework, so without the clearing in Init a second
    // run in the same process would end at once.
    Rig again;
    ASSERT_TRUE(again.Start());
    EXPECT_FALSE(platform::app::IsQuitRequested());
}

TEST(Framework, SigtermIsAQuitRequest) {
    Rig rig;
    ASSERT_TRUE(rig.Start());
    struct Signal : platform::app::FrameObserver {
        void AfterRender(uint64_t frame) override {
            // raise returns only after the handler has run on this thread, so the request is
            // already set when frame 2 goes on. Without a handler in place the signal would end
            // the whole test process.
            if (frame == 2) raise(SIGTERM);
        }
    } observer;
    rig.framework->SetFrameObserver(&observer);
    EXPECT_EQ(rig.framework->MainLoop(nullptr), 0);
    EXPECT_EQ(rig.framework->GetFrameCount(), 2u);
}

// Draws the way the game does: a drawing device from the backend while the
// device lives, cleared in every frame's render.
class ClearingCallbacks : public LogCallbacks {
public:
    using LogCallbacks::LogCallbacks;
    void OnDeviceCreated() override {
        LogCallbacks::OnDeviceCreated();
        // Needs the backend pointer, so it must be set before CreateDevice triggers this callback.
        device = backend->CreateDrawingDevice();
    }
    void OnDeviceDestroyed() override {
        // Let go before the backend destroys its own device, which the log shows as "destroy
        // device" after "destroyed".
        device.reset();
        LogCallbacks::OnDeviceDestroyed();
    }
    void OnFrameRender(double total, float elapsed) override {
        LogCallbacks::OnFrameRender(total, elapsed);
        if (device) device->Clear(platform::gfx::kClearTarget | platform::gfx::kClearZBuffer, 0x00000000u, 1.0f, 0);
    }
    platform::app::Backend* backend = nullptr;
    std::unique_ptr<platform::gfx::Device> device;
};

TEST(Framework, FramesClearOnTheDrawingDeviceBeforeThePresent) {
    RecordingBackend::Script script;
    script.quitAfterFrames = 2;
    auto log = std::make_shared<RecordingBackend::Log>();
    auto owned = std::make_unique<RecordingBackend>(script, log);
    RecordingBackend* backend = owned.get();
    EXPECT_EQ(backend->CreateDrawingDevice(), nullptr) << "no device yet";
    Framework framework(std::move(owned));
    // Rig builds plain LogCallbacks, so this test wires up the parts by hand.
    ClearingCallbacks calls(log);
    calls.backend = backend;
    ASSERT_TRUE(framework.Init(&calls) && framework.CreateWindow("Korvane", 480, 640) &&
                framework.CreateDevice(true, 480, 640));
    platform::gfx::RecordingDevice* device = backend->GetDrawingDevice();
    ASSERT_NE(device, nullptr);
    // The same object on both sides, so the calls recorded on it are the ones the callbacks made.
    ASSERT_EQ(device, calls.device.get());
    EXPECT_EQ(device->GetBackBuffer()->Width(), 480u);
    EXPECT_EQ(device->GetBackBuffer()->Height(), 640u);
    framework.MainLoop(nullptr);
    auto clears = device->CallsOf(platform::gfx::RecordingDevice::Kind::Clear);
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].state, platform::gfx::kClearTarget | platform::gfx::kClearZBuffer);
    EXPECT_EQ(clears[0].z, 1.0f);
    // OnDeviceDestroyed resets the device during this call, so everything read through the raw
    // pointer has to come before it.
    framework.Shutdown();
    EXPECT_EQ(backend->GetDrawingDevice(), nullptr) << "gone with the device";
    // Skips the five start-up lines: backend init, create window, create device, created and
    // reset.
    const std::vector<std::string> frames(log->begin() + 5, log->end());
    // clang-format off
    const std::vector<std::string> expected = {
        "move", "render", "clear", "present", "move", "render", "clear", "present",
        "lost", "destroyed", "destroy device", "destroy window", "backend quit",
    };
    // clang-format on
    EXPECT_EQ(frames, expected);
}

}  // namespace
