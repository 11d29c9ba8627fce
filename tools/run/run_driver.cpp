/*
 * Parses the options of a run, starts the game with them and watches it frame by frame until
 * something ends it. RunGame prepares the input, the replay and the environment before the game
 * exists, then registers a RunDriver as the game's frame observer. BeforeFrame requests a new game
 * or playback and sets the script clock; AfterRender counts stage frames, serves the keyboard
 * player and the replay session, and takes pictures. The run ends through qor::Game::Exit, called
 * for a frame limit, a stage condition or a settled verification. RunGame then builds the exit
 * status from the game, the session and the driver.
 */
#include "tools/run/run_driver.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app_game.h"
#include "app/game_screen_task.h"
#include "engine/graphics/texture2d.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "main/korvane_installer.h"
#include "replay/replay_file.h"
#include "scene/advertise/advertise_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/scene_manager_task.h"
#include "tools/input_script.h"
#include "tools/png_file.h"
#include "tools/run/replay_session.h"

namespace tools::run {

namespace {

// Accepts digits only, so signs, spaces and an empty text are refused. At most 18 digits keeps the
// value below 10^18, which cannot overflow 64 bits. *out is written only on success.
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
    // Without a framework or backend the time is 0; two such readings differ by 0, which
    // FormatStepRate prints as a rate of 0.
    platform::app::Framework* framework = game->GetFramework();
    return framework && framework->GetBackend() ? framework->GetBackend()->Now() : 0;
}

// RGB rows from the framework or the playfield, checked against their size.
bool WriteScreenshot(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height) {
    // The signs are tested before the casts, since a negative size would turn into a huge size_t.
    // A 480 by 640 picture must have exactly 921600 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return false;
    return WritePngFile(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), PixelLayout::kRgb,
                        rgb.data());
}

// The replay to play and the lines to compare it with, read before the
// game starts; null (with the reason said) when they cannot be.
std::unique_ptr<ReplaySession> PrepareReplaySession(const RunOptions& options) {
    std::error_code ec;
    ReplaySession::Setup setup;
    setup.hash = options.hash;
    // Made absolute here because the file is written while the game runs or after its last frame;
    // the replay and its hash lines are read before the game starts and can stay relative.
    if (!options.recordPath.empty()) setup.recordPath = std::filesystem::absolute(options.recordPath, ec).string();
    // A verification is a playback too, and its path takes the place of --replay; ParseRunOptions
    // refuses the two together.
    const std::string& playback = options.verifyPath.empty() ? options.replayPath : options.verifyPath;
    if (!playback.empty()) {
        setup.playback = replay::ReadReplayFile(playback);
        // Checked before the game starts, so a replay that cannot begin ends the run with a reason
        // instead of an idle game.
        const replay::StartFault fault = replay::CheckStart(setup.playback.get());
        if (fault != replay::StartFault::kNone) {
            std::fprintf(stderr, "run: %s cannot be played: it %s\n", playback.c_str(),
                         replay::DescribeStartFault(fault));
            return nullptr;
        }
        // Damage is only a warning: the session is still made and plays the stages that are whole.
        if (!setup.playback->LoadStages())
            std::fprintf(stderr, "run: %s is damaged: only its whole stages play\n", playback.c_str());
    }
    if (!options.verifyPath.empty()) {
        setup.verify = true;
        std::string error;
        // This is the name ReplaySession gives the lines when --record and --hash are used
        // together.
        if (!ReadHashLines(options.verifyPath + ".hash", &setup.recordedLines, &error)) {
            std::fprintf(stderr, "run: nothing to verify against: %s\n", error.c_str());
            return nullptr;
        }
    }
    return std::make_unique<ReplaySession>(std::move(setup));
}

}  // namespace

// Works on a copy and assigns *options at the very end, so a refused command line leaves the
// caller's options as they were. Conflicts between options are tested after the loop, which makes
// the order of the arguments irrelevant.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions* options, std::string* error) {
    RunOptions o;
    bool drawAsked = false, noDrawAsked = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // as an option. The reference a still names the option itself, which the messages rely on.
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
            // Split at the first colon, so the path may contain others: "120:a:b.png" is frame 120
            // and path "a:b.png". Frame 0 is refused because frames count from 1.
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
            // Catches anything after the third number: "0,1,3" converts three items and passes,
            // "0,1,3x" converts four and is refused.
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
        } else if (a == "--record") {
            if (!value(&o.recordPath)) return false;
        } else if (a == "--replay") {
            if (!value(&o.replayPath)) return false;
        } else if (a == "--verify") {
            if (!value(&o.verifyPath)) return false;
        } else if (a == "--hash") {
            o.hash = true;
        } else if (a == "--no-draw") {
            noDrawAsked = true;
        } else if (a == "--draw") {
            drawAsked = true;
        } else if (a == "--until-cleared") {
            o.untilCleared = true;
        } else if (a == "--stage-frames") {
            if (!value(&v)) return false;
            if (!ParseCount(v, &o.stageFrames) || o.stageFrames == 0) {
                *error = "--stage-frames needs a positive number, not '" + v + "'";
                return false;
            }
        } else if (a == "--unpaced") {
            o.unpaced = true;
        } else if (a == "--root") {
            if (!value(&o.root)) return false;
        } else if (a == "--player") {
            if (!value(&o.player)) return false;
            // Parsed here only to refuse a bad text early. The limits are dropped, and RunGame
            // parses o.player again.
            HumanLimits limits;
            if (!ParseHumanPlayer(o.player, &limits, error)) return false;
        } else {
            *error = "unknown option '" + a + "'";
            return false;
        }
    }
    // One game per run: a playback is neither recorded nor a new game, and
    // a verification plays headless on its own.
    if (!o.verifyPath.empty() &&
        (o.newGame || !o.replayPath.empty() || !o.recordPath.empty() || !o.inputScript.empty() || o.window || o.hash)) {
        *error = "--verify plays its replay alone: no --new-game, --replay, --record, --input, --window or --hash";
        return false;
    }
    if (!o.player.empty() && (!o.newGame || !o.inputScript.empty())) {
        *error = "--player plays a --new-game at the keyboard: no --input with it";
        return false;
    }
    if (!o.replayPath.empty() && (o.newGame || !o.recordPath.empty())) {
        *error = "--replay plays a recorded game: no --new-game or --record with it";
        return false;
    }
    // Both wishes are kept apart until here, because o.draw alone could not show that the two were
    // given together.
    if (drawAsked && noDrawAsked) {
        *error = "--draw and --no-draw: one or the other";
        return false;
    }
    if (noDrawAsked && (o.window || !o.screenshots.empty() || !o.playfieldShots.empty())) {
        *error = "--no-draw shows nothing: no --window, --screenshot or --playfield with it";
        return false;
    }
    // A verification compares state lines, which drawing does not change:
    // it draws only when asked to, or for the pictures it is to take.
    const bool pictures = !o.screenshots.empty() || !o.playfieldShots.empty();
    // --verify alone gives false, --verify with --screenshot gives true, and a run without
    // --verify draws unless --no-draw is given.
    o.draw = !noDrawAsked && (o.verifyPath.empty() || drawAsked || pictures);
    std::vector<Screenshot> all = o.screenshots;
    all.insert(all.end(), o.playfieldShots.begin(), o.playfieldShots.end());
    for (const Screenshot& s : all) {
        // A picture of the last frame itself is allowed, since AfterRender takes pictures before
        // it tests the limit. Without --frames there is no last frame to compare with.
        if (o.frames != 0 && s.frame > o.frames) {
            *error = "screenshot frame " + std::to_string(s.frame) + " comes after the last frame";
            return false;
        }
    }
    *options = o;
    return true;
}

// Closes the keyboard player's report and the recording or verification while the game still
// exists, as both may look at its stage.
void RunDriver::AfterLastFrame() {
    if (human_) human_->AfterLastFrame();
    if (replay_) replay_->AfterLastFrame(game_);
}

void RunDriver::BeforeFrame(uint64_t frame) {
    // Start of the measured time; AfterRender moves the end along, so loading before the first
    // frame is not counted.
    if (frame == 1) firstFrameStart_ = FrameworkNow(game_);
    // The poll comes before the frame's update, which may make the stage:
    // the game scene's frames before a stage read the stage frame to come.
    if (stageClock_) *stageClock_ = scene::play::IsGameSceneStacked(game_) ? stageFramesRun_ : -1;
    if (replay_) replay_->BeforeFrame(game_, frame);
    if (!options_.newGame) return;
    if (!gameRequested_) {
        // Normal play, as the mode-select screen starts it, in place of the
        // logo: the advertise scene takes it at its first check.
        gameRequested_ = scene::advertise::RequestNewGame(game_, 0, options_.newGameMode, options_.newGameShot,
                                                          options_.newGameStage);
    } else if (gameStartFrame_ == 0) {
        // Pushed in the frame before this one.
        if (scene::play::IsGameSceneStacked(game_)) {
            // The scene is seen one frame after it was pushed, hence the minus one. The request
            // comes at frame 1 at the earliest, so the start is never 0, the value for "not
            // started".
            gameStartFrame_ = frame - 1;
            std::printf("run: new game in the game scene at frame %llu\n",
                        static_cast<unsigned long long>(gameStartFrame_));
        }
    } else if (gameLeftFrame_ == 0 && !scene::play::IsGameSceneStacked(game_)) {
        // Set once, so only the first time the scene is left is reported.
        gameLeftFrame_ = frame;
        std::printf("run: the game scene was left before frame %llu\n", static_cast<unsigned long long>(frame));
    }
    std::fflush(stdout);
}

// The stage is watched first, then the player and the session act on the finished frame, then
// pictures are taken. The frame limit comes last, so the last frame gets all of this too.
void RunDriver::AfterRender(uint64_t frame) {
    framesRun_ = frame;
    lastFrameEnd_ = FrameworkNow(game_);
    WatchStage(frame);
    if (human_) human_->AfterRender(game_);
    if (replay_) {
        replay_->AfterRender(game_, frame);
        if (replay_->WantsToStop()) qor::Game::Exit();
    }
    for (const Screenshot& s : options_.screenshots) {
        if (s.frame != frame) continue;
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        platform::app::Framework* framework = game_->GetFramework();
        // A picture that cannot be read or written does not stop the run; failed_ turns the exit
        // status to 1 at the end.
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

// Counts the stage frames and reports clears and the loss of the last life, each once, by
// comparing this frame with the one before. With --until-cleared it goes on past the clear to the
// next stage or the game's end.
void RunDriver::WatchStage(uint64_t frame) {
    // The only place where stageFramesRun_ grows. A suspended frame adds nothing, so
    // --stage-frames and the script clock do not move during slowdown or a menu.
    if (stageFrames_.Ran(game_)) {
        ++stageFramesRun_;
        if (options_.stageFrames != 0 && static_cast<uint64_t>(stageFramesRun_) >= options_.stageFrames) {
            reachedEnd_ = true;
            qor::Game::Exit();
        }
    }
    std::shared_ptr<game::StageTask> stage = CurrentStage(game_);
    auto manager = scene::GetSceneManager(game_);
    scene::play::GameSceneTask* scene = manager ? manager->GetGameScene() : nullptr;
    using GameScene = scene::play::GameSceneTask;
    const bool cleared = scene && scene->GetState() == GameScene::kStageCleared;
    // The cleared state lasts for several frames; clearSeen_ holds the answer of the frame before,
    // so only the first one prints.
    if (cleared && !clearSeen_) {
        const int stageNumber = scene->GetGameContext() ? scene->GetGameContext()->currentStage : 0;
        // Keeps the first stage cleared, with 0 for none, since --until-cleared waits for what
        // follows that one.
        if (clearedStage_ == 0) clearedStage_ = stageNumber;
        std::printf("run: stage %d cleared at frame %llu\n", stageNumber, static_cast<unsigned long long>(frame));
        std::fflush(stdout);
    }
    clearSeen_ = cleared;
    const game::StageContext* sc = stage ? stage->GetStageContext().get() : nullptr;
    const bool out = sc && sc->stageState == game::StageContext::kPlayerOut;
    if (out && !outSeen_) {
        std::printf("run: the ship lost its last life at stage frame %d\n", sc->frameCounter);
        std::fflush(stdout);
        // Without a continue the stage cannot be cleared any more: a run
        // that waits for the clear would wait on the end screens for ever.
        if (options_.untilCleared && clearedStage_ == 0) qor::Game::Exit();
    }
    outSeen_ = out;
    // --until-cleared: on to where the clear leads, the next stage's first
    // frame or the game's end, so the run shows the game going on.
    if (!options_.untilCleared || clearedStage_ == 0 || cleared) return;
    // After stage 2 is cleared, this waits for a stage with another number whose counter has
    // reached 0. The stage existing is not enough, it must have run a frame.
    if (sc && sc->stage != clearedStage_ && sc->frameCounter >= 0) {
        std::printf("run: stage %d began at frame %llu\n", sc->stage, static_cast<unsigned long long>(frame));
        reachedEnd_ = true;
        qor::Game::Exit();
    } else if (!scene || scene->GetState() >= GameScene::kPushEnding || !scene::play::IsGameSceneStacked(game_)) {
        std::printf("run: the game's end began at frame %llu\n", static_cast<unsigned long long>(frame));
        reachedEnd_ = true;
        qor::Game::Exit();
    }
    std::fflush(stdout);
}

// Copies the game's own 480 by 640 render target, not the window's picture. False if any link to
// the surface is missing or the read gives another size.
bool RunDriver::ReadPlayfield(std::vector<uint8_t>* rgb) const {
    std::shared_ptr<GameScreenTask> screen = game_->GetGameScreenTask();
    platform::gfx::Device* device = game_->GetGraphicsDevice()->GetDevice();
    if (!screen || !device || !screen->GetRenderTarget() || !screen->GetRenderTarget()->GetTexture()) return false;
    platform::gfx::Texture* texture = screen->GetRenderTarget()->GetTexture()->GetBaseTexture();
    platform::gfx::Surface* surface = texture ? texture->GetSurfaceLevel0() : nullptr;
    std::vector<uint8_t> rgba;
    // Four bytes a pixel make 1228800 bytes; the exact size is checked because the loop below
    // indexes without further tests.
    if (!surface || !device->ReadPixels(surface, 0, 0, 480, 640, &rgba) || rgba.size() != 480u * 640u * 4u)
        return false;
    rgb->resize(480u * 640u * 3u);
    // Drops the fourth byte of each pixel: bytes 4 to 6 of the source, the second pixel, go to 3
    // to 5 of the result.
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        (*rgb)[j] = rgba[i];
        (*rgb)[j + 1] = rgba[i + 1];
        (*rgb)[j + 2] = rgba[i + 2];
    }
    return true;
}

// Ticks are 100 ns units and 60 steps a second count as real time. 3600 steps in 100000000 ticks
// give 10.000 s, 360.0 steps/s and 6.00 x. No elapsed time gives a rate of 0 instead of a division
// by zero.
std::string FormatStepRate(uint64_t steps, int64_t ticks) {
    const double seconds = static_cast<double>(ticks) / 10'000'000.0;
    const double rate = seconds > 0.0 ? static_cast<double>(steps) / seconds : 0.0;
    char line[160];
    std::snprintf(line, sizeof line, "run: %llu steps in %.3f s: %.1f steps/s, %.2f x real time",
                  static_cast<unsigned long long>(steps), seconds, rate, rate / 60.0);
    return line;
}

// Returns 2 when the input script, the root or the replay cannot be used, before any game is
// created. After the run, a nonzero status of the game comes first, then the verdict of a
// verification, then recording, frame count and pictures.
int RunGame(const RunOptions& given) {
    RunOptions options = given;
    // The game changes its working directory; paths given here stay as meant.
    std::error_code ec;
    for (Screenshot& s : options.screenshots) s.path = std::filesystem::absolute(s.path, ec).string();
    for (Screenshot& s : options.playfieldShots) s.path = std::filesystem::absolute(s.path, ec).string();
    std::shared_ptr<int> stageClock;
    if (!options.inputScript.empty()) {
        std::string error;
        tools::ScriptClock clock = tools::ScriptClock::kPolls;
        auto script = tools::LoadInputScript(options.inputScript, &error, &clock);
        if (!script) {
            std::fprintf(stderr, "run: %s\n", error.c_str());
            return 2;
        }
        if (clock == tools::ScriptClock::kStageFrames) {
            // Shared by the script's callback, which reads it at a poll, and the driver, which
            // sets it before each frame. It starts at -1, the value for no game scene.
            stageClock = std::make_shared<int>(-1);
            tools::InstallInputScript(script, [stageClock] { return *stageClock; });
        } else {
            tools::InstallInputScript(script);
        }
    }
    std::unique_ptr<HumanRun> human;
    if (!options.player.empty()) {
        HumanLimits limits;
        std::string error;
        // The result is not tested, as ParseRunOptions has passed the same text through the same
        // parser.
        ParseHumanPlayer(options.player, &limits, &error);
        human = std::make_unique<HumanRun>(limits);
        human->InstallKeyboard();
    }
    if (!options.root.empty()) {
        options.root = std::filesystem::absolute(options.root, ec).string();
        // A folder without content would run a black screen for nothing.
        const char* missing = !std::filesystem::is_directory(options.root, ec) ? ""
                              : !std::filesystem::is_directory(std::filesystem::path(options.root) / "content", ec)
                                  ? "content/ in "
                                  : nullptr;
        // Null means both folders exist. An empty text means the root itself is missing, otherwise
        // the text names the folder missing inside it.
        if (missing) {
            std::fprintf(stderr, "run: --root: there is no folder %s%s\n", missing, options.root.c_str());
            return 2;
        }
    }
    // A verification is a check, not a show: as fast as the machine goes.
    if (!options.verifyPath.empty()) options.unpaced = true;
    std::unique_ptr<ReplaySession> replay;
    if (options.hash || !options.recordPath.empty() || !options.replayPath.empty() || !options.verifyPath.empty()) {
        replay = PrepareReplaySession(options);
        if (!replay) return 2;
    }
    if (!options.window) {
        // Must be set before SDL starts its video and audio. The last argument replaces values
        // already in the environment, so a run without --window opens neither a window nor a sound
        // device.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Ownership passes to the raw pointer, and the delete below ends it. The keyboard, the script
    // and the SDL variables are set up above this line because the game takes them up as it
    // starts.
    AppGame* game = app_root::CreateKorvane().release();
    // The driver holds plain pointers to the game, the session and the player, which must
    // therefore live until Run returns.
    RunDriver driver(game, options, replay.get());
    driver.SetStageClock(stageClock);
    driver.SetHumanPlayer(human.get());
    game->SetFrameObserver(&driver);
    game->SetUnpaced(options.unpaced);
    game->SetDrawing(options.draw);
    if (!options.root.empty()) game->SetProgramFolder(options.root);
    const int status = game->Run();
    delete game;
    // A failure of the game itself outranks the results below, which would describe a run that did
    // not finish.
    if (status != 0) return status;

    // A verification ends the run as soon as it knows.
    if (replay && replay->IsVerifying()) return replay->ExitCode();
    // Printed only for unpaced runs, since a paced one is held to the game's own speed.
    if (options.unpaced) std::printf("%s\n", FormatStepRate(driver.GetFramesRun(), driver.GetFrameTicks()).c_str());
    if (replay && replay->ExitCode() != 0) return 1;
    // Ending where --until-cleared or --stage-frames asked is no shortfall.
    if (options.frames != 0 && driver.GetFramesRun() < options.frames && !driver.ReachedEnd()) {
        std::fprintf(stderr, "run: %llu of %llu frames ran\n", static_cast<unsigned long long>(driver.GetFramesRun()),
                     static_cast<unsigned long long>(options.frames));
        return 1;
    }
    return driver.Failed() ? 1 : 0;
}

}  // namespace tools::run
