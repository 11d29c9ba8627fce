#pragma once
#include <cstdint>

#include "game/bomb/beam.h"
#include "game/common/vector2.h"

namespace game {

class PlayerContext;

// The bomb's tunables, read from the stage's mode when the ship reads them.
struct BombParams {
    int32_t frames = 192;
    int32_t invincibleFrames = 256;
    int32_t damage = 38;
    float width = 80.0f;
    float initialLength = 64.0f;
    float speed = 30.0f;
};

// The bomb's state on the ship: idle, then a wind-up in the ship's pose 11,
// the beam rising in pose 12 and fading over the last nine frames. The
// collision manager reads the rectangle and the damage and writes the cut
// back; the ship plays the sounds and shows the sword this reports.
class BombTimeline {
public:
    static constexpr int32_t kWindUpPose = 11;
    static constexpr int32_t kBeamPose = 12;

    // What one frame asks of the ship.
    struct Frame {
        bool started = false;     // sound 15, and the invincibility frames
        bool beamOut = false;     // sound 16: the pose turned from 11 to 12
        int32_t pose = 0;         // 11 or 12 while bombing, else 0 (the ship's own)
        bool swordShown = false;  // the sword-beam model is drawn
    };

    // Every field back to idle.
    void Reset();
    // One frame: a press (or the auto-bomb request) with a bomb in stock
    // starts a bomb; a running one moves on a frame and ends after
    // params.frames. `windUp` is the length of the ship's pose 11; `ship`
    // its position after this frame's move and before the clamp.
    Frame Update(bool pressed, PlayerContext& player, const BombParams& params, int32_t windUp, Vector2 ship);

    // Set by the ship's hit under auto-bomb; taken by the next update.
    void RequestAutoBomb() { autoRequest_ = 1; }

    bool IsBombing() const { return bombing_ != 0; }
    bool HasAutoRequest() const { return autoRequest_ != 0; }
    int32_t GetFrame() const { return frame_; }
    float GetFadeA() const { return fadeA_; }
    float GetFadeB() const { return fadeB_; }
    float GetLength() const { return length_; }
    int32_t GetDamage() const { return damage_; }
    const BeamRect& GetRect() const { return rect_; }
    int32_t GetPose() const { return pose_; }
    // The collision manager's cut of one enemy's shapes (see CutBeam): the
    // beam's length follows the rectangle's new height. True when it was cut.
    template <typename Shapes>
    bool CutBy(const Shapes& shapes) {
        if (!CutBeam(&rect_, shapes)) return false;
        length_ = rect_.height;
        return true;
    }

private:
    uint8_t bombing_ = 0;
    uint8_t autoRequest_ = 0;
    int32_t frame_ = 0;
    float fadeA_ = 1.0f;
    float fadeB_ = 1.0f;
    float length_ = 0.0f;
    int32_t damage_ = 0;
    BeamRect rect_;
    int32_t pose_ = 0;
};

}  // namespace game
