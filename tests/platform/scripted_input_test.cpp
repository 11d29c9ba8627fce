/*
 * Checks input played from a script: spans of frames that hold keys, pad buttons, hats and axes.
 * The spans are first read straight from the script by frame number, against fixed values and
 * against a simple model filled with random spans. The last test reads them through a backend,
 * whose keyboard and pad show the frame that BeginFrame has moved to. Axis scaling is tested by
 * itself.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "platform/input/input_backend.h"
#include "platform/input/scripted_input.h"

namespace pi = platform::input;

// Results round to the nearest step. 16384 lies 49152 of 65535 steps along the travel, which is
// 127.506 on the output range and gives 128. Rounding is also what lets both -1 and 0 land on
// centre, though this travel has no exact middle.
TEST(AxisScale, MapsTheDeviceTravelOntoTheRangeWithCentreAtCentre) {
    struct Case {
        int32_t v, dmin, dmax, lo, hi, want;
    } cases[] = {
        {-32768, -32768, 32767, -255, 255, -255},  // device minimum is exactly the low end
        {32767, -32768, 32767, -255, 255, 255},
        {0, -32768, 32767, -255, 255, 0},
        {-1, -32768, 32767, -255, 255, 0},
        {16384, -32768, 32767, -255, 255, 128},
        {-40000, -32768, 32767, -255, 255, -255},  // outside the travel: clamped
        {INT32_MAX, INT32_MIN, INT32_MAX, -255, 255, 255},
        {0, -255, 255, 0, 65535, 32768},  // unranged axis rests far off zero
        {5, 10, 10, -255, 255, -255},     // no travel at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(pi::ScaleAxis(c.v, c.dmin, c.dmax, c.lo, c.hi), c.want) << c.v << " in " << c.dmin << ".." << c.dmax;
}

TEST(ScriptedInput, SpansCoverTheirFramesInclusiveAndLaterSpansWin) {
    pi::ScriptedInput s;
    s.HoldKey(2, 4, 44);
    s.HoldPadButton(3, 3, 0, 31);
    s.SetPadHat(0, 9, 0, 9000);
    s.SetPadHat(5, 5, 0, 0);
    s.SetPadAxis(1, 1, 0, pi::PadAxis::kRy, -300);
    s.HoldKey(0, 0, 0);            // no key has code 0
    s.HoldPadButton(0, 0, 0, 32);  // nor a button 32
    // The count is one more than the last frame any span covers, here frame 9 of the first hat
    // span.
    EXPECT_EQ(s.FrameCount(), 10);

    uint8_t keys[pi::kKeyCount];
    pi::PadState pad;
    for (int f : {1, 5}) {
        s.KeysAt(f, keys);
        EXPECT_EQ(keys[44], 0) << f;
    }
    s.KeysAt(2, keys);
    EXPECT_EQ(keys[44], 0x80);
    s.KeysAt(4, keys);
    EXPECT_EQ(keys[44], 0x80);
    EXPECT_EQ(keys[0], 0);

    s.PadAt(3, 0, &pad);
    EXPECT_EQ(pad.buttons[31], 0x80);
    EXPECT_EQ(pad.hat, 9000u);
    s.PadAt(5, 0, &pad);
    // Both hat spans cover frame 5, and the one set last wins, even with the value 0.
    EXPECT_EQ(pad.hat, 0u);
    EXPECT_EQ(pad.buttons[31], 0);
    s.PadAt(1, 0, &pad);
    // The script asked for -300, which is held to the low end of the axis range.
    EXPECT_EQ(pad.axes[static_cast<int>(pi::PadAxis::kRy)], -255);
    s.PadAt(10, 0, &pad);
    EXPECT_EQ(pad.hat, pi::kHatCentred);
}

// Reads keep a cursor over the spans: frame after frame, with frames
// skipped, read twice or read again from an earlier one, and with spans
// added between reads, every read gives what the spans say.
TEST(ScriptedInput, ReadsInAnyOrderGiveWhatTheSpansSay) {
    struct Held {
        int first, last, key, pad, button;
        uint32_t hat;
        bool losesKeyboard;
    };
    // The fixed seed makes a failure repeatable. The generator's sequence is set by the C++
    // standard, and plain remainders keep the draws the same across standard libraries.
    std::mt19937 random(7);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    pi::ScriptedInput s;
    std::vector<Held> held;
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int first = below(300), last = first + below(40);
            Held h{first, last, 1 + below(20), below(2), below(8), static_cast<uint32_t>(below(4) * 9000), i % 7 == 0};
            held.push_back(h);
            s.HoldKey(h.first, h.last, h.key);
            s.HoldPadButton(h.first, h.last, h.pad, h.button);
            s.SetPadHat(h.first, h.last, h.pad, h.hat);
            if (h.losesKeyboard) s.LoseKeyboard(h.first, h.first);
        }
    };
    // Works out the expected state by scanning every span in the order added, with no cursor that
    // could go stale. A failed ASSERT leaves only this lambda, so the loops below go on to their
    // next frame.
    auto check = [&](int frame) {
        uint8_t keys[pi::kKeyCount] = {}, want[pi::kKeyCount] = {};
        pi::PadState pads[2], wantPads[2] = {};
        for (auto& p : wantPads) p.hat = pi::kHatCentred;
        bool lost = false;
        for (const Held& h : held) {
            if (frame < h.first || frame > h.last) continue;
            want[h.key] = 0x80;
            wantPads[h.pad].buttons[h.button] = 0x80;
            wantPads[h.pad].hat = h.hat;  // the later span wins
            lost = lost || (h.losesKeyboard && frame == h.first);
        }
        s.KeysAt(frame, keys);
        ASSERT_EQ(std::memcmp(keys, want, sizeof keys), 0) << "frame " << frame;
        for (int p = 0; p < 2; ++p) {
            s.PadAt(frame, p, &pads[p]);
            ASSERT_EQ(std::memcmp(pads[p].buttons, wantPads[p].buttons, sizeof pads[p].buttons), 0) << frame;
            ASSERT_EQ(pads[p].hat, wantPads[p].hat) << "frame " << frame << " pad " << p;
        }
        ASSERT_EQ(s.KeyboardLostAt(frame), lost) << "frame " << frame;
    };
    // Spans end by frame 338 at the latest (299 + 39), so this pass also reads before the first
    // span and after the last.
    add(200);
    for (int frame = -1; frame < 360; ++frame) check(frame);
    for (int frame : {350, 10, 10, 11, 200, 3, 400, 0}) check(frame);
    // These spans arrive after reads have moved the cursor, and many start at frames already read.
    add(50);
    for (int frame = 0; frame < 360; frame += 3) check(frame);
}

TEST(ScriptedInput, EachFrameBeginsWithTheNextScriptFrame) {
    auto s = std::make_shared<pi::ScriptedInput>();
    s->HoldKey(1, 1, 57);
    s->HoldPadButton(1, 1, 0, 3);
    s->AddPad();
    auto backend = pi::CreateScriptedInputBackend(s);
    ASSERT_TRUE(backend->Initialize());
    auto keyboard = backend->CreateKeyboard();
    auto pad = backend->CreatePad(0);
    ASSERT_TRUE(keyboard && pad);
    EXPECT_EQ(backend->CreatePad(1), nullptr);

    uint8_t keys[pi::kKeyCount];
    pi::PadState state;
    const uint8_t want[] = {0, 0x80, 0};
    for (uint8_t w : want) {
        // The first call lands on script frame 0, not 1, so the key held on frame 1 shows on the
        // second pass. Both devices are read between two calls and must agree, so reading one must
        // not advance the script for the other.
        backend->BeginFrame();
        ASSERT_EQ(keyboard->GetState(keys), pi::DeviceResult::kOk);
        ASSERT_EQ(pad->GetState(&state), pi::DeviceResult::kOk);
        EXPECT_EQ(keys[57], w);
        EXPECT_EQ(state.buttons[3], w);
    }
}
