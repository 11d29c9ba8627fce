/*
 * Turns a stream of sights into key bytes with the delay and unsteadiness of a hand. Step stores
 * one sight per stage frame in a ring and, once that is full, lets Decide work from the oldest
 * one. Decide first has Reckon replay the bytes in pressed_ to find where the ship is by now, then
 * heads for NearestSafePlace if a contact is coming and for Wish if not. Random draws share one
 * seeded generator, so a draw added, dropped or moved changes the play that follows for the same
 * seed.
 */
#include "tools/run/human_player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tools::run {

namespace {

// The game byte's bits.
using Keys = game::StageInput;

constexpr float kDiagonal = 0.70710677f;
// Means no contact. Real contact frames start at 0, so callers test the sign and must not take 0
// for none.
constexpr float kNever = -1.0f;
// Sixteen directions around a point, written out so that every build looks
// at the same points.
constexpr float kAround[16][2] = {
    {1.0f, 0.0f},  {0.9238795f, 0.3826834f},   {0.70710677f, 0.70710677f},   {0.3826834f, 0.9238795f},
    {0.0f, 1.0f},  {-0.3826834f, 0.9238795f},  {-0.70710677f, 0.70710677f},  {-0.9238795f, 0.3826834f},
    {-1.0f, 0.0f}, {-0.9238795f, -0.3826834f}, {-0.70710677f, -0.70710677f}, {-0.3826834f, -0.9238795f},
    {0.0f, -1.0f}, {0.3826834f, -0.9238795f},  {0.70710677f, -0.70710677f},  {0.9238795f, -0.3826834f},
};
constexpr float kRings[] = {6.0f, 12.0f, 18.0f, 26.0f, 36.0f};
constexpr float kGridStep = 12.0f;
// How far the aim strays from the enemy, and the cruise height from its mark.
constexpr float kAimJitter = 12.0f;
constexpr float kHeightJitter = 16.0f;

// Takes the whole text or nothing: from_chars stops at the x of 12x, which the comparison of end
// catches, and a value too large for int64_t comes back as an error code.
bool ParseNumber(std::string_view text, int64_t lo, int64_t hi, int64_t* out) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Where the direction bits of `b` move the ship in one frame at `speed`.
void StepOf(uint8_t b, float speed, float* dx, float* dy) {
    const int h = ((b & Keys::kRight) ? 1 : 0) - ((b & Keys::kLeft) ? 1 : 0);
    const int v = ((b & Keys::kUp) ? 1 : 0) - ((b & Keys::kDown) ? 1 : 0);
    const float s = (h != 0 && v != 0) ? speed * kDiagonal : speed;
    *dx = static_cast<float>(h) * s;
    *dy = static_cast<float>(v) * s;
}

float Distance2(float ax, float ay, float bx, float by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

}  // namespace

// Settings gather in a local copy that reaches *out only after all of them have parsed, so a
// failure leaves *out as it was. A key given twice takes its last value.
bool ParseHumanPlayer(std::string_view text, HumanLimits* out, std::string* error) {
    constexpr std::string_view kName = "human";
    if (text.substr(0, kName.size()) != kName || (text.size() > kName.size() && text[kName.size()] != ':') ||
        text.size() == kName.size() + 1) {
        *error = "a player is 'human' or 'human:KEY=N,...', not '" + std::string(text) + "'";
        return false;
    }
    HumanLimits limits;
    if (text.size() == kName.size()) {
        *out = limits;
        return true;
    }
    struct Key {
        std::string_view name;
        int64_t lo, hi;
        int32_t* field;
    };
    // The seed goes up to 4294967295, which an int32_t field cannot hold, so its field is null and
    // the loop below stores it separately.
    const Key keys[] = {{"reaction", 0, 600, &limits.reaction},
                        {"horizon", 1, 600, &limits.horizon},
                        {"interval", 1, 60, &limits.interval},
                        {"seed", 0, 4294967295, nullptr}};
    std::string_view rest = text.substr(kName.size() + 1);
    // For reaction=5,seed=9 the first pass takes reaction=5 and leaves seed=9. A trailing comma
    // leaves an empty item, which is refused as an unknown setting.
    for (;;) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        const Key* known = nullptr;
        for (const Key& k : keys)
            if (k.name == key) known = &k;
        int64_t v = 0;
        if (!known) {
            *error = "unknown player setting '" + std::string(item) + "' (reaction, horizon, interval, seed)";
            return false;
        }
        if (!ParseNumber(value, known->lo, known->hi, &v)) {
            *error = std::string(key) + " needs a number from " + std::to_string(known->lo) + " to " +
                     std::to_string(known->hi) + ", not '" + std::string(value) + "'";
            return false;
        }
        if (known->field)
            *known->field = static_cast<int32_t>(v);
        else
            limits.seed = static_cast<uint32_t>(v);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    *out = limits;
    return true;
}

// The ring has reaction + 1 slots, so in a full one the oldest sight is exactly reaction frames
// behind the newest; with reaction 0 there is one slot and the player sees the present. Limits
// built without ParseHumanPlayer may hold an interval or horizon below 1, hence the floors.
HumanPlayer::HumanPlayer(const HumanLimits& limits)
    : limits_(limits), hand_(limits.seed), seen_(static_cast<size_t>(std::max(limits.reaction, 0)) + 1) {
    limits_.interval = std::max(limits_.interval, 1);
    limits_.horizon = std::max(limits_.horizon, 1);
    Forget();
}

void HumanPlayer::Forget() {
    oldest_ = 0;
    // The old sights stay in seen_, but a count of 0 hides them until they are overwritten.
    seenCount_ = 0;
    pressed_.clear();
    held_ = Keys::kShot;
    holdLeft_ = 0;
    exLeft_ = 0;
    // The first EX charge waits for a stage frame between 180 and 419.
    nextEx_ = 180 + static_cast<int32_t>(Draw(240));
    bombWait_ = 0;
    aimedAt_ = -1;
}

uint32_t HumanPlayer::Draw(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(hand_() % n); }

float HumanPlayer::DrawFloat(float lo, float hi) {
    // 24 bits, so that the value is exact in a float.
    const float unit = static_cast<float>(hand_() >> 8) / 16777216.0f;
    return lo + (hi - lo) * unit;
}

uint8_t HumanPlayer::Step(const Sight& now) {
    // The eye: the newest sight in, and the one `reaction` frames older out.
    const size_t capacity = seen_.size();
    // While the ring fills, oldest_ stays put; after that the newest sight takes the oldest slot
    // and oldest_ moves on. With reaction 12, twelve calls pass without a decision and the 13th
    // decides from the first sight.
    if (seenCount_ < capacity) {
        seen_[(oldest_ + seenCount_) % capacity] = now;
        ++seenCount_;
    } else {
        seen_[oldest_] = now;
        oldest_ = (oldest_ + 1) % capacity;
    }
    const Sight* seen = seenCount_ == capacity ? &seen_[oldest_] : nullptr;
    if (bombWait_ > 0) --bombWait_;

    uint8_t byte = Keys::kShot;
    if (!seen || !seen->flying) {
        // Nothing to fly yet, or the ship is down: the finger stays on the shot.
        held_ = Keys::kShot;
        holdLeft_ = 0;
        exLeft_ = 0;
    } else {
        if (holdLeft_ > 0) {
            --holdLeft_;
        } else {
            held_ = Decide(*seen);
            // An interval of 6 draws 0 to 3 extra frames, so one decision goes out for 6 to 9
            // calls, this one included.
            const int32_t spread = limits_.interval / 2 + 1;
            holdLeft_ = limits_.interval - 1 + static_cast<int32_t>(Draw(static_cast<uint32_t>(spread)));
        }
        byte = held_;
    }
    // The EX bit is added outside held_, so a charge can outlast several decisions, and a decision
    // that zeroes exLeft_ lets go of it in this same frame.
    if (exLeft_ > 0) {
        byte |= Keys::kEx;
        --exLeft_;
    }
    // Pushed after the decision, so that Decide finds just the bytes answered since the seen
    // frame: with reaction 12, the 12 that lead from that sight to the present one.
    pressed_.push_back(byte);
    while (pressed_.size() > static_cast<size_t>(limits_.reaction)) pressed_.pop_front();
    return byte;
}

// Solves a*t*t + b*t + c = 0 for the time when the centres are reach apart. A shape of radius 3
// that is 40 above a ship of radius 2 and falls 4 per frame has reach 8, a = 16, b = -320 and c =
// 1536. The root of disc is 64, so t = (320 - 64) / 32 = 8, when the shape is 8 away.
float HumanPlayer::ContactFrame(const SeenShape& s, float x, float y, float shipRadius, int32_t horizon) {
    const float reach = s.radius + shipRadius + kMargin;
    const float h = static_cast<float>(horizon);
    // The box the shape sweeps first: most shapes are far from the point.
    const float endX = s.x + s.vx * h;
    const float endY = s.y + s.vy * h;
    if (x < std::min(s.x, endX) - reach || x > std::max(s.x, endX) + reach || y < std::min(s.y, endY) - reach ||
        y > std::max(s.y, endY) + reach)
        return kNever;
    const float dx = s.x - x;
    const float dy = s.y - y;
    const float c = dx * dx + dy * dy - reach * reach;
    // An overlap at the start is a contact at 0 whichever way the shape moves. Beyond this line c
    // is positive, so the smaller root is the moment of entry.
    if (c <= 0.0f) return 0.0f;
    const float a = s.vx * s.vx + s.vy * s.vy;
    const float b = 2.0f * (dx * s.vx + dy * s.vy);
    if (a <= 0.0f || b >= 0.0f) return kNever;  // standing, or moving away
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return kNever;
    const float t = (-b - std::sqrt(disc)) / (2.0f * a);
    return t <= h ? t : kNever;
}

float HumanPlayer::EarliestContact(const Sight& seen, Point p) const {
    float first = kNever;
    for (const std::vector<SeenShape>* shapes : {&seen.bullets, &seen.bodies})
        for (const SeenShape& s : *shapes) {
            const float t = ContactFrame(s, p.x, p.y, seen.flight.radius, limits_.horizon);
            if (t >= 0.0f && (first < 0.0f || t < first)) first = t;
        }
    return first;
}

HumanPlayer::Point HumanPlayer::Reckon(const Sight& seen, int32_t* slowCounter) const {
    // The hand knows what it pressed since the frame the eye shows.
    const ShipFlight& f = seen.flight;
    Point p{seen.shipX, seen.shipY};
    int32_t counter = seen.slowCounter;
    for (uint8_t b : pressed_) {
        counter = (b & (Keys::kRapid | Keys::kEx)) ? counter + 1 : 0;
        const bool slow = counter >= f.slowFrames || seen.bombing;
        float dx = 0.0f, dy = 0.0f;
        StepOf(b, slow ? f.slowSpeed : f.speed, &dx, &dy);
        // Clamped at every step because the edge swallows movement: at maxX 224 with speed 5,
        // right then left ends at 219, while clamping only the sum would give 224.
        p.x = std::clamp(p.x + dx, f.minX, f.maxX);
        p.y = std::clamp(p.y + dy, f.minY, f.maxY);
    }
    *slowCounter = counter;
    return p;
}

bool HumanPlayer::NearestSafePlace(const Sight& seen, Point from, Point* out) const {
    const ShipFlight& f = seen.flight;
    float best = std::numeric_limits<float>::max();
    bool found = false;
    auto consider = [&](float x, float y) {
        x = std::clamp(x, f.minX, f.maxX);
        y = std::clamp(y, f.minY, f.maxY);
        const float d = Distance2(x, y, from.x, from.y);
        // The cheap distance test runs first and spares the walk over all shapes for points no
        // nearer than the best so far.
        if (d >= best || EarliestContact(seen, {x, y}) >= 0.0f) return;
        best = d;
        *out = {x, y};
        found = true;
    };
    // The rings go first so that a near find lets farther grid points drop out on distance alone.
    // They may reach above the lower field, which the grid does not.
    for (float r : kRings)
        for (const auto& u : kAround) consider(from.x + r * u[0], from.y + r * u[1]);
    const float top = f.minY + kLowerFieldHeight;
    for (float y = f.minY; y <= top; y += kGridStep)
        for (float x = f.minX; x <= f.maxX; x += kGridStep) consider(x, y);
    return found;
}

HumanPlayer::Point HumanPlayer::Wish(const Sight& seen, Point ship) {
    // The eye stays on one enemy while it is there and above the ship.
    const SeenTarget* aim = nullptr;
    for (const SeenTarget& t : seen.targets)
        if (t.id == aimedAt_ && t.y > ship.y) aim = &t;
    if (!aim) {
        float best = std::numeric_limits<float>::max();
        for (const SeenTarget& t : seen.targets) {
            if (t.y <= ship.y) continue;
            const float d = Distance2(t.x, t.y, ship.x, ship.y);
            if (d < best) {
                best = d;
                aim = &t;
            }
        }
    }
    // Decide reads this right after the call: -1, when no target is above the ship, keeps it from
    // starting a charge.
    aimedAt_ = aim ? aim->id : -1;
    const float x = (aim ? aim->x : ship.x) + DrawFloat(-kAimJitter, kAimJitter);
    const float y = kCruiseHeight + DrawFloat(-kHeightJitter, kHeightJitter);
    return {std::clamp(x, seen.flight.minX, seen.flight.maxX), std::clamp(y, seen.flight.minY, seen.flight.maxY)};
}

uint8_t HumanPlayer::Decide(const Sight& seen) {
    const ShipFlight& f = seen.flight;
    int32_t slowCounter = 0;
    const Point ship = Reckon(seen, &slowCounter);
    const float contact = EarliestContact(seen, ship);
    uint8_t bomb = 0;
    Point goal = ship;
    if (contact >= 0.0f) {
        // Something will touch the ship: let go of the charge and run to the
        // nearest place nothing touches; none within reach is a panic bomb.
        exLeft_ = 0;
        slowCounter = 0;
        const float speed = seen.bombing ? f.slowSpeed : f.speed;
        Point place{};
        const bool found = NearestSafePlace(seen, ship, &place);
        const float reach = speed * contact;
        const bool unavoidable = !found || Distance2(place.x, place.y, ship.x, ship.y) > reach * reach;
        if (unavoidable && seen.bombs > 0 && !seen.bombing && bombWait_ == 0) {
            bomb = Keys::kBomb;
            // The sight shows a bomb only reaction frames late; without this wait, decisions made
            // before then could press the key again for the same danger.
            bombWait_ = limits_.reaction + 30;
        }
        if (found) goal = place;
    } else {
        goal = Wish(seen, ship);
        if (exLeft_ == 0 && aimedAt_ >= 0 && seen.frame >= nextEx_) {
            exLeft_ = 40 + static_cast<int32_t>(Draw(50));
            nextEx_ = seen.frame + 240 + static_cast<int32_t>(Draw(360));
        }
    }

    // The move of the hold: the safe one that comes nearest the goal, else
    // the one that puts the contact off longest.
    const bool slow = seen.bombing || (exLeft_ > 0 && slowCounter + limits_.interval >= f.slowFrames);
    // A charge counts as slow if its counter can reach slowFrames within the interval: with
    // interval 6 and slowFrames 10, from a counter of 4 on.
    const float speed = slow ? f.slowSpeed : f.speed;
    static constexpr uint8_t kMoves[9] = {0,
                                          Keys::kUp,
                                          Keys::kDown,
                                          Keys::kLeft,
                                          Keys::kRight,
                                          Keys::kUp | Keys::kLeft,
                                          Keys::kUp | Keys::kRight,
                                          Keys::kDown | Keys::kLeft,
                                          Keys::kDown | Keys::kRight};
    const float frames = static_cast<float>(limits_.interval);
    uint8_t best = 0;
    bool bestSafe = false;
    // Below any contact frame, so the first move, standing still, is taken whatever it meets.
    // Later moves must be strictly better, and a tie keeps the earlier one.
    float bestContact = -2.0f;
    float bestDistance = std::numeric_limits<float>::max();
    for (uint8_t m : kMoves) {
        float dx = 0.0f, dy = 0.0f;
        StepOf(m, speed, &dx, &dy);
        const Point end{std::clamp(ship.x + dx * frames, f.minX, f.maxX),
                        std::clamp(ship.y + dy * frames, f.minY, f.maxY)};
        // The half-way point is judged too: at speed 5 over 6 frames the end is 30 away, and a
        // shape may lie in between.
        const Point mid{std::clamp(ship.x + dx * frames * 0.5f, f.minX, f.maxX),
                        std::clamp(ship.y + dy * frames * 0.5f, f.minY, f.maxY)};
        const float c1 = EarliestContact(seen, end);
        const float c2 = EarliestContact(seen, mid);
        const bool safe = c1 < 0.0f && c2 < 0.0f;
        const float soonest = safe ? 1e9f : (c1 < 0.0f ? c2 : c2 < 0.0f ? c1 : std::min(c1, c2));
        const float distance = Distance2(end.x, end.y, goal.x, goal.y);
        bool better;
        // A safe move beats an unsafe one at any distance. Distance to the goal decides only
        // between two safe moves or two with equal contact frames.
        if (safe != bestSafe)
            better = safe;
        else if (!safe && soonest != bestContact)
            better = soonest > bestContact;
        else
            better = distance < bestDistance;
        if (better) {
            best = m;
            bestSafe = safe;
            bestContact = soonest;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(Keys::kShot | best | bomb);
}

}  // namespace tools::run
