/*
 * Follows input from raw key and pad states to the word of logical buttons, then to each player's
 * history and the managers that feed it. The first tests call BuildInputWord directly, the next
 * push words into a PlayerInput with Update. The FrameInput tests run the whole chain on a
 * scripted backend: devices are polled once per frame, then StepInput pushes that polled state
 * once per step. Polling has to come first, because a step works from the last poll.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/direct_input_manager.h"
#include "engine/input/input_manager.h"
#include "engine/input/key_config.h"
#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"

namespace pi = platform::input;
using qor::input::DirectInputManager;
using qor::input::InputManager;
using qor::input::JoystickState;
using qor::input::KeyConfig;
using qor::input::PlayerInput;

namespace {

// Sets one bit per listed index, so Bits({2, 4}) is 4 + 16 = 20. Indexes must lie in 0 to 31, as a
// larger shift is undefined.
uint32_t Bits(std::initializer_list<int> bits) {
    uint32_t w = 0;
    for (int b : bits) w |= 1u << b;
    return w;
}

// One row of the table. setUp changes a default configuration and all-zero key and pad states; it
// is a plain function pointer, so the lambdas cannot capture anything.
struct WordCase {
    const char* what;
    void (*setUp)(KeyConfig& c, int* keys, JoystickState& pad);
    uint32_t want;
};

const WordCase kWordCases[] = {
    {"nothing", [](KeyConfig&, int*, JoystickState&) {}, 0},
    {"hat up", [](KeyConfig&, int*, JoystickState& p) { p.up = 1; }, Bits({0})},
    {"hat left", [](KeyConfig&, int*, JoystickState& p) { p.left = 1; }, Bits({2})},
    {"hat flag other than 1", [](KeyConfig&, int*, JoystickState& p) { p.down = 2; }, 0},
    {"stick X at -1.0", [](KeyConfig&, int*, JoystickState& p) { p.axes[0] = -1.0f; }, Bits({2, 4})},
    {"stick X at -0.9", [](KeyConfig&, int*, JoystickState& p) { p.axes[0] = -0.9f; }, 0},
    {"stick X at 1.0", [](KeyConfig&, int*, JoystickState& p) { p.axes[0] = 1.0f; }, Bits({3, 5})},
    {"stick Y at -1.0", [](KeyConfig&, int*, JoystickState& p) { p.axes[1] = -1.0f; }, Bits({0, 6})},
    {"stick Y at 1.0", [](KeyConfig&, int*, JoystickState& p) { p.axes[1] = 1.0f; }, Bits({1, 7})},
    {"stick Y at 0.999", [](KeyConfig&, int*, JoystickState& p) { p.axes[1] = 0.999f; }, 0},
    {"rotation X low", [](KeyConfig&, int*, JoystickState& p) { p.axes[2] = -1.0f; }, Bits({8})},
    {"rotation X high", [](KeyConfig&, int*, JoystickState& p) { p.axes[2] = 1.0f; }, Bits({9})},
    {"rotation Y low", [](KeyConfig&, int*, JoystickState& p) { p.axes[3] = -1.0f; }, Bits({10})},
    {"rotation Y high", [](KeyConfig&, int*, JoystickState& p) { p.axes[3] = 1.0f; }, Bits({11})},
    {"NumPad8", [](KeyConfig&, int* k, JoystickState&) { k[72] = 1; }, Bits({6})},
    {"NumPad2", [](KeyConfig&, int* k, JoystickState&) { k[80] = 1; }, Bits({7})},
    {"Up arrow", [](KeyConfig&, int* k, JoystickState&) { k[200] = 1; }, Bits({0})},
    {"Z", [](KeyConfig&, int* k, JoystickState&) { k[44] = 1; }, Bits({12})},
    {"Escape", [](KeyConfig&, int* k, JoystickState&) { k[1] = 1; }, Bits({19})},
    {"key state other than 1", [](KeyConfig&, int* k, JoystickState&) { k[44] = 2; }, 0},
    {"pad button 3", [](KeyConfig&, int*, JoystickState& p) { p.buttons[3] = 1; }, Bits({18})},
    {"pad button 0", [](KeyConfig&, int*, JoystickState& p) { p.buttons[0] = 1; }, Bits({12})},
    {"unassigned pad button 5", [](KeyConfig&, int*, JoystickState& p) { p.buttons[5] = 1; }, 0},
    {"button 3 as SHOT and START",
     [](KeyConfig& c, int*, JoystickState& p) {
         // Button 3 already gives bit 18 by default, so one press now sets two bits. Bit 12 no
         // longer answers to button 0.
         c.padButtons[12] = 3;
         p.buttons[3] = 1;
     },
     Bits({12, 18})},
    {"key and button on one bit",
     [](KeyConfig&, int* k, JoystickState& p) {
         // Key 44 and button 0 both lead to bit 12. They must be combined with OR; adding them
         // would carry into bit 13.
         k[44] = 1;
         p.buttons[0] = 1;
     },
     Bits({12})},
    {"key code 0 is no key",
     [](KeyConfig& c, int* k, JoystickState&) {
         // Zero marks a logical button without a key, so the pressed entry 0 must not be looked up
         // for it.
         c.keys[16] = 0;
         k[0] = 1;
     },
     0},
    {"stored pad buttons 32 and 254 name none",
     [](KeyConfig& c, int*, JoystickState& p) {
         c.padButtons[16] = 32;
         c.padButtons[17] = 254;
         // With the buttons all down, the default assignments give bits 12, 13, 14 and 18. Bits 16
         // or 17 would show up if 32 or 254 were taken for a real button.
         for (int& b : p.buttons) b = 1;
     },
     Bits({12, 13, 14, 18})},
};

}  // namespace

TEST(InputWord, BuildsLogicalButtonsFromKeysPadAndConfiguration) {
    for (const WordCase& c : kWordCases) {
        // Configuration, keys and pad are rebuilt for each row, so no row sees the changes of an
        // earlier one.
        KeyConfig config = qor::input::DefaultKeyConfig(0);
        int keys[256] = {};
        JoystickState pad = {};
        c.setUp(config, keys, pad);
        EXPECT_EQ(qor::input::BuildInputWord(config, keys, pad), c.want) << c.what;
    }
}

TEST(InputWord, DefaultBlocksOfPlayersOneToThreeAssignNothing) {
    int keys[256];
    for (int& k : keys) k = 1;
    // Hat and axes stay neutral, so the expected zero speaks for keys and pad buttons alone.
    JoystickState pad = {};
    for (int& b : pad.buttons) b = 1;
    for (int player = 1; player < 4; ++player)
        EXPECT_EQ(qor::input::BuildInputWord(qor::input::DefaultKeyConfig(player), keys, pad), 0u) << player;
}

TEST(PlayerInputTest, HoldTriggersOnceThenRepeatsFromTheFifteenthStep) {
    const KeyConfig config = qor::input::DefaultKeyConfig(0);
    PlayerInput in;
    int keys[256] = {};
    const JoystickState pad = {};
    // A fresh history reads as all buttons up, even before the first Update.
    EXPECT_FALSE(in.IsTriggered(12));
    EXPECT_FALSE(in.IsHeld(12));
    in.Update(&config, keys, pad);  // one step up
    keys[44] = 1;
    for (int step = 1; step <= 20; ++step) {
        in.Update(&config, keys, pad);
        EXPECT_TRUE(in.IsHeld(12)) << step;
        EXPECT_EQ(in.IsTriggered(12), step == 1) << step;
        // With n = 15 the button must be down in the last 15 words: step 14 is still false, step
        // 15 is true, and so is each later step while the hold lasts.
        EXPECT_EQ(in.IsTriggeredOrHeld(12, 15), step == 1 || step >= 15) << step;
        EXPECT_TRUE(in.IsTriggeredOrHeld(13, 0)) << step;  // n = 0: always
        EXPECT_FALSE(in.IsTriggeredOrHeld(13, 15)) << step;
    }
    // One step up breaks the run, so the next press triggers again and the count starts over.
    keys[44] = 0;
    in.Update(&config, keys, pad);
    EXPECT_FALSE(in.IsHeld(12));
    EXPECT_FALSE(in.IsTriggeredOrHeld(12, 15));
    keys[44] = 1;
    in.Update(&config, keys, pad);
    EXPECT_TRUE(in.IsTriggered(12));
}

TEST(PlayerInputTest, RingKeepsTheLast64WordsAcrossTheWrap) {
    KeyConfig config = qor::input::DefaultKeyConfig(0);
    // Logical button i on key i + 100, so each step can push any word.
    for (int i = 0; i < KeyConfig::kButtons; ++i) config.keys[i] = static_cast<uint8_t>(100 + i);
    const JoystickState pad = {};
    PlayerInput in;
    // The product is unsigned and wraps without harm. The multiplier is odd, so the low 24 bits
    // differ for all 200 steps, and a word read from the wrong slot cannot match by chance.
    auto word = [](int step) { return static_cast<uint32_t>((step * 2654435761u) & 0xFFFFFFu); };
    // 200 steps fill the 64 slots three times and eight more, so the words checked below run from
    // step 199 back to step 136.
    for (int step = 0; step < 200; ++step) {
        int keys[256] = {};
        for (int i = 0; i < 24; ++i) keys[100 + i] = (word(step) >> i) & 1;
        in.Update(&config, keys, pad);
        ASSERT_EQ(in.CurrentWord(), word(step));
    }
    for (int back = 0; back < 64; ++back) EXPECT_EQ(in.Word(back), word(199 - back)) << back;
    EXPECT_EQ(in.Word(64), word(199));  // 64 back is this step again

    // A hold that straddles the wrap still counts every step.
    PlayerInput held;
    int keys[256] = {};
    // The 60 idle steps put the 15 held ones at steps 60 to 74, across the wrap at 64. With n = 16
    // the check reaches an idle step and fails.
    for (int step = 0; step < 60; ++step) held.Update(&config, keys, pad);
    keys[100 + 3] = 1;
    for (int step = 0; step < 15; ++step) held.Update(&config, keys, pad);
    EXPECT_TRUE(held.IsTriggeredOrHeld(3, 15));
    EXPECT_FALSE(held.IsTriggeredOrHeld(3, 16));
    EXPECT_TRUE(held.IsTriggeredOrHeld(3, 0));
}

namespace {

// Creates the InputManager and four default configurations; tests that need devices create the
// DirectInputManager themselves. TearDown destroys both even if one was never created or is
// already gone, so Destroy must accept that.
class FrameInput : public ::testing::Test {
protected:
    void SetUp() override {
        InputManager::Create();
        for (int p = 0; p < 4; ++p) configs_[p] = qor::input::DefaultKeyConfig(p);
    }
    void TearDown() override {
        InputManager::Destroy();
        DirectInputManager::Destroy();
    }
    // What the frame move and AppGame::Update do for a frame of n steps.
    void Frame(int steps) {
        // Without a device manager there is no polling, but the steps still run and push words.
        if (DirectInputManager* m = DirectInputManager::GetInstance()) {
            m->PollKeyboard();
            m->PollJoysticks();
        }
        for (int s = 0; s < steps; ++s) InputManager::GetInstance()->StepInput(configs_);
    }
    KeyConfig configs_[4];
};

}  // namespace

TEST_F(FrameInput, SeveralStepsInOneFrameTriggerOnlyInTheFirst) {
    auto s = std::make_shared<pi::ScriptedInput>();
    // Down for the second poll alone. The first Frame(1) reads it as up, Frame(0) polls it as
    // down, and the last Frame(1) polls it as up again.
    s->HoldKey(1, 1, pi::key::kZ);
    s->HoldKey(1, 1, pi::key::kNumPadPlus);
    ASSERT_TRUE(DirectInputManager::Create(nullptr, pi::CreateScriptedInputBackend(s)));
    Frame(1);
    PlayerInput* p0 = qor::input::GetPlayerInput();
    ASSERT_NE(p0, nullptr);
    EXPECT_FALSE(p0->IsHeld(12));

    Frame(0);  // poll only: nothing is pushed yet
    EXPECT_FALSE(p0->IsHeld(12));
    // Fetched once and read again after later steps, so the table must be updated in place.
    const int* table = InputManager::GetKeyStates();
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(qor::input::IsKeyHeld(table, pi::key::kNumPadPlus));

    InputManager::GetInstance()->StepInput(configs_);
    EXPECT_TRUE(p0->IsTriggered(12));
    EXPECT_TRUE(qor::input::IsKeyTriggered(pi::key::kNumPadPlus, table));
    // The same polled state is pushed a second time. The previous word now has the button down as
    // well, so it is held but no longer triggered.
    InputManager::GetInstance()->StepInput(configs_);
    EXPECT_FALSE(p0->IsTriggered(12));
    EXPECT_TRUE(p0->IsHeld(12));
    EXPECT_TRUE(qor::input::IsKeyHeld(table, pi::key::kNumPadPlus));
    EXPECT_FALSE(qor::input::IsKeyTriggered(pi::key::kNumPadPlus, table));
    EXPECT_EQ(p0->Word(1), p0->Word(0));

    Frame(1);
    EXPECT_FALSE(p0->IsHeld(12));
    EXPECT_FALSE(qor::input::IsKeyHeld(table, pi::key::kNumPadPlus));
    // The second half of the table, from 256 on, holds the previous step's keys. A trigger is down
    // in the first half and up in this one.
    EXPECT_TRUE(table[256 + pi::key::kNumPadPlus] != 0);
}

TEST_F(FrameInput, EachPlayerReadsThePadOfItsOwnSlot) {
    auto s = std::make_shared<pi::ScriptedInput>();
    s->AddPad();
    s->AddPad();
    // Button 0 is held on pad 1 and the X axis is pushed on pad 0. Player 0's default
    // configuration maps button 0 to bit 12, so that bit would appear in its word if it read the
    // wrong pad.
    s->HoldPadButton(0, 9, 1, 0);
    s->SetPadAxis(0, 9, 0, pi::PadAxis::kX, 255);
    ASSERT_TRUE(DirectInputManager::Create(nullptr, pi::CreateScriptedInputBackend(s)));
    // Player 1 has no default assignments, so its pad button would give no bit without this.
    configs_[1].padButtons[12] = 0;
    Frame(1);
    InputManager* m = InputManager::GetInstance();
    EXPECT_EQ(m->Player(0).CurrentWord(), Bits({3, 5}));
    // The raw axis value 255 becomes exactly 1.0, which the full deflection test needs.
    EXPECT_EQ(m->Player(0).Axes()[0], 1.0f);
    EXPECT_EQ(m->Player(1).CurrentWord(), Bits({12}));
    EXPECT_EQ(m->Player(2).CurrentWord(), 0u);
}

TEST_F(FrameInput, WithoutDeviceManagerWordsAndKeyTableStayZero) {
    Frame(3);
    EXPECT_EQ(qor::input::GetPlayerInput()->CurrentWord(), 0u);
    const int* table = InputManager::GetKeyStates();
    for (int i = 0; i < InputManager::kKeyTableSize; ++i) ASSERT_EQ(table[i], 0);
    InputManager::Destroy();
    // After Destroy both accessors return null, so callers must be ready for it.
    EXPECT_EQ(qor::input::GetPlayerInput(), nullptr);
    EXPECT_EQ(InputManager::GetKeyStates(), nullptr);
}
