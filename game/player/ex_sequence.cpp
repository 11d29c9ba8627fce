/*
 * Steps the EX shot's cycle frame by frame: charge while the circle is idle, wait for a press,
 * fire between two poses, then recharge once the shot is gone.
 */
#include "game/player/ex_sequence.h"

#include <algorithm>

namespace game {

ExSequence::Frame ExSequence::Update(const Input& in) {
    Frame out;
    if (running_ && !in.shotFlying && in.shipPose == kAfterSwordPose) {
        // The shot is gone: the charge starts again from nothing.
        running_ = 0;
        charge_ = 0;
        frame_ = 0;
        out.rewindCharge = true;
    } else if (running_) {
        // The minimum keeps a short or missing pose from firing too early.
        const int32_t swordFrame = std::max(in.beforeSwordLength, kMinSwordFrame);
        ++frame_;
        out.armCircle = frame_ == 0;
        out.fire = frame_ == swordFrame;
        out.pose = frame_ < swordFrame ? kBeforeSwordPose : kAfterSwordPose;
    } else if (charge_ >= in.preparedFrames) {
        if (in.pressed) {
            running_ = 1;
            // The next update counts this up to 0, the frame that arms the circle.
            frame_ = -1;
            out.pose = kNeutralPose;
        }
        out.showReady = true;
    } else if (in.circleIdle) {
        ++charge_;
        frame_ = -1;
        out.showCharge = true;
        out.charged = charge_ == in.preparedFrames;
    }
    out.running = running_ != 0;
    return out;
}

}  // namespace game
