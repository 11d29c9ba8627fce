#include "tools/run/run_driver.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app_game.h"
#include "app/game_screen_task.h"
#include "app/root/korvane_installer.h"
#include "engine/graphics/texture2d.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "game/state_hash.h"
#include "scene/game/game_scene_task.h"
#include "scene/scene_manager_task.h"
#include "tools/input_script.h"
#include "tools/png_file.h"

namespace tools::run {

namespace {

bool ParseCount(const std::string& text, uint64_t* out) {
    if (text.empty() || text.size() > 18) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    *out = v;
    return true;
}

// The framework's clock, the one its frame times come from.
int64_t FrameworkNow(AppGame* game) {
    platform::app::Framework* framework = game->GetFramework();
    return framework && framework->GetBackend() ? framework->GetBackend()->Now() : 0;
}

// RGB rows from the framework or the playfield, checked against their size.
bool WriteScreenshot(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height) {
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return false;
    return WritePngFile(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), PixelLayout::kRgb,
                        rgb.data());
}

}  // namespace

bool ParseRunOptions(const std::vector<std::string>& args, RunOptions* options, std::string* error) {
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--frames") {
            if (!value(&v)) return false;
            if (!ParseCount(v, &o.frames) || o.frames == 0) {
                *error = "--frames needs a positive number, not '" + v + "'";
                return false;
            }
        } else if (a == "--screenshot" || a == "--playfield") {
            if (!value(&v)) return false;
            size_t colon = v.find(':');
            Screenshot s;
            if (colon == std::string::npos || !ParseCount(v.substr(0, colon), &s.frame) || s.frame == 0 ||
                colon + 1 >= v.size()) {
                *error = a + " needs FRAME:PATH, not '" + v + "'";
                return false;
            }
            s.path = v.substr(colon + 1);
            (a == "--screenshot" ? o.screenshots : o.playfieldShots).push_back(s);
        } else if (a == "--input") {
            if (!value(&o.inputScript)) return false;
        } else if (a == "--new-game") {
            if (!value(&v)) return false;
            int mode = -1, shot = -1, stage = -1;
            char tail = 0;
            if (std::sscanf(v.c_str(), "%d,%d,%d%c", &mode, &shot, &stage, &tail) != 3 || mode < 0 || mode > 1 ||
                shot < 0 || shot > 1 || stage < 1 || stage > 5) {
                *error = "--new-game needs MODE,SHOT,STAGE (mode 0..1, shot 0..1, stage 1..5), not '" + v + "'";
                return false;
            }
            o.newGame = true;
            o.newGameMode = mode;
            o.newGameShot = shot;
            o.newGameStage = stage;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--unpaced") {
            o.unpaced = true;
        } else if (a == "--hash") {
            o.hash = true;
        } else if (a == "--root") {
            if (!value(&o.root)) return false;
        } else {
            *error = "unknown option '" + a + "'";
            return false;
        }
    }
    std::vector<Screenshot> all = o.screenshots;
    all.insert(all.end(), o.playfieldShots.begin(), o.playfieldShots.end());
    for (const Screenshot& s : all) {
        if (o.frames != 0 && s.frame > o.frames) {
            *error = "screenshot frame " + std::to_string(s.frame) + " comes after the last frame";
            return false;
        }
    }
    *options = o;
    return true;
}

void RunDriver::BeforeFrame(uint64_t frame) {
    if (frame == 1) firstFrameStart_ = FrameworkNow(game_);
    if (!options_.newGame) return;
    if (gameStartFrame_ == 0) {
        // Normal play, as the mode-select screen starts it.
        if (scene::game::PushNewGame(game_, 0, options_.newGameMode, options_.newGameShot, options_.newGameStage)) {
            gameStartFrame_ = frame;
            std::printf("run: new game in the game scene at frame %llu\n", static_cast<unsigned long long>(frame));
        }
    } else if (gameLeftFrame_ == 0 && !scene::game::IsGameSceneStacked(game_)) {
        gameLeftFrame_ = frame;
        std::printf("run: the game scene was left before frame %llu\n", static_cast<unsigned long long>(frame));
    }
    std::fflush(stdout);
}

std::string FormatStageHashLine(int32_t stage, int32_t frame, uint64_t hash, int32_t enemies) {
    char line[96];
    std::snprintf(line, sizeof line, "hash %d %d %016" PRIx64 " enemies=%d", stage, frame, hash, enemies);
    return line;
}

bool StageHashLines::TakeLine(AppGame* game, std::string* line) {
    auto manager = scene::GetSceneManager(game);
    scene::game::GameSceneTask* scene = manager ? manager->GetGameScene() : nullptr;
    auto root = scene ? scene->GetGameRootTask() : nullptr;
    std::shared_ptr<game::StageTask> stage = root ? root->GetStageTask() : nullptr;
    if (!stage || !stage->GetStageContext()) return false;
    const game::StageContext& sc = *stage->GetStageContext();
    if (sc.frameCounter < 0) return false;
    if (stage_.lock() == stage && sc.frameCounter == frame_) return false;  // not updated this frame
    stage_ = stage;
    frame_ = sc.frameCounter;
    game::StateHasher hasher;
    stage->HashState(hasher);
    const game::EnemyManagerTask* enemies = stage->GetEnemyManagerTask();
    *line = FormatStageHashLine(sc.stage, sc.frameCounter, hasher.Value(), enemies ? enemies->GetLiveEnemyCount() : 0);
    return true;
}

void RunDriver::AfterRender(uint64_t frame) {
    framesRun_ = frame;
    lastFrameEnd_ = FrameworkNow(game_);
    std::string line;
    if (options_.hash && hashLines_.TakeLine(game_, &line)) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    for (const Screenshot& s : options_.screenshots) {
        if (s.frame != frame) continue;
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        platform::app::Framework* framework = game_->GetFramework();
        if (!framework || !framework->ReadBackBuffer(&rgb, &w, &h) || !WriteScreenshot(s.path, rgb, w, h)) {
            std::fprintf(stderr, "run: could not write the screenshot of frame %llu to %s\n",
                         static_cast<unsigned long long>(frame), s.path.c_str());
            failed_ = true;
        }
    }
    for (const Screenshot& s : options_.playfieldShots) {
        if (s.frame != frame) continue;
        std::vector<uint8_t> rgb;
        if (!ReadPlayfield(&rgb) || !WriteScreenshot(s.path, rgb, 480, 640)) {
            std::fprintf(stderr, "run: could not write the playfield of frame %llu to %s\n",
                         static_cast<unsigned long long>(frame), s.path.c_str());
            failed_ = true;
        }
    }
    if (options_.frames != 0 && frame >= options_.frames) qor::Game::Exit();
}

bool RunDriver::ReadPlayfield(std::vector<uint8_t>* rgb) const {
    std::shared_ptr<GameScreenTask> screen = game_->GetGameScreenTask();
    platform::gfx::Device* device = game_->GetGraphicsDevice()->GetDevice();
    if (!screen || !device || !screen->GetRenderTarget() || !screen->GetRenderTarget()->GetTexture()) return false;
    platform::gfx::Texture* texture = screen->GetRenderTarget()->GetTexture()->GetBaseTexture();
    platform::gfx::Surface* surface = texture ? texture->GetSurfaceLevel0() : nullptr;
    std::vector<uint8_t> rgba;
    if (!surface || !device->ReadPixels(surface, 0, 0, 480, 640, &rgba) || rgba.size() != 480u * 640u * 4u) return false;
    rgb->resize(480u * 640u * 3u);
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        (*rgb)[j] = rgba[i];
        (*rgb)[j + 1] = rgba[i + 1];
        (*rgb)[j + 2] = rgba[i + 2];
    }
    return true;
}

std::string FormatStepRate(uint64_t steps, int64_t ticks) {
    const double seconds = static_cast<double>(ticks) / 10'000'000.0;
    const double rate = seconds > 0.0 ? static_cast<double>(steps) / seconds : 0.0;
    char line[160];
    std::snprintf(line, sizeof line, "run: %llu steps in %.3f s: %.1f steps/s, %.2f x real time",
                  static_cast<unsigned long long>(steps), seconds, rate, rate / 60.0);
    return line;
}

int RunGame(const RunOptions& given) {
    RunOptions options = given;
    // The game changes its working directory; paths given here stay as meant.
    std::error_code ec;
    for (Screenshot& s : options.screenshots) s.path = std::filesystem::absolute(s.path, ec).string();
    for (Screenshot& s : options.playfieldShots) s.path = std::filesystem::absolute(s.path, ec).string();
    if (!options.inputScript.empty()) {
        std::string error;
        auto script = tools::LoadInputScript(options.inputScript, &error);
        if (!script) {
            std::fprintf(stderr, "run: %s: %s\n", options.inputScript.c_str(), error.c_str());
            return 2;
        }
        tools::InstallInputScript(script);
    }
    if (!options.root.empty()) options.root = std::filesystem::absolute(options.root, ec).string();
    if (!options.window) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    AppGame* game = app_root::CreateKorvane().release();
    RunDriver driver(game, options);
    game->SetFrameObserver(&driver);
    game->SetUnpaced(options.unpaced);
    if (!options.root.empty()) game->SetProgramFolder(options.root);
    game->Run();
    delete game;

    if (options.unpaced) std::printf("%s\n", FormatStepRate(driver.GetFramesRun(), driver.GetFrameTicks()).c_str());
    if (options.frames != 0 && driver.GetFramesRun() < options.frames) {
        std::fprintf(stderr, "run: %llu of %llu frames ran\n", static_cast<unsigned long long>(driver.GetFramesRun()),
                     static_cast<unsigned long long>(options.frames));
        return 1;
    }
    return driver.Failed() ? 1 : 0;
}

}  // namespace tools::run
