// What the stage shows of itself in the debug tools: the hit-shape display
// behind key D and, per stage object, its profile sections and circles.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "app/param_table.h"
#include "debug/debug_manager_task.h"
#include "debug/hit_shape_overlay.h"
#include "debug/profile_scope.h"
#include "debug/profile_task.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/colors.h"
#include "engine/input/direct_input_manager.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/game_base_task.h"
#include "game/game_context.h"
#include "game/gem/gem_manager_task.h"
#include "game/item/item_task.h"
#include "game/stage_context.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "platform/gfx/recording_device.h"
#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"
#include "tests/fixtures/content_fixtures.h"
#include "tests/fixtures/stage_fixtures.h"
#include "tools/content/archive_writer.h"

namespace {

using debug::HitShape;

class DebugOnlyInstaller : public AppGameInstaller {
public:
    void RegisterContentReaders(AppGame*, qor::content::ContentManager*) override {}
    void InstallTasks(AppGame* game) override { debug::InstallDebugManager(game); }
};

// A stage of a NORMAL game under the root, after a start-up with the debug
// manager, a recording device and a scripted keyboard; frames run through
// the engine's frame callbacks.
class StageRun {
public:
    StageRun(bool debugMode, std::shared_ptr<platform::input::ScriptedInput> script) {
        tools::ArchiveWriter w;
        if (debugMode) w.Add("__debug.txt", std::string());
        std::filesystem::create_directories(root_.Path() + "/content");
        EXPECT_TRUE(w.WriteFile(root_.File("content/static.pac")));
        app_.SetProgramFolder(root_.Path());
        app_.SetInstaller(std::make_unique<DebugOnlyInstaller>());
        app_.Initialize();
        app_.GetGraphicsDevice()->SetDevice(&device_);
        app_.GetGraphicsDevice()->OnResetDevice();
        EXPECT_TRUE(
            qor::input::DirectInputManager::Create(nullptr, platform::input::CreateScriptedInputBackend(script)));
        app_.LoadContent();
        // One enemy type for the rows that make enemies; the timeline starts nothing.
        auto data = game::LoadStageData(fixtures::MakeBinData(fixtures::AssembleStageOrFail(
            "[enemies]\ne hp=10 shape=0,1,8 shape=0,3,4\n[spawns]\ns type=e main=m death=m\n"
            "[code]\nm: Wait 1000\n End\n[timeline]\nset 0\n  Nop\n")));
        app_.GetContentManager()->AddContent(nullptr, qor::content::ContentType::kStageData, "stage01a.bstg", data);
        context_.Start(1, game::GameContext::kNormalPlay, 0, 0, false, nullptr);
        stage_ = app_.GetTaskManager()->GetRootTask()->AddChild(new game::StageTask(&app_, &context_));
    }
    ~StageRun() {
        stage_.reset();
        app_.UnloadContent();
        app_.Shutdown();
        qor::input::DirectInputManager::Destroy();
        app_.GetGraphicsDevice()->SetDevice(nullptr);
        std::filesystem::current_path(saved_);
    }
    void Frame() {
        total_ += 1.0 / 60.0;
        app_.OnFrameMove(total_, 1.0f / 60.0f);
        app_.OnFrameRender(total_, 1.0f / 60.0f);
    }
    // The sections of the last frame beyond the frame loop's own.
    std::vector<std::string> StageSections() const {
        static const std::vector<std::string> frameLoop = {
            "Update", "ContentUpdate", "SoundUpdate", "CheckSceneChange", "TaskUpdate", "Draw", "TaskDraw"};
        std::vector<std::string> out;
        auto profile = debug::GetDebugManager(&app_)->GetProfileTask();
        for (int i = 0; i < profile->GetRecordCount(); ++i) {
            std::string name = profile->GetRecord(i).name;
            if (std::find(frameLoop.begin(), frameLoop.end(), name) == frameLoop.end()) out.push_back(name);
        }
        return out;
    }
    // The colour the last frame recorded for a section, 0 when it has none.
    uint32_t SectionColour(const std::string& name) const {
        auto profile = debug::GetDebugManager(&app_)->GetProfileTask();
        for (int i = 0; i < profile->GetRecordCount(); ++i)
            if (profile->GetRecord(i).name == name) return profile->GetRecord(i).colour;
        return 0;
    }
    // A circle as drawn: its outline's colour, centre and radius on the playfield.
    struct DrawnCircle {
        uint32_t colour;
        float x, y, radius;
    };
    // The circles of each line-list draw, read back from the outlines.
    std::vector<std::vector<DrawnCircle>> Draws() const {
        std::vector<std::vector<DrawnCircle>> draws;
        for (const auto& call : device_.CallsOf(platform::gfx::RecordingDevice::Kind::DrawLineList)) {
            draws.emplace_back();
            for (size_t i = 0; i + 32 <= call.lines.size(); i += 32) {
                const auto& top = call.lines[i + 16];  // the point at the top, k = 8
                const auto& bottom = call.lines[i];    // the point at the bottom, k = 0
                const float r = (bottom.y - top.y) / 2.0f;
                draws.back().push_back({bottom.color, bottom.x - 240.0f, 640.0f - (top.y + r), r});
            }
        }
        return draws;
    }

    AppGame& App() { return app_; }
    game::StageTask& Stage() { return *stage_; }
    platform::gfx::RecordingDevice& Device() { return device_; }

private:
    fixtures::TempDir root_;
    std::filesystem::path saved_ = std::filesystem::current_path();
    platform::gfx::RecordingDevice device_{1280, 720};
    AppGame app_;
    game::GameContext context_{&app_};
    std::shared_ptr<game::StageTask> stage_;
    double total_ = 0.0;
};

// A keyboard that holds `key` down from frame `frame` for `frames` frames
// (none for frame -1).
std::shared_ptr<platform::input::ScriptedInput> PressKey(int key, int frame, int frames = 1) {
    auto script = std::make_shared<platform::input::ScriptedInput>();
    if (frame >= 0) script->HoldKey(frame, frame + frames - 1, key);
    return script;
}

std::shared_ptr<platform::input::ScriptedInput> PressD(int frame) { return PressKey(platform::input::key::kD, frame); }

// Everything the stage's debug keys change, as text.
std::string DebugState(StageRun& run) {
    const game::StageContext& sc = *run.Stage().GetStageContext();
    const AppGame& app = run.App();
    return "state " + std::to_string(sc.stageState) + (sc.stageEnd ? ", ending" : "") +
           (run.Stage().IsHitShapeDisplayOn() ? ", shapes" : "") + (run.Stage().BeginHitShapes() ? " drawn" : "") +
           (app.IsParamSet(game::PARAM_DEBUG_INVINCIBILITY) ? ", invincible" : "") +
           (sc.halfSpeed ? ", half speed" : "") + ", enemy log " +
           std::to_string(app.GetParam(game::PARAM_DEBUG_LOG_ENEMY_DATA_NO));
}

TEST(StageDebugKeys, EachKeyDoesItsOneThingInDebugModeAndNothingOutOfIt) {
    namespace key = platform::input::key;
    const struct {
        const char* what;
        int key;
        int log;  // the enemy log number before the press
        const char* after;
    } cases[] = {
        {"A: the player counts as out", key::kA, -1, "state 2, enemy log -1"},
        {"S: the stage end begins", key::kS, -1, "state 1, ending, enemy log -1"},
        {"D: the hit shapes show", key::kD, -1, "state 1, shapes drawn, enemy log -1"},
        {"I: invincible", key::kI, -1, "state 1, invincible, enemy log -1"},
        {"W: half speed", key::kW, -1, "state 1, half speed, enemy log -1"},
        {"[ counts down", key::kLeftBracket, 3, "state 1, enemy log 2"},
        {"[ down to -2", key::kLeftBracket, -1, "state 1, enemy log -2"},
        {"[ not below -2", key::kLeftBracket, -2, "state 1, enemy log -2"},
        {"[ leaves a number below -2 alone", key::kLeftBracket, -7, "state 1, enemy log -7"},
        {"] counts up", key::kRightBracket, -2, "state 1, enemy log -1"},
        {"] without a bound", key::kRightBracket, 100000, "state 1, enemy log 100001"},
    };
    for (const auto& c : cases) {
        for (bool debugMode : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (debugMode ? ", debug mode" : ", out of debug mode"));
            StageRun run(debugMode, PressKey(c.key, 1, 2));
            run.App().SetDebugLogEnemyDataNo(c.log);
            run.Frame();
            const std::string before = DebugState(run);
            ASSERT_EQ(before, "state 1, enemy log " + std::to_string(c.log));
            run.Frame();
            EXPECT_EQ(DebugState(run), debugMode ? c.after : before);
            // Held down, it does not act again.
            run.Frame();
            EXPECT_EQ(DebugState(run), debugMode ? c.after : before);
        }
    }
}

TEST(StageHitShapes, WithTheDisplayOffThePusherLeavesTheOverlayAlone) {
    StageRun run(true, PressD(-1));
    debug::HitShapeOverlay* overlay = run.Stage().GetHitShapeOverlay();
    overlay->Push({5, 1.0f, 2.0f, 3.0f});
    EXPECT_EQ(run.Stage().BeginHitShapes(), nullptr);
    ASSERT_EQ(overlay->GetCircles().size(), 1u) << "not cleared";
    EXPECT_EQ(overlay->GetCircles()[0].radius, 3.0f);
}

// Follows the pattern every stage object with circles follows: a profile
// section around its update, and at the hit shapes' key Clear, Push, Draw
// while the display is on.
class PatternPusher : public game::GameBaseTask {
public:
    PatternPusher(AppGame* game, game::StageTask* stage, std::vector<HitShape> circles)
        : GameBaseTask("PatternPusher", game, stage), circles_(std::move(circles)) {}
    void Start() override { RegisterDraw(game::StageTask::kHitShapeDrawKey); }
    void Update(qor::GameTime*) override {
        debug::ProfileScope scope(GetAppGame(), "PatternPusher::Update", qor::graphics::Colors::Black);
    }
    void Draw(qor::GameTime*, int key) override {
        if (key != game::StageTask::kHitShapeDrawKey) return;
        debug::HitShapeOverlay* overlay = GetStageTask()->BeginHitShapes();
        if (!overlay) return;
        for (const HitShape& c : circles_) overlay->Push(c);
        overlay->Draw();
    }

private:
    std::vector<HitShape> circles_;
};

// The stage's enemy manager: the one its Start made, else one added now.
game::EnemyManagerTask* EnemyManagerOf(StageRun& run) {
    auto& stage = run.Stage();
    for (const auto& child : stage.GetChildren())
        if (auto* manager = dynamic_cast<game::EnemyManagerTask*>(child.get())) return manager;
    return stage.AddChild(new game::EnemyManagerTask(&run.App(), &stage, 16)).get();
}

// One row per stage object that shows itself in the debug tools: what it
// adds to the stage, the sections a frame of it opens (among those of the
// stage's own tasks), and the circles of each of its draws (one draw per
// pusher). Each gameplay task adds its row here as it lands.
struct WiredRow {
    const char* what;
    std::function<void(StageRun&)> build;
    std::vector<std::string> sections;
    std::vector<std::vector<HitShape>> draws;
};

// The stage's own sections, every frame: the bullet manager's and the
// collision manager's updates among the stage's tasks, then the draws in the order of their keys: the
// background's four layers, the air enemies' pass between its upper and top
// layers, and the bullets over all of them.
const std::vector<std::string> kStageUpdates = {"BulletManagerTask::Update", "GemManagerTask::Update",
                                                "CollisionManagerTask::Update"};
const std::vector<std::string> kStageDraws = {"BGTask::Draw/LowerBG",   "BGTask::Draw/BG",    "BGTask::Draw/UpperBG",
                                              "EnemyManager::Draw",     "BGTask::Draw/TopBG", "GemManagerTask::Draw",
                                              "BulletManagerTask::Draw"};

// The ship where it starts, not firing: its normal and ground circles and
// the auto-collect one that draws gems (no barrier: it can be hit). It
// draws after the bullets and before whatever joins the stage later.
const std::vector<HitShape> kShip = {
    {debug::kShapePlayer, 0, 72, 2}, {debug::kShapePlayer, 0, 72, 128}, {debug::kShapePlayer, 0, 72, 256}};

// The colour each of the stage's own sections is drawn in.
const struct {
    const char* name;
    uint32_t colour;
} kSectionColours[] = {
    {"BulletManagerTask::Update", qor::graphics::Colors::Black},
    {"BulletManagerTask::Draw", qor::graphics::Colors::Black},
    {"CollisionManagerTask::Update", qor::graphics::Colors::Aqua},
    {"EnemyManager::Draw", qor::graphics::Colors::DarkRed},
    {"GemManagerTask::Update", qor::graphics::Colors::Black},
    {"GemManagerTask::Draw", qor::graphics::Colors::Black},
    {"BGTask::Draw/LowerBG", qor::graphics::Colors::Orange},
    {"BGTask::Draw/BG", qor::graphics::Colors::Orange},
    {"BGTask::Draw/UpperBG", qor::graphics::Colors::Orange},
    {"BGTask::Draw/TopBG", qor::graphics::Colors::Orange},
};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const WiredRow kWiredRows[] = {
    // With no bullets the bullet manager pushes nothing: the overlay draws
    // nothing for it.
    {"the stage's own tasks", [](StageRun&) {}, Then(kStageUpdates, kStageDraws), {kShip}},
    // Still bullets, one of type 0 (radius 6) and one of type 1 (7.5), and
    // one that vanishes (its circle is gone).
    {"the bullet manager's bullets",
     [](StageRun& run) {
         game::BulletManagerTask* bullets = run.Stage().GetBulletManager();
         ASSERT_TRUE(bullets);
         bullets->Spawn({1, 0, 0.0f, 0.0f}, 0, {-30.0f, 500.0f});
         bullets->Spawn({0, 0, 0.0f, 0.0f}, 0, {10.0f, 100.0f});
         bullets->Spawn({0, 0, 0.0f, 0.0f}, 0, {20.0f, 200.0f});
         bullets->GetList(0).Back().type = game::BulletManagerTask::kVanishLow;
     },
     Then(kStageUpdates, kStageDraws),
     {{{debug::kShapeBullet, 10, 100, 6}, {debug::kShapeBullet, -30, 500, 7.5f}}, kShip}},
    // Two gems, a small crystal (radius 16) and a gold 02 (24), drawn where
    // the second frame's fall has taken them, out of the ship's attraction.
    {"the gem manager's gems",
     [](StageRun& run) {
         game::GemManagerTask* gems = run.Stage().GetGemManager();
         ASSERT_TRUE(gems);
         gems->Spawn(5, {-30.0f, 500.0f});
         gems->Spawn(0, {10.0f, 400.0f});
     },
     Then(kStageUpdates, kStageDraws),
     {{{debug::kShapeGem, 10, 392, 16}, {debug::kShapeGem, -30, 492, 24}}, kShip}},
    {"two pushers, two draws",
     [](StageRun& run) {
         auto& stage = run.Stage();
         stage.AddChild(new PatternPusher(&run.App(), &stage,
                                          {{debug::kShapeBullet, 10, 20, 4}, {debug::kShapeGem, -30, 600, 8}}));
         stage.AddChild(new PatternPusher(&run.App(), &stage, {{debug::kShapePlayer, 0, 64, 2.5f}}));
     },
     // The stage's own tasks time themselves too.
     Then(Then(kStageUpdates, {"PatternPusher::Update", "PatternPusher::Update"}), kStageDraws),
     {kShip,
      {{debug::kShapeBullet, 10, 20, 4}, {debug::kShapeGem, -30, 600, 8}},
      {{debug::kShapePlayer, 0, 64, 2.5f}}}},
    // Without a model an enemy's shapes sit at its position.
    {"the enemy manager and two enemies",
     [](StageRun& run) {
         auto& stage = run.Stage();
         game::EnemyManagerTask* enemies = EnemyManagerOf(run);
         enemies->CreateEnemy(stage.GetStageData()->GetSpawnRecord(0), {10, 300}, 0);
         enemies->CreateEnemy(stage.GetStageData()->GetSpawnRecord(0), {-50, 400}, 0);
     },
     Then(kStageUpdates, kStageDraws),
     {kShip,
      {{debug::kShapeEnemyBody, 10, 300, 8}, {debug::kShapeEnemyArmour, 10, 300, 4}},
      {{debug::kShapeEnemyBody, -50, 400, 8}, {debug::kShapeEnemyArmour, -50, 400, 4}}}},
    // Items that stand still, each drawing its own circle.
    {"the item manager's items",
     [](StageRun& run) {
         game::ItemManagerTask* items = run.Stage().GetItemManager();
         ASSERT_TRUE(items);
         items->SpawnItem({50, 300}, game::kItemLifeUp);
         items->SpawnItem({-60, 500}, game::kItemPowerUp);
     },
     Then(kStageUpdates, kStageDraws),
     {kShip, {{debug::kShapeItem, 50, 300, 32}}, {{debug::kShapeItem, -60, 500, 32}}}},
};

TEST(StageDebugRows, EachObjectOpensItsSectionsAndDrawsItsCirclesOncePerFrame) {
    for (const WiredRow& row : kWiredRows) {
        for (bool display : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (display ? ", display on" : ", display off"));
            StageRun run(true, PressD(display ? 0 : -1));
            row.build(run);
            run.Frame();
            ASSERT_EQ(run.Stage().IsHitShapeDisplayOn(), display);
            run.Device().ClearCalls();
            run.Frame();
            EXPECT_EQ(run.StageSections(), row.sections) << "sections are timed with the display off too";
            for (const auto& section : kSectionColours)
                EXPECT_EQ(run.SectionColour(section.name), section.colour) << section.name;
            const auto draws = run.Draws();
            if (!display) {
                EXPECT_TRUE(draws.empty());
                continue;
            }
            ASSERT_EQ(draws.size(), row.draws.size());
            for (size_t d = 0; d < draws.size(); ++d) {
                ASSERT_EQ(draws[d].size(), row.draws[d].size()) << "draw " << d;
                for (size_t c = 0; c < draws[d].size(); ++c) {
                    const HitShape& want = row.draws[d][c];
                    EXPECT_EQ(draws[d][c].colour, debug::HitShapeOverlay::PaletteColour(want.colour));
                    EXPECT_NEAR(draws[d][c].x, want.x, 1e-3);
                    EXPECT_NEAR(draws[d][c].y, want.y, 1e-3);
                    EXPECT_NEAR(draws[d][c].radius, want.radius, 1e-3);
                }
            }
        }
    }
}

}  // namespace
