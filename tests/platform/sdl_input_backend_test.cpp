/*
 * Drives the SDL input backend with virtual joysticks and checks the pad state it reports. The
 * fixture starts the backend, attaches one mapped controller and one raw joystick, and hands out
 * pads ranged to -255..255. Each test opens the pads first; the tests of values then set SDL's
 * virtual controls and read them back through the backend, while the last one detaches a joystick
 * in use.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input/input_backend.h"

namespace pi = platform::input;

namespace {

// SDL's virtual pads stand in for real ones: one it knows a controller
// mapping for, one it reads raw.
class SdlPads : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing here calls SDL_Init, so the backend has to bring up SDL's joystick support
        // before the virtual devices are attached.
        backend_ = pi::CreateSdlInputBackend();
        ASSERT_TRUE(backend_->Initialize());
        // Six axes, fifteen buttons and no hat: the d-pad of this one exists only as buttons.
        controller_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        raw_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 24, 1);
        ASSERT_GE(controller_, 0) << SDL_GetError();
        ASSERT_GE(raw_, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(controller_));
        ASSERT_FALSE(SDL_IsGameController(raw_));
    }
    void TearDown() override {
        // The pads close before their joysticks go away, and the backend goes last because
        // detaching still needs SDL's joystick support.
        pads_[0].reset();
        pads_[1].reset();
        // These are device indices, which SDL moves down when a lower one is removed, so the
        // joystick attached last is detached first. An index of -1 means it was never attached or
        // is already gone.
        if (raw_ >= 0) SDL_JoystickDetachVirtual(raw_);
        if (controller_ >= 0) SDL_JoystickDetachVirtual(controller_);
        backend_.reset();
    }

    void OpenAndRange() {
        // The tests expect the two virtual joysticks to be the only ones present; another pad
        // plugged into the machine changes the count.
        ASSERT_EQ(backend_->PadCount(), 2);
        for (int i = 0; i < 2; ++i) {
            pads_[i] = backend_->CreatePad(i == 0 ? controller_ : raw_);
            ASSERT_NE(pads_[i], nullptr);
            const auto objects = pads_[i]->AxisObjects();
            for (int k = 0; k < static_cast<int>(objects.size()); ++k) {
                EXPECT_TRUE(objects[k].absolute);
                // The range is set by position in AxisObjects, and before Acquire. Every axis
                // value expected below depends on these limits.
                EXPECT_TRUE(pads_[i]->SetAxisRange(k, -255, 255));
            }
            EXPECT_EQ(pads_[i]->Acquire(), pi::DeviceResult::kOk);
        }
    }

    // SDL passes virtual settings on at its next joystick update, and the tests that read values
    // call none themselves, so polling and reading here must bring them in.
    pi::PadState Read(int i) {
        pi::PadState s = {};
        EXPECT_EQ(pads_[i]->Poll(), pi::DeviceResult::kOk);
        EXPECT_EQ(pads_[i]->GetState(&s), pi::DeviceResult::kOk);
        return s;
    }

    std::unique_ptr<pi::InputBackend> backend_;
    std::unique_ptr<pi::PadDevice> pads_[2];
    int controller_ = -1, raw_ = -1;
};

}  // namespace

TEST_F(SdlPads, MappedControllerButtonsAreNumberedLikeTheClassicPad) {
    OpenAndRange();
    // SDL finds a joystick by instance ID only while it is open, so the pads must have been opened
    // first.
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(controller_));
    ASSERT_NE(j, nullptr);
    // SDL's virtual controller lists a, b, x, y, back, guide, start, stick
    // presses, shoulders, then the d-pad as buttons 0..14.
    struct Case {
        int virtualButton;
        int padButton;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {9, 4}, {10, 5}, {4, 6}, {6, 7}, {7, 8}, {8, 9}};
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualButton(j, c.virtualButton, 1);
        const pi::PadState s = Read(0);
        // Every pad button is compared, so a press that also shows up under a second number fails.
        // For example, virtual button 9, the left shoulder, may set only pad button 4.
        for (int b = 0; b < pi::kPadButtons; ++b)
            EXPECT_EQ(s.buttons[b], b == c.padButton ? 0x80 : 0) << "virtual " << c.virtualButton << " pad " << b;
        SDL_JoystickSetVirtualButton(j, c.virtualButton, 0);
    }
}

TEST_F(SdlPads, MappedControllerAxesDpadAndTriggers) {
    OpenAndRange();
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(controller_));
    SDL_JoystickSetVirtualAxis(j, 0, -32768);  // left x
    SDL_JoystickSetVirtualAxis(j, 1, 32767);   // left y
    SDL_JoystickSetVirtualAxis(j, 2, 0);       // right x
    SDL_JoystickSetVirtualAxis(j, 3, -32768);  // right y
    SDL_JoystickSetVirtualAxis(j, 4, 32767);   // left trigger fully in
    SDL_JoystickSetVirtualAxis(j, 5, -32768);  // right trigger released
    SDL_JoystickSetVirtualButton(j, 12, 1);    // d-pad down
    SDL_JoystickSetVirtualButton(j, 13, 1);    // d-pad left
    pi::PadState s = Read(0);
    EXPECT_EQ(s.axes[int(pi::PadAxis::kX)], -255);
    EXPECT_EQ(s.axes[int(pi::PadAxis::kY)], 255);
    EXPECT_EQ(s.axes[int(pi::PadAxis::kRx)], 0);
    EXPECT_EQ(s.axes[int(pi::PadAxis::kRy)], -255);
    // Both triggers share Z: the left one fully in gives 255, and the right one alone gives -255
    // further down.
    EXPECT_EQ(s.axes[int(pi::PadAxis::kZ)], 255);
    // The hat is in hundredths of a degree clockwise from up: down is 18000 and left is 27000, so
    // the diagonal between them is 22500.
    EXPECT_EQ(s.hat, 22500u);
    SDL_JoystickSetVirtualButton(j, 12, 0);
    SDL_JoystickSetVirtualButton(j, 13, 0);
    SDL_JoystickSetVirtualAxis(j, 4, -32768);
    SDL_JoystickSetVirtualAxis(j, 5, 32767);  // right trigger pulls Z negative
    s = Read(0);
    EXPECT_EQ(s.hat, pi::kHatCentred);
    EXPECT_EQ(s.axes[int(pi::PadAxis::kZ)], -255);
}

TEST_F(SdlPads, RawJoystickReadsAxesHatAndButtonsDirectly) {
    OpenAndRange();
    EXPECT_EQ(pads_[1]->AxisObjects().size(), 3u);
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(raw_));
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    SDL_JoystickSetVirtualAxis(j, 2, -32768);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHTDOWN);
    SDL_JoystickSetVirtualButton(j, 20, 1);
    const pi::PadState s = Read(1);
    EXPECT_EQ(s.axes[int(pi::PadAxis::kX)], 255);
    EXPECT_EQ(s.axes[int(pi::PadAxis::kY)], 0);
    // Without a mapping, the third axis is Z by itself and no trigger is combined into it.
    EXPECT_EQ(s.axes[int(pi::PadAxis::kZ)], -255);
    EXPECT_EQ(s.hat, 13500u);
    EXPECT_EQ(s.buttons[20], 0x80);
    EXPECT_EQ(s.buttons[0], 0);
}

TEST_F(SdlPads, UnpluggedPadReportsInputLostAndCannotBeAcquired) {
    OpenAndRange();
    SDL_JoystickDetachVirtual(raw_);
    // Clearing the index keeps TearDown from detaching the joystick a second time.
    raw_ = -1;
    SDL_JoystickUpdate();
    pi::PadState s;
    // The pad object outlives its joystick: reading reports the loss, and acquiring it again fails
    // rather than appearing to recover.
    EXPECT_EQ(pads_[1]->GetState(&s), pi::DeviceResult::kInputLost);
    EXPECT_EQ(pads_[1]->Acquire(), pi::DeviceResult::kFailed);
}
