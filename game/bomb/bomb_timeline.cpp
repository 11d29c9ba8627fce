/*
 * Runs the bomb one frame per Update: it starts from idle, counts up to the table's length, and
 * derives pose, fades and collision rectangle from the frame number. A cut made between updates
 * shortens length_, and the next growth continues from there.
 */
#include "game/bomb/bomb_timeline.h"

#include <algorithm>

#include "game/player_context.h"

namespace game {

void BombTimeline::Reset() {
    bombing_ = 0;
    autoRequest_ = 0;
    frame_ = 0;
    fadeA_ = 1.0f;
    fadeB_ = 1.0f;
    length_ = 0.0f;
    damage_ = 0;
    rect_ = {};
    pose_ = 0;
}

BombTimeline::Frame BombTimeline::Update(bool pressed, PlayerContext& player, const BombParams& params, int32_t windUp,
                                         Vector2 ship) {
    Frame out;
    if (!bombing_) {
        // Saved before Reset clears it, so a request made with no bomb in stock lapses here.
        const bool autoBomb = autoRequest_ != 0;
        Reset();
        if ((pressed || autoBomb) && player.bombs >= 1) {
            // An auto-bomb costs half the gems; a bomb pressed by hand none.
            if (autoBomb) player.gemCounter /= 2;
            player.UseBomb();
            out.started = true;
            bombing_ = 1;
            frame_ = 0;
            length_ = params.initialLength;
        }
    } else {
        ++frame_;
        // At or past, not equal: a table of 0 or less still ends the bomb.
        if (frame_ >= params.frames) Reset();
    }
    if (!bombing_) return out;

    const int32_t previous = pose_;
    pose_ = frame_ < windUp ? kWindUpPose : kBeamPose;
    out.beamOut = previous == kWindUpPose && pose_ == kBeamPose;
    out.pose = pose_;
    // With 192 frames, fadeA_ is still 1 at frame 182, 0.875 at 183 and 0 at 190; fadeB_ drops to
    // 0.5 only at 191.
    const int32_t left = std::max(params.frames - frame_, 1);
    if (left < 2) fadeB_ = static_cast<float>(left) * 0.5f;
    if (left - 2 < 8) fadeA_ = static_cast<float>(left - 2) * 0.125f;
    fadeA_ = std::max(fadeA_, 0.0f);
    fadeB_ = std::max(fadeB_, 0.0f);
    out.swordShown = pose_ == kBeamPose;
    // Once fadeA_ leaves 1, length, damage and rectangle keep their last values.
    if (pose_ == kBeamPose && fadeA_ == 1.0f) {
        length_ = length_ + params.speed;
        damage_ = params.damage;
        rect_ = {ship.x - params.width * 0.5f, ship.y, params.width, length_};
    }
    return out;
}

}  // namespace game
