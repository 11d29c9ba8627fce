#pragma once
#include <cstdint>

namespace game {

// The EX sequence's state on the ship: the charge fills a frame at a time
// while the air circle is idle; once full the ship waits for a press; the
// sequence then arms the circle on its frame 0, holds the ship's pose 9
// until the sword frame, where the EX shot is launched with its flash, and
// pose 10 until the shot is gone. The ship plays what this reports, arms
// the circle, fires and shows the effects; this touches no service.
class ExSequence {
public:
    static constexpr int32_t kNeutralPose = 4;
    static constexpr int32_t kBeforeSwordPose = 9;
    static constexpr int32_t kAfterSwordPose = 10;
    // The sword frame when the ship's pose 9 is shorter. The circle is
    // armed on frame 0 and sent back to idle on frame 1 if no shot flies; a
    // shot launched before that would leave it armed, refusing every lock
    // for the whole flight.
    static constexpr int32_t kMinSwordFrame = 2;

    // What the ship knows at the start of the frame.
    struct Input {
        bool pressed = false;           // EX pressed this frame
        int32_t preparedFrames = 0;     // the charge the table asks for
        int32_t beforeSwordLength = 0;  // the ship's pose 9 (0 without a model)
        int32_t shipPose = 0;           // as the last frame left it
        bool shotFlying = false;        // the EX shot is in flight
        bool circleIdle = true;         // the air circle is idle, or there is none
    };

    // What one frame asks of the ship.
    struct Frame {
        bool running = false;       // the sequence holds the pose: no bank
        int32_t pose = 0;           // while running, else 0 (the ship's own)
        bool armCircle = false;     // the air circle to its armed state
        bool fire = false;          // the EX shot launched, with its flash
        bool showReady = false;     // the charged effect shown this frame
        bool showCharge = false;    // the charging effect shown this frame
        bool rewindCharge = false;  // the charging effect back to its start
        bool charged = false;       // sound 10: the charge is full
    };

    Frame Update(const Input& in);

    bool IsRunning() const { return running_ != 0; }
    int32_t GetChargeCounter() const { return charge_; }
    // -1 before frame 0 of a sequence.
    int32_t GetFrame() const { return frame_; }

private:
    uint8_t running_ = 0;
    int32_t frame_ = 0;
    int32_t charge_ = 0;
};

}  // namespace game
