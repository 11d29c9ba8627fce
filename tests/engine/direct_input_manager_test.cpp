/*
 * A scripted backend plays pads and a keyboard frame by frame, and the tests check what the input
 * manager makes of it. The free functions that turn a raw pad state into a JoystickState are
 * tested alone first. The manager tests then create the single instance, poll it, and read the
 * state of the last poll through the instance or the global getters. That instance is shared by
 * the whole process, so the fixture destroys it after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/input/direct_input_manager.h"
#include "platform/input/scripted_input.h"

namespace pi = platform::input;
using qor::input::DirectInputManager;
using qor::input::JoystickState;

namespace {

class DirectInput : public ::testing::Test {
protected:
    // Create refuses to replace an existing manager, so one left behind would make the next test's
    // Start fail.
    void TearDown() override { DirectInputManager::Destroy(); }

    // Checks the result of Create against expect, then returns the instance whatever that result
    // was: a failed set-up can still leave a manager that works.
    DirectInputManager* Start(std::shared_ptr<pi::ScriptedInput> s, bool expect = true) {
        EXPECT_EQ(DirectInputManager::Create(nullptr, pi::CreateScriptedInputBackend(s)), expect);
        return DirectInputManager::GetInstance();
    }
    static void Frame(DirectInputManager* m) {
        m->PollKeyboard();
        m->PollJoysticks();
    }
};

// A hat value of 0 means straight up, so a zeroed state would read as a pressed direction. The
// centred value has to be set explicitly.
pi::PadState RawPad() {
    pi::PadState p = {};
    p.hat = pi::kHatCentred;
    return p;
}

// A mask of the axes that have a range, with bit n standing for axis n, as in 1u <<
// int(PadAxis::kY) below.
constexpr unsigned kAllRanged = 0x1F;

}  // namespace

// The hat is an angle in hundredths of a degree, clockwise from up. Only the exact quarter angles
// give a single direction and everything between two of them gives both: 8999 is up and right,
// 9000 is right alone. 36000 counts as up again.
TEST(JoystickStateTest, HatAnglesGiveDirectionFlags) {
    struct Case {
        uint32_t hat;
        int up, down, left, right;
    } cases[] = {
        {pi::kHatCentred, 0, 0, 0, 0}, {0, 1, 0, 0, 0},     {4500, 1, 0, 0, 1},  {9000, 0, 0, 0, 1},
        {13500, 0, 1, 0, 1},           {18000, 0, 1, 0, 0}, {22500, 0, 1, 1, 0}, {27000, 0, 0, 1, 0},
        {31500, 1, 0, 1, 0},           {36000, 1, 0, 0, 0}, {8999, 1, 0, 0, 1},  {27001, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        JoystickState s = {};
        qor::input::HatToDirections(c.hat, &s);
        EXPECT_EQ(s.up, c.up) << c.hat;
        EXPECT_EQ(s.down, c.down) << c.hat;
        EXPECT_EQ(s.left, c.left) << c.hat;
        EXPECT_EQ(s.right, c.right) << c.hat;
    }
}

// The raw value is divided by 255 in double precision, rounded to float and held to -1..1. The Z
// halves are both positive amounts: -229 gives -0.898 on the axis, 0.898 in zNegative and 0 in
// zPositive.
TEST(JoystickStateTest, AxesAreScaledClampedAndZIsSplitInHalves) {
    struct Case {
        int32_t value;
        float axis, zNeg, zPos;
    } cases[] = {
        {-255, -1.0f, 1.0f, 0.0f},
        {255, 1.0f, 0.0f, 1.0f},
        {0, 0.0f, 0.0f, 0.0f},
        {-229, static_cast<float>(-229 / 255.0), static_cast<float>(229 / 255.0), 0.0f},
        {128, static_cast<float>(128 / 255.0), 0.0f, static_cast<float>(128 / 255.0)},
        {40000, 1.0f, 0.0f, 1.0f},  // a device past its range still reads inside -1..1
        {-40000, -1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        pi::PadState raw = RawPad();
        for (int32_t& a : raw.axes) a = c.value;
        const JoystickState s = qor::input::MakeJoystickState(raw, kAllRanged);
        for (float a : s.axes) EXPECT_EQ(a, c.axis) << c.value;
        EXPECT_EQ(s.zNegative, c.zNeg) << c.value;
        EXPECT_EQ(s.zPositive, c.zPos) << c.value;
    }
}

// The mask decides, not the raw value: 65535 on an axis without its bit reads 0, while on Y it is
// 257 times the range and is held to 1. A button is down only when bit 7 is set, so 0x7F is up and
// 0xFF is down.
TEST(JoystickStateTest, AxisWithoutRangeReadsCentredAndButtonsUseBit7) {
    pi::PadState raw = RawPad();
    for (int32_t& a : raw.axes) a = 65535;
    raw.buttons[0] = 0x80;
    raw.buttons[1] = 0x7F;
    raw.buttons[31] = 0xFF;
    const unsigned onlyY = 1u << int(pi::PadAxis::kY);
    const JoystickState s = qor::input::MakeJoystickState(raw, onlyY);
    EXPECT_EQ(s.axes[0], 0.0f);
    EXPECT_EQ(s.axes[1], 1.0f);
    EXPECT_EQ(s.axes[2], 0.0f);
    EXPECT_EQ(s.axes[3], 0.0f);
    EXPECT_EQ(s.zPositive, 0.0f);
    EXPECT_EQ(s.buttons[0], 1);
    EXPECT_EQ(s.buttons[1], 0);
    EXPECT_EQ(s.buttons[31], 1);
}

TEST_F(DirectInput, PadsTakeSlotsInOrderSkippingOneThatFailsToOpen) {
    auto s = std::make_shared<pi::ScriptedInput>();
    // Six pads are offered and pad 1 does not open. The four slots go to pads 0, 2, 3 and 4, and
    // pad 5 is left over.
    for (int i = 0; i < 6; ++i) {
        pi::ScriptedPadSetup setup;
        setup.opens = i != 1;
        s->AddPad(setup);
        s->HoldPadButton(0, 0, i, i);  // pad i shows button i
    }
    DirectInputManager* m = Start(s);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ControllerCount(), 4);
    Frame(m);
    const int wantPad[] = {0, 2, 3, 4};
    // The one button that is down identifies the pad behind the slot, and checking all six shows
    // that no other pad's state got mixed in.
    for (int slot = 0; slot < 4; ++slot) {
        const JoystickState& j = qor::input::GetJoystickState(slot, false);
        for (int b = 0; b < 6; ++b) EXPECT_EQ(j.buttons[b], b == wantPad[slot] ? 1 : 0) << "slot " << slot;
    }
}

TEST_F(DirectInput, AxisThatRefusesItsRangeReadsCentredAndLaterAxesStillRanged) {
    auto s = std::make_shared<pi::ScriptedInput>();
    pi::ScriptedPadSetup refuses;
    refuses.failingRangeObject = 0;  // X
    s->AddPad(refuses);
    pi::ScriptedPadSetup relative;
    // The flag tells whether the object is absolute, so this pad has a relative X, an absolute Y
    // and nothing else.
    relative.objects = {{pi::PadAxis::kX, false}, {pi::PadAxis::kY, true}};
    s->AddPad(relative);
    for (int p = 0; p < 2; ++p) {
        s->SetPadAxis(0, 0, p, pi::PadAxis::kX, -255);
        s->SetPadAxis(0, 0, p, pi::PadAxis::kY, -255);
    }
    // Ry is reported in axes[3]. Its full reading of 1 shows that the refusal on X did not end the
    // set-up of the axes after it.
    s->SetPadAxis(0, 0, 0, pi::PadAxis::kRy, 255);
    DirectInputManager* m = Start(s);
    ASSERT_EQ(m->ControllerCount(), 2);
    Frame(m);
    const JoystickState& a = m->Joystick(0);
    EXPECT_EQ(a.axes[0], 0.0f);
    EXPECT_EQ(a.axes[1], -1.0f);
    EXPECT_EQ(a.axes[3], 1.0f);
    const JoystickState& b = m->Joystick(1);
    EXPECT_EQ(b.axes[0], 0.0f);  // relative: never ranged
    EXPECT_EQ(b.axes[1], -1.0f);
    EXPECT_EQ(b.axes[2], 0.0f);  // no such object: centred
}

TEST_F(DirectInput, KeysHeldWhenTheKeyboardIsLostStayHeldUntilItReadsAgain) {
    auto s = std::make_shared<pi::ScriptedInput>();
    // The script holds key 44 in frames 0 and 1 and loses the keyboard in frames 1 to 3. The key
    // is let go in frame 2, but failed polls keep the last good state, so it reads 1 until frame
    // 4, when the keyboard reads again and gives 0.
    s->HoldKey(0, 1, 44);
    s->LoseKeyboard(1, 3);  // every re-acquire reports input lost
    s->AddPad();
    s->HoldPadButton(2, 2, 0, 5);
    DirectInputManager* m = Start(s);
    const bool wantRead[] = {true, false, false, false, true};
    const int wantZ[] = {1, 1, 1, 1, 0};
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(m->PollKeyboard(), wantRead[f]) << f;
        EXPECT_TRUE(m->PollJoysticks());
        EXPECT_EQ(qor::input::GetKeyStates()[44], wantZ[f]) << f;
        EXPECT_TRUE(qor::input::IsDown(qor::input::GetKeyStates(), 44) == (wantZ[f] == 1));
        // Pads go on being read meanwhile.
        EXPECT_EQ(m->Joystick(0).buttons[5], f == 2 ? 1 : 0) << f;
    }
}

TEST_F(DirectInput, WithoutManagerOrKeyboardEverythingReadsZero) {
    // Called before any manager exists: the getter still returns an array of 256 zeros that can be
    // read without a check.
    const int* keys = qor::input::GetKeyStates();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(keys[i], 0);
    const JoystickState zero = {};
    // Compares the whole record, so a field added later is covered too.
    EXPECT_EQ(std::memcmp(&qor::input::GetJoystickState(0, false), &zero, sizeof(zero)), 0);

    auto s = std::make_shared<pi::ScriptedInput>();
    s->SetHasKeyboard(false);
    s->AddPad();
    s->HoldPadButton(0, 0, 0, 7);
    // No keyboard: set-up fails, but the manager exists and reads its pads.
    DirectInputManager* m = Start(s, false);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->PollKeyboard());
    m->PollJoysticks();
    EXPECT_EQ(qor::input::GetJoystickState(0, false).buttons[7], 1);
    // Pad 0 holds button 7 here, yet the same slot asked for with true gives 0.
    EXPECT_EQ(qor::input::GetJoystickState(0, true).buttons[7], 0);
    // Slots outside 0..3 read as zero on both sides, so callers need no range check of their own.
    EXPECT_EQ(qor::input::GetJoystickState(4, false).buttons[7], 0);
    EXPECT_EQ(qor::input::GetJoystickState(-1, false).buttons[7], 0);
    // A slot with no pad is the all-zero record.
    EXPECT_EQ(std::memcmp(&qor::input::GetJoystickState(1, false), &zero, sizeof(zero)), 0);
    // A second manager is refused and the first stays.
    EXPECT_FALSE(DirectInputManager::Create(nullptr, pi::CreateScriptedInputBackend(s)));
    EXPECT_EQ(DirectInputManager::GetInstance(), m);
}

TEST_F(DirectInput, BackendFactoryChoosesTheBackendOfLaterCreates) {
    auto s = std::make_shared<pi::ScriptedInput>();
    s->HoldKey(0, 0, 28);
    // The lambda holds its own reference to the script. The factory is static and outlives a
    // manager, so it is set back to null right after the Create that uses it, or it would reach
    // later tests.
    DirectInputManager::SetBackendFactory([s] { return pi::CreateScriptedInputBackend(s); });
    EXPECT_TRUE(DirectInputManager::Create(nullptr));
    DirectInputManager::SetBackendFactory(nullptr);
    ASSERT_TRUE(DirectInputManager::GetInstance()->PollKeyboard());
    EXPECT_EQ(qor::input::GetKeyStates()[28], 1);
}
