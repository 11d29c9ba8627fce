#pragma once
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/stage_input.h"

namespace tools::run {

// A circle the player can see, with the step it makes per frame: a bullet,
// or the body of an enemy that hurts on contact.
struct SeenShape {
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float radius = 0.0f;
};

// An enemy the player may shoot at; `id` lets the eye stay on one.
struct SeenTarget {
    int32_t id = -1;
    float x = 0.0f;
    float y = 0.0f;
};

// How the ship flies, as its pilot knows it.
struct ShipFlight {
    float radius = 2.0f;
    float minX = -224.0f;
    float maxX = 224.0f;
    float minY = 72.0f;
    float maxY = 568.0f;
    float speed = 5.0f;
    float slowSpeed = 2.0f;
    int32_t slowFrames = 10;
};

// What the player sees of one stage frame: the state its update left.
struct Sight {
    int32_t frame = -1;
    // The ship is in play: not dying, not out, and the stage not ended.
    bool flying = false;
    float shipX = 0.0f;
    float shipY = 0.0f;
    ShipFlight flight;
    int32_t slowCounter = 0;
    bool bombing = false;
    int32_t bombs = 0;
    std::vector<SeenShape> bullets;
    std::vector<SeenShape> bodies;
    std::vector<SeenTarget> targets;
};

// A person's limits: how late they see, how far ahead they judge, how often
// the hand changes what it holds; the seed makes the rest of the hand.
struct HumanLimits {
    int32_t reaction = 12;  // frames between a frame and the decision that sees it
    int32_t horizon = 20;   // frames each seen shape is carried forward
    int32_t interval = 6;   // frames a decision is held, at least
    uint32_t seed = 1;
};

// "human" or "human:reaction=12,horizon=20,interval=4,seed=N" (any of the
// keys, in any order); false with the reason for anything else.
bool ParseHumanPlayer(std::string_view text, HumanLimits* out, std::string* error);

// A player with human limits: it answers game bytes (game::StageInput's
// bits). Each stage frame it is shown the present and
// decides from the frame `reaction` frames before it, never from anything
// later: it carries each seen bullet and body forward along its velocity
// for `horizon` frames and flies to the nearest place of the lower field
// that none of them touches, otherwise under the enemy it aims at (with a
// seeded jitter); it fires all the time, charges and lets go of the EX shot
// now and then, and bombs when a contact is unavoidable and it has a bomb.
class HumanPlayer {
public:
    // Where the ship keeps to when nothing threatens it, and how high the
    // part of the field reaches where it looks for a safe place.
    static constexpr float kCruiseHeight = 110.0f;
    static constexpr float kLowerFieldHeight = 200.0f;
    // Room kept between a shape and the ship's circle.
    static constexpr float kMargin = 3.0f;

    explicit HumanPlayer(const HumanLimits& limits);

    // One stage frame: `now` is the state the last frame left; the answer
    // is the game byte to hold for the next one.
    uint8_t Step(const Sight& now);
    // A new stage: what was seen and pressed is forgotten, the hand's
    // generator goes on.
    void Forget();

    const HumanLimits& GetLimits() const { return limits_; }

    // The first frame, counted from the seen one, at which `shape` carried
    // forward touches a ship at (x, y) with `shipRadius` (plus the margin),
    // within `horizon` frames; -1 when it never does.
    static float ContactFrame(const SeenShape& shape, float x, float y, float shipRadius, int32_t horizon);

private:
    struct Point {
        float x, y;
    };

    uint8_t Decide(const Sight& seen);
    // Where the ship is now, from where it was seen and what was pressed since.
    Point Reckon(const Sight& seen, int32_t* slowCounter) const;
    // The earliest contact at p among the seen shapes; -1 for none.
    float EarliestContact(const Sight& seen, Point p) const;
    // The nearest point of the lower field (or close around `from`) that no
    // shape touches; false when there is none.
    bool NearestSafePlace(const Sight& seen, Point from, Point* out) const;
    Point Wish(const Sight& seen, Point ship);
    // Uniform in [0, n), from the hand's own generator.
    uint32_t Draw(uint32_t n);
    float DrawFloat(float lo, float hi);

    HumanLimits limits_;
    std::mt19937 hand_;
    // The last reaction + 1 sights, oldest first from `oldest_`.
    std::vector<Sight> seen_;
    size_t oldest_ = 0;
    size_t seenCount_ = 0;
    // The bytes pressed since the oldest sight, oldest first.
    std::deque<uint8_t> pressed_;
    uint8_t held_ = game::StageInput::kShot;
    int32_t holdLeft_ = 0;
    int32_t exLeft_ = 0;
    int32_t nextEx_ = 0;
    int32_t bombWait_ = 0;
    int32_t aimedAt_ = -1;
};

}  // namespace tools::run
