// The player with human limits: what it may see, how it dodges and bombs,
// and a run of it that records and verifies as any other game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/integration/tool_root.h"
#include "tools/run/human_player.h"
#include "tools/run/run_driver.h"

namespace fs = std::filesystem;
using Keys = game::StageInput;
using tools::run::HumanLimits;
using tools::run::HumanPlayer;
using tools::run::SeenShape;
using tools::run::SeenTarget;
using tools::run::Sight;

namespace {

constexpr uint8_t kMoveBits = Keys::kUp | Keys::kDown | Keys::kLeft | Keys::kRight;

// A small world of its own: a ship the bytes fly as the stage does (speed 5,
// the area of the default mode), and bullets that keep their velocity.
struct World {
    int32_t frame = 0;
    float shipX = 0.0f;
    float shipY = 110.0f;
    int32_t bombs = 0;
    std::vector<SeenShape> bullets;
    std::vector<SeenTarget> targets;

    Sight Look() const {
        Sight s;
        s.frame = frame;
        s.flying = true;
        s.shipX = shipX;
        s.shipY = shipY;
        s.bombs = bombs;
        s.bullets = bullets;
        s.targets = targets;
        return s;
    }
    void Advance(uint8_t b) {
        const int h = ((b & Keys::kRight) ? 1 : 0) - ((b & Keys::kLeft) ? 1 : 0);
        const int v = ((b & Keys::kUp) ? 1 : 0) - ((b & Keys::kDown) ? 1 : 0);
        const float speed = (h != 0 && v != 0) ? 5.0f * 0.70710677f : 5.0f;
        shipX = std::clamp(shipX + static_cast<float>(h) * speed, -224.0f, 224.0f);
        shipY = std::clamp(shipY + static_cast<float>(v) * speed, 72.0f, 568.0f);
        for (SeenShape& s : bullets) {
            s.x += s.vx;
            s.y += s.vy;
        }
        ++frame;
    }
    // The closest any bullet came to touching the ship's circle (radius 2).
    float Clearance() const {
        float least = 1e9f;
        for (const SeenShape& s : bullets)
            least = std::min(least, std::hypot(s.x - shipX, s.y - shipY) - s.radius - 2.0f);
        return least;
    }
};

TEST(HumanPlayer, SettingsParseAsWrittenAndAnythingElseIsRefused) {
    const struct {
        const char* text;
        bool ok;
        HumanLimits limits;
    } cases[] = {
        {"human", true, {12, 20, 6, 1}},
        {"human:seed=7", true, {12, 20, 6, 7}},
        {"human:horizon=30,reaction=0,interval=6,seed=4294967295", true, {0, 30, 6, 4294967295u}},
        {"robot", false, {}},
        {"humans", false, {}},
        {"human:", false, {}},
        {"human:seed=", false, {}},
        {"human:seed=-1", false, {}},
        {"human:seed=4294967296", false, {}},
        {"human:reaction=601", false, {}},
        {"human:horizon=0", false, {}},
        {"human:interval=5x", false, {}},
        {"human:seed=1,", false, {}},
        {"human:speed=3", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HumanLimits got;
        std::string error;
        ASSERT_EQ(tools::run::ParseHumanPlayer(c.text, &got, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(got.reaction, c.limits.reaction);
        EXPECT_EQ(got.horizon, c.limits.horizon);
        EXPECT_EQ(got.interval, c.limits.interval);
        EXPECT_EQ(got.seed, c.limits.seed);
    }
}

// Two worlds alike up to frame 30; from frame 31 one of them has a wall of
// bullets coming down on the ship. The bytes are the same until the player could
// have seen the difference, `reaction` frames later, and not after.
TEST(HumanPlayer, DecidesTheSameWhateverHappensAfterTheFrameItSees) {
    constexpr int32_t kSplit = 30;
    for (int32_t reaction : {0, 5, 12}) {
        SCOPED_TRACE(reaction);
        std::vector<Sight> calm, storm;
        for (int32_t f = 0; f < 90; ++f) {
            World w;
            w.frame = f;
            w.targets = {{3, 60.0f, 400.0f}};
            calm.push_back(w.Look());
            if (f > kSplit)
                for (float x = -230.0f; x <= 230.0f; x += 9.0f) w.bullets.push_back({x, 160.0f, 0.0f, -3.0f, 3.5f});
            storm.push_back(w.Look());
        }
        HumanLimits limits;
        limits.reaction = reaction;
        limits.seed = 9;
        HumanPlayer a(limits), b(limits);
        int32_t firstDifference = -1;
        for (size_t i = 0; i < calm.size(); ++i) {
            const uint8_t x = a.Step(calm[i]);
            const uint8_t y = b.Step(storm[i]);
            if (x != y && firstDifference < 0) firstDifference = static_cast<int32_t>(i);
        }
        EXPECT_GT(firstDifference, kSplit + reaction) << "it acted on a frame it had not seen yet";
        EXPECT_GE(firstDifference, 0) << "the wall made no difference at all";
    }
}

// Bullets that would hit a ship standing at its cruise height, each from
// its own side; the player flies out of their way once it sees them.
TEST(HumanPlayer, MovesOutOfTheWayOfABulletCarriedForward) {
    const struct {
        const char* what;
        std::vector<SeenShape> bullets;
    } cases[] = {
        {"from above", {{0.0f, 330.0f, 0.0f, -3.0f, 3.5f}}},
        {"fast, from above", {{0.0f, 400.0f, 0.0f, -5.0f, 3.5f}}},
        {"aslant", {{-180.0f, 290.0f, 2.0f, -2.0f, 6.0f}}},
        {"from the side", {{-220.0f, 110.0f, 2.5f, 0.0f, 7.5f}}},
        {"a line of them",
         {{0.0f, 300.0f, 0.0f, -3.0f, 3.5f},
          {0.0f, 330.0f, 0.0f, -3.0f, 3.5f},
          {0.0f, 360.0f, 0.0f, -3.0f, 3.5f},
          {0.0f, 390.0f, 0.0f, -3.0f, 3.5f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case is a threat: a ship that stands still is hit.
        World still;
        still.bullets = c.bullets;
        float stillClearance = 1e9f;
        for (int32_t f = 0; f < 150; ++f) {
            still.Advance(0);
            stillClearance = std::min(stillClearance, still.Clearance());
        }
        ASSERT_LT(stillClearance, 0.0f);

        for (uint32_t seed : {1u, 2u, 3u}) {
            HumanLimits limits;
            limits.seed = seed;
            HumanPlayer player(limits);
            World w;
            w.bullets = c.bullets;
            float clearance = 1e9f;
            bool moved = false;
            for (int32_t f = 0; f < 150; ++f) {
                const uint8_t b = player.Step(w.Look());
                EXPECT_TRUE(b & Keys::kShot) << "it fires all the time";
                moved = moved || (b & kMoveBits) != 0;
                w.Advance(b);
                clearance = std::min(clearance, w.Clearance());
            }
            EXPECT_TRUE(moved);
            EXPECT_GT(clearance, 0.0f) << "seed " << seed;
        }
    }
}

// A ring closing on the ship too fast to leave: the bomb, if there is one,
// pressed once the player sees it, and only then.
TEST(HumanPlayer, BombsWhenAContactCannotBeAvoidedAndItHasABomb) {
    World w;
    for (int32_t k = 0; k < 24; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 24.0f;
        w.bullets.push_back({w.shipX + 30.0f * std::cos(a), w.shipY + 30.0f * std::sin(a), -3.0f * std::cos(a),
                             -3.0f * std::sin(a), 3.5f});
    }
    const struct {
        const char* what;
        int32_t bombs;
        bool bombing;
        bool pressed;
    } cases[] = {
        {"two bombs", 2, false, true},
        {"no bomb", 0, false, false},
        {"a bomb already running", 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HumanLimits limits;
        HumanPlayer player(limits);
        Sight ring = w.Look();
        ring.bombs = c.bombs;
        ring.bombing = c.bombing;
        int32_t firstBomb = -1, presses = 0;
        uint8_t before = 0;
        for (int32_t f = 0; f < 40; ++f) {
            const uint8_t b = player.Step(ring);
            if ((b & Keys::kBomb) && !(before & Keys::kBomb)) {
                ++presses;
                if (firstBomb < 0) firstBomb = f;
            }
            before = b;
        }
        if (!c.pressed) {
            EXPECT_EQ(presses, 0);
            continue;
        }
        EXPECT_EQ(presses, 1) << "one press, then it waits to see the bomb";
        EXPECT_GE(firstBomb, limits.reaction);
    }

    // The same ring wide open, far from the ship: nothing to panic about.
    World far;
    far.bullets = {{200.0f, 500.0f, 0.0f, 3.0f, 3.5f}};
    far.bombs = 3;
    HumanPlayer calm(HumanLimits{});
    for (int32_t f = 0; f < 60; ++f) EXPECT_FALSE(calm.Step(far.Look()) & Keys::kBomb);
}

TEST(HumanPlayer, TheSameSeedPlaysTheSameAndAnotherSeedAnotherWay) {
    auto play = [](uint32_t seed) {
        HumanLimits limits;
        limits.seed = seed;
        HumanPlayer player(limits);
        World w;
        w.targets = {{1, -80.0f, 420.0f}, {2, 120.0f, 380.0f}};
        std::vector<uint8_t> bytes;
        for (int32_t f = 0; f < 600; ++f) {
            const uint8_t b = player.Step(w.Look());
            bytes.push_back(b);
            w.Advance(b);
        }
        return bytes;
    };
    EXPECT_EQ(play(5), play(5));
    EXPECT_NE(play(5), play(6));
    // Somewhere in ten seconds it charges the EX shot and lets it go.
    const std::vector<uint8_t> bytes = play(5);
    EXPECT_NE(std::count_if(bytes.begin(), bytes.end(), [](uint8_t b) { return (b & Keys::kEx) != 0; }), 0);
}

class HumanRunTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.CopyBuiltContent()); }
    int Tool(const std::string& args, std::string* output = nullptr) {
        return root_.Tool("run --root . " + args, output);
    }
    itest::ToolRoot root_{"human"};
};

TEST_F(HumanRunTool, ARunAtTheKeyboardRecordsReportsAndVerifies) {
    std::string out;
    ASSERT_EQ(Tool("--unpaced --no-draw --new-game 0,0,1 --player human:seed=3 --stage-frames 900 --record r.rep "
                   "--hash",
                   &out),
              0)
        << out;
    EXPECT_NE(out.find("human: reaction 12, horizon 20, interval 6, seed 3"), std::string::npos) << out;
    EXPECT_NE(out.find("human: stage 1 unfinished; lives lost "), std::string::npos) << out;
    const std::vector<std::string> lines = itest::ReadLines(root_ / "r.rep.hash");
    ASSERT_GE(lines.size(), 900u) << out;
    // It moved and fired: not a ship left alone.
    size_t moving = 0;
    for (const std::string& line : lines)
        if (line.find(" input=80 ") == std::string::npos && line.find(" input=00 ") == std::string::npos) ++moving;
    EXPECT_GT(moving, 100u);

    ASSERT_EQ(Tool("--verify r.rep", &out), 0) << out;
    EXPECT_NE(out.find("verify: " + std::to_string(lines.size()) + " frames match"), std::string::npos) << out;

    // The same seed plays the same game again.
    std::string again;
    ASSERT_EQ(Tool("--unpaced --no-draw --new-game 0,0,1 --player human:seed=3 --stage-frames 900 --hash", &again), 0);
    std::vector<std::string> played;
    for (size_t at = again.find("hash "); at != std::string::npos; at = again.find("\nhash ", at + 1)) {
        if (again[at] == '\n') ++at;
        played.push_back(again.substr(at, again.find('\n', at) - at));
    }
    EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + std::min(played.size(), lines.size())),
              std::vector<std::string>(lines.begin(), lines.begin() + std::min(played.size(), lines.size())));
}

TEST_F(HumanRunTool, APlayerThatCannotPlayIsRefusedBeforeTheGameRuns) {
    std::ofstream(root_ / "in.txt") << "0-10 Z\n";
    for (const char* args : {"--new-game 0,0,1 --player robot", "--new-game 0,0,1 --player human:seed=x",
                             "--player human", "--new-game 0,0,1 --player human --input in.txt", "--player"}) {
        std::string out;
        EXPECT_EQ(Tool(args, &out), 2) << args;
        EXPECT_NE(out.find("run: "), std::string::npos) << out;
    }
    EXPECT_FALSE(fs::exists(root_ / "save")) << "no game ran";
}

}  // namespace
