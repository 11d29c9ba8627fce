/*
 * Lets a HumanPlayer play the real game through its keyboard input and sums up how each stage
 * went. After a rendered frame AfterRender has Look turn the stage into a Sight, passes that to
 * Step and stores the answer in a shared byte, which HeldKeyboard spells out as key states when it
 * is polled. Look also fills the report from the present state, which the player acts on only
 * after its reaction time. A new stage object resets the player, the body history and the report
 * together, and Report prints one line per stage.
 */
#include "tools/run/human_run.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "app/app_game.h"
#include "app/param_table.h"
#include "engine/game.h"
#include "engine/input/direct_input_manager.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/collision/collision_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/player/player_task.h"
#include "game/player_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "platform/input/input_backend.h"
#include "platform/input/key_codes.h"
#include "scene/play/game_scene_task.h"
#include "scene/scene_manager_task.h"

namespace tools::run {

namespace {

namespace pi = platform::input;
using Keys = game::StageInput;

// What a person can see: the playfield, 480 x 640 about its centre line.
constexpr float kViewLeft = -240.0f;
constexpr float kViewRight = 240.0f;
constexpr float kViewBottom = 0.0f;
constexpr float kViewTop = 640.0f;

// A circle counts as soon as its bounding box touches the field: with radius 8, a centre at x =
// 246 is in view and one at 250 is not.
bool InView(float x, float y, float radius) {
    return x + radius >= kViewLeft && x - radius <= kViewRight && y + radius >= kViewBottom && y - radius <= kViewTop;
}

// A keyboard that holds the keys of the byte the player chose last.
class HeldKeyboard final : public pi::KeyboardDevice {
public:
    explicit HeldKeyboard(std::shared_ptr<const uint8_t> byte) : byte_(std::move(byte)) {}
    pi::DeviceResult Acquire() override { return pi::DeviceResult::kOk; }
    pi::DeviceResult GetState(uint8_t (&keys)[pi::kKeyCount]) override {
        KeysOfGameByte(*byte_, keys);
        return pi::DeviceResult::kOk;
    }

private:
    std::shared_ptr<const uint8_t> byte_;
};

// Offers the game the held keyboard and no pads. The byte is shared, so each keyboard made here
// reads the player's latest answer and stays valid even if the run is gone.
class HeldKeysBackend final : public pi::InputBackend {
public:
    explicit HeldKeysBackend(std::shared_ptr<const uint8_t> byte) : byte_(std::move(byte)) {}
    bool Initialize() override { return true; }
    std::unique_ptr<pi::KeyboardDevice> CreateKeyboard() override { return std::make_unique<HeldKeyboard>(byte_); }
    int PadCount() override { return 0; }
    std::unique_ptr<pi::PadDevice> CreatePad(int) override { return nullptr; }

private:
    std::shared_ptr<const uint8_t> byte_;
};

// Picks the circles that become bodies in the sight. Circles of other kinds still have their
// position and first showing recorded.
bool Hurts(int32_t kind) {
    return kind == game::CollisionManagerTask::kBody || kind == game::CollisionManagerTask::kArmour;
}

}  // namespace

void KeysOfGameByte(uint8_t b, uint8_t (&keys)[256]) {
    // The game byte's bits, lowest first, as the default keys hold them.
    static constexpr int kKeys[8] = {pi::key::kUp,       pi::key::kDown, pi::key::kLeft, pi::key::kRight,
                                     pi::key::kLeftCtrl, pi::key::kX,    pi::key::kC,    pi::key::kZ};
    // keys is a reference to an array, so sizeof gives all 256 bytes. A byte of 0x81 then sets
    // only the up key and Z to 0x80, the pressed mark of DirectInput key states.
    std::memset(keys, 0, sizeof keys);
    for (int bit = 0; bit < 8; ++bit)
        if (b & (1u << bit)) keys[kKeys[bit]] = 0x80;
}

// With two lives lost the line reads like: human: stage 2 cleared; lives lost 2 at stage frames
// 812 1430; bombs used 1; and so on. Each frame brings its own leading space.
std::string FormatHumanReport(const HumanReport& r, const char* how) {
    std::string frames;
    for (int32_t f : r.lifeLost) frames += " " + std::to_string(f);
    char line[256];
    std::snprintf(line, sizeof line,
                  "human: stage %d %s; lives lost %zu%s%s; bombs used %d; score %" PRIu64
                  "; sudden bullets %d bodies %d",
                  r.stage, how, r.lifeLost.size(), r.lifeLost.empty() ? "" : " at stage frames", frames.c_str(),
                  r.bombs, r.score, r.suddenBullets, r.suddenBodies);
    return line;
}

HumanRun::HumanRun(const HumanLimits& limits) : player_(limits), byte_(std::make_shared<uint8_t>(0)) {}

void HumanRun::InstallKeyboard() {
    std::shared_ptr<const uint8_t> byte = byte_;
    qor::input::DirectInputManager::SetBackendFactory([byte] { return std::make_unique<HeldKeysBackend>(byte); });
    const HumanLimits& l = player_.GetLimits();
    std::printf("human: reaction %d, horizon %d, interval %d, seed %u\n", l.reaction, l.horizon, l.interval, l.seed);
}

// Clearing playing_ makes this print once per stage, so callers may report the same end on every
// frame, or report a stage that has already ended.
void HumanRun::Report(const char* how) {
    if (!playing_) return;
    playing_ = false;
    std::printf("%s\n", FormatHumanReport(report_, how).c_str());
    std::fflush(stdout);
}

void HumanRun::AfterLastFrame() { Report("unfinished"); }

void HumanRun::AfterRender(AppGame* game) {
    if (over_) return;
    if (!scene::play::IsGameSceneStacked(game)) {
        *byte_ = 0;
        return;
    }
    std::shared_ptr<game::StageTask> stage = watch_.Ran(game);
    // When no stage is returned, the last byte stays held unless nothing is playing and the former
    // stage object is gone.
    if (!stage) {
        // The card and the loading before the stage: the finger is on the shot.
        if (!playing_ && stage_.expired()) *byte_ = Keys::kShot;
    } else {
        // The old stage is reported before report_ is reset, which would wipe its numbers. The
        // body history goes too, since its slots are table indexes that would mix enemies of two
        // stages.
        if (stage != stage_.lock()) {
            Report("unfinished");
            stage_ = stage;
            player_.Forget();
            bodies_.clear();
            report_ = {};
            report_.stage = stage->GetStageContext()->stage;
            playing_ = true;
            wasDying_ = false;
            wasBombing_ = false;
        }
        *byte_ = player_.Step(Look(*stage));
    }
    std::shared_ptr<game::StageTask> current = stage_.lock();
    // current keeps the stage alive while the raw pointer into its context is in use.
    const game::StageContext* sc = current ? current->GetStageContext().get() : nullptr;
    if (sc && sc->stageState != game::StageContext::kPlaying) {
        // Out of lives: a person who measures does not continue.
        *byte_ = 0;
        Report("game over");
        over_ = true;
        qor::Game::Exit();
        return;
    }
    auto manager = scene::GetSceneManager(game);
    scene::play::GameSceneTask* scene = manager ? manager->GetGameScene() : nullptr;
    // The scene may stay in this state for many frames; only the first of them prints.
    if (scene && scene->GetState() == scene::play::GameSceneTask::kStageCleared) Report("cleared");
}

Sight HumanRun::Look(game::StageTask& stage) {
    Sight sight;
    const game::StageContext& sc = *stage.GetStageContext();
    sight.frame = sc.frameCounter;
    game::PlayerTask* player = stage.GetPlayerTask();
    AppGame* app = stage.GetAppGame();
    // This sight has only its frame set. flying is still false, so the player will just hold the
    // shot key when it comes to see it.
    if (!player || !app) return sight;
    const game::PlayerContext* context = player->GetPlayerContext();
    const int32_t mode = context ? context->mode : 0;
    const bool wide = player->GetPlayerType() != 0;
    ShipFlight& f = sight.flight;
    f.radius = player->GetNormalCircle().radius;
    f.minX = player->GetMovableArea().minX;
    f.maxX = player->GetMovableArea().maxX;
    f.minY = player->GetMovableArea().minY;
    f.maxY = player->GetMovableArea().maxY;
    f.speed = app->GetGameParamReal(mode, wide ? game::GPARAM_WIDE_NORMAL_SPEED : game::GPARAM_NORMAL_SPEED);
    f.slowSpeed = app->GetGameParamReal(mode, wide ? game::GPARAM_WIDE_SLOW_SPEED : game::GPARAM_SLOW_SPEED);
    f.slowFrames = app->GetGameParam(mode, game::GPARAM_SLOW_FRAMES);
    const game::Vector2 ship = player->GetPosition();
    sight.shipX = ship.x;
    sight.shipY = ship.y;
    sight.flying = player->IsAlive() && !sc.stageEnd && sc.stageState == game::StageContext::kPlaying;
    sight.slowCounter = player->GetSlowCounter();
    sight.bombing = player->IsBombing();
    sight.bombs = context ? context->bombs : 0;

    // The report reads the present; the player only what Step hands on.
    if (player->IsDying() && !wasDying_) report_.lifeLost.push_back(sc.frameCounter);
    // Comparing with the last look counts a death that spans many frames once, at the stage frame
    // where it began. Bombs are counted the same way.
    wasDying_ = player->IsDying();
    if (player->IsBombing() && !wasBombing_) ++report_.bombs;
    wasBombing_ = player->IsBombing();
    if (context) report_.score = context->score;
    const bool exposed = sight.flying && player->GetInvincibleFrames() == 0;
    const int32_t horizon = player_.GetLimits().horizon;
    const int32_t reaction = player_.GetLimits().reaction;

    if (const game::BulletManagerTask* bullets = stage.GetBulletManager()) {
        for (int32_t type = 0; type < game::BulletManagerTask::kTypeCount; ++type) {
            const float radius = bullets->GetRadius(type);
            for (const game::BulletNode& b : bullets->GetList(type)) {
                if (!InView(b.x, b.y, radius)) continue;
                // A slowed bullet makes half its step.
                const float step = b.slowed ? 0.5f : 1.0f;
                const SeenShape s{b.x, b.y, b.vx * step, b.vy * step, radius};
                sight.bullets.push_back(s);
                // Counts a bullet at age 0 or below whose course meets the ship's present position
                // within the horizon, while the ship can be hurt. Vanishing bullets are left out
                // of this count but stay in the sight.
                if (exposed && b.age <= 0 && !game::BulletManagerTask::IsVanishing(b) &&
                    HumanPlayer::ContactFrame(s, ship.x, ship.y, f.radius, horizon) >= 0.0f)
                    ++report_.suddenBullets;
            }
        }
    }
    if (game::EnemyManagerTask* enemies = stage.GetEnemyManagerTask()) {
        const float lowerTop = f.minY + HumanPlayer::kLowerFieldHeight;
        for (const game::EnemyTask& e : enemies->GetLiveEnemies()) {
            if (e.GetHitPoints() <= 0) continue;
            const size_t index = static_cast<size_t>(std::max(e.GetTableIndex(), 0));
            if (index >= bodies_.size()) bodies_.resize(index + 1);
            Seen& before = bodies_[index];
            const bool solid = (e.GetFlags() & game::EnemyTask::kFlagPlayerCollision) != 0;
            // Entering where the ship flies, or about to, with less warning
            // than a person needs: solid in the lower field too soon after it
            // first showed (solid or not).
            bool sudden = false;
            const int32_t n = std::min(e.GetHitShapeCount(), 4);
            for (int32_t i = 0; i < n; ++i) {
                const game::HitCircle* c = e.GetHitCircle(i);
                // A velocity needs the position from exactly one frame before. An enemy not
                // recorded then gets 0, as the difference to an older or unset position would be a
                // false leap.
                const bool moved = before.frame == sc.frameCounter - 1;
                const float vx = moved ? c->x - before.x[i] : 0.0f;
                const float vy = moved ? c->y - before.y[i] : 0.0f;
                before.x[i] = c->x;
                before.y[i] = c->y;
                if (!InView(c->x, c->y, c->radius)) continue;
                // Noted before the check for solid, so time spent in view while harmless counts as
                // warning.
                if (before.firstSeen < 0) before.firstSeen = sc.frameCounter;
                if (!solid || !Hurts(c->colour)) continue;
                sight.bodies.push_back({c->x, c->y, vx, vy, c->radius});
                // The lowest edge is carried down for reaction frames; a rising body is judged
                // where it is. With lowerTop 272 and reaction 12, a circle at y = 350 of radius 20
                // falling 5 per frame gives 330 - 60 = 270 and qualifies, if it first showed fewer
                // than 12 frames ago.
                sudden = sudden || (c->y - c->radius + std::min(vy, 0.0f) * static_cast<float>(reaction) <= lowerTop &&
                                    sc.frameCounter - before.firstSeen < reaction);
            }
            // Set after the loop, so that each circle above was compared with the previous frame's
            // stamp.
            before.frame = sc.frameCounter;
            if (sudden && !before.sudden) ++report_.suddenBodies;
            // Once set, this stays set, so a body that remains in the lower field adds only one to
            // the count.
            before.sudden = before.sudden || sudden;
            const game::Vector2 at = e.GetPosition();
            if ((e.GetFlags() & game::EnemyTask::kFlagShotCollision) && !e.IsPhaseEnded() && InView(at.x, at.y, 0.0f))
                sight.targets.push_back({e.GetTableIndex(), at.x, at.y});
        }
    }
    return sight;
}

}  // namespace tools::run
