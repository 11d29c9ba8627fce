// The EX sequence's frames: the charge and its wait for an idle circle, the
// press once charged, the circle armed, the sword frame and the shot's
// launch, and the end once the shot is gone with the ship in its pose 10.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/player/ex_sequence.h"

namespace {

using game::ExSequence;

// One frame's input; the ship's pose is the one the last frame left it in
// (the sequence's own while it runs, else level) unless `pose` says.
struct In {
    bool press = false;
    bool flying = false;
    bool circleBusy = false;
    int32_t pose = -1;
};

// "run FRAME pose POSE" while the sequence runs, else "charge N", and what
// the frame asks of the ship.
std::string Describe(const ExSequence::Frame& f, const ExSequence& ex) {
    std::string s = f.running ? "run " + std::to_string(ex.GetFrame()) + " pose " + std::to_string(f.pose)
                              : "charge " + std::to_string(ex.GetChargeCounter());
    if (!f.running && f.pose != 0) s += " POSE WITHOUT RUNNING";
    if (f.armCircle) s += " arm";
    if (f.fire) s += " fire";
    if (f.showReady) s += " ready";
    if (f.showCharge) s += " charging";
    if (f.rewindCharge) s += " rewind";
    if (f.charged) s += " charged";
    return s;
}

TEST(ExSequence, TheFramesOfTheChargeThePressTheSwordAndTheEnd) {
    const struct {
        const char* what;
        int32_t prepared, swordLength;
        std::vector<In> frames;
        std::vector<std::string> want;
    } cases[] = {
        // clang-format off
        {"charged in two, then a sword at the end of a pose 9 of three frames", 2, 3,
         {{}, {}, {}, {.press = true}, {}, {}, {}, {}, {.flying = true}, {.flying = true}, {}, {}},
         {
             "charge 1 charging", "charge 2 charging charged", "charge 2 ready",
             // The press holds the level pose; frame 0 arms the circle.
             "run -1 pose 4 ready", "run 0 pose 9 arm", "run 1 pose 9", "run 2 pose 9", "run 3 pose 10 fire",
             "run 4 pose 10", "run 5 pose 10",
             // The shot is gone: the charge starts again from nothing.
             "charge 0 rewind", "charge 1 charging",
         }},
        {"the charge waits while the circle is busy, and a press before it is full does nothing", 2, 3,
         {{.circleBusy = true}, {.press = true}, {.press = true, .circleBusy = true}, {}, {.circleBusy = true}},
         {"charge 0", "charge 1 charging", "charge 1", "charge 2 charging charged", "charge 2 ready"}},
        {"no pose 9: the sword on frame 2, after the circle's frame of grace", 0, 0,
         {{.press = true}, {}, {}, {}, {}},
         {"run -1 pose 4 ready", "run 0 pose 9 arm", "run 1 pose 9", "run 2 pose 10 fire", "charge 0 rewind"}},
        {"a pose 9 of one frame: still frame 2", 0, 1,
         {{.press = true}, {}, {}, {}},
         {"run -1 pose 4 ready", "run 0 pose 9 arm", "run 1 pose 9", "run 2 pose 10 fire"}},
        {"a table of no charge: ready at once, with no charged sound", -5, 2,
         {{}, {.press = true}, {}},
         {"charge 0 ready", "run -1 pose 4 ready", "run 0 pose 9 arm"}},
        // A bomb takes the ship's pose: the sequence waits for pose 10 again.
        {"a shot gone while the ship is in another pose does not end it", 0, 2,
         {{.press = true}, {}, {}, {}, {.pose = 12}, {.pose = 4}, {}},
         {"run -1 pose 4 ready", "run 0 pose 9 arm", "run 1 pose 9", "run 2 pose 10 fire", "run 3 pose 10",
          "run 4 pose 10", "charge 0 rewind"}},
        {"a shot still flying in pose 10 holds it", 0, 2,
         {{.press = true}, {}, {}, {}, {.flying = true}, {.flying = true}, {}},
         {"run -1 pose 4 ready", "run 0 pose 9 arm", "run 1 pose 9", "run 2 pose 10 fire", "run 3 pose 10",
          "run 4 pose 10", "charge 0 rewind"}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExSequence ex;
        int32_t pose = ExSequence::kNeutralPose;
        std::vector<std::string> seen;
        for (const In& frame : c.frames) {
            ExSequence::Input in;
            in.pressed = frame.press;
            in.preparedFrames = c.prepared;
            in.beforeSwordLength = c.swordLength;
            in.shipPose = frame.pose >= 0 ? frame.pose : pose;
            in.shotFlying = frame.flying;
            in.circleIdle = !frame.circleBusy;
            const ExSequence::Frame f = ex.Update(in);
            EXPECT_EQ(f.running, ex.IsRunning());
            pose = f.running ? f.pose : ExSequence::kNeutralPose;
            seen.push_back(Describe(f, ex));
        }
        EXPECT_EQ(seen, c.want);
    }
}

}  // namespace
