/*
 * Runs the main menu in two layers. MainMenuTask shows the pages, turns a menu command into a
 * result and fades out. MainMenuSceneTask collects that result once the task is done, then either
 * pops itself with an answer for the scene below or pushes another scene and waits until it has
 * left the stack. The same task is shown again after such a trip, so its result has to be cleared
 * each time.
 */
#include "scene/main_menu/main_menu_scene_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/game.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"
#include "game/game_context.h"
#include "replay/replay_data.h"
#include "scene/main_menu/main_menu_manager.h"
#include "scene/play/game_scene_task.h"
#include "scene/ranking/ranking_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::main_menu {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

}  // namespace

// ---------------------------------------------------------------- screen task

MainMenuTask::MainMenuTask(AppGame* game) : ScreenTask("MainMenuTask", game) {}

MainMenuTask::~MainMenuTask() = default;

void MainMenuTask::Start() {
    RegisterDraw(0);
    AppGame* game = GetAppGame();
    SoundManager* sound = app::GetSoundManager(game);
    if (app::GetContentManager(game) && sound) {
        background_ = app::GetTexture(game, "menu.png");
        font_ = app::GetSpriteFont(game, "font0p.font");
        music_ = sound->PlayBGM("title.ogg", 0);
        AddFades(1, kFadeFrames, kBlack, true);
    }
    // Built even without content or sound, since UpdateShowing uses the manager unchecked.
    manager_ = std::make_unique<MainMenuManager>(game);
    manager_->Build();
}

// OnFadedOut released the old cue, so the music begins again with a new one.
void MainMenuTask::OnShowAgain() {
    if (SoundManager* sound = app::GetSoundManager(GetAppGame())) music_ = sound->PlayBGM("title.ogg", 0);
}

// Clearing the result keeps DispatchMenuResult from acting on the same choice twice.
void MainMenuTask::Restart() {
    ShowAgain();
    result_ = kNone;
    argument_ = 0;
}

// Maps ranges of ids to one result plus an argument. Replay slots count from 0 and stages from 1:
// id 17 gives slot 3 (17 - 14), id 32 gives stage 3 (32 - 30 + 1). An id not listed here gives
// kNone and the menu stays open.
int MainMenuTask::ResultOf(int id, int* argument) {
    *argument = 0;
    if (id == command::kGame) return kGame;
    if (id == command::kTrainingStart) return kTraining;
    if (id >= command::kFirstReplaySlot && id <= command::kLastReplaySlot) {
        *argument = id - command::kFirstReplaySlot;
        return kReplay;
    }
    if (id == command::kRanking) return kRanking;
    if (id == command::kExitGame) return kQuit;
    if (id >= command::kFirstStage && id <= command::kLastStage) {
        *argument = id - command::kFirstStage + 1;
        return kDebugStage;
    }
    if (id == command::kEnding) return kEnding;
    return kNone;
}

ScreenTask::Next MainMenuTask::UpdateShowing() {
    // Input is read here only: fades and waits ignore it.
    manager_->Update();
    int argument = 0;
    // An empty manager means the last page was closed, and this wins over a waiting command.
    // Taking the command also clears it, so it is acted on once.
    const int result = manager_->IsEmpty() ? kReturnToTitle : ResultOf(manager_->TakeLastCommand(), &argument);
    if (result == kNone) return Next::kStay;
    result_ = result;
    argument_ = argument;
    return Next::kFadeOut;
}

void MainMenuTask::OnFadeOut() {
    if (music_) music_->Stop(kMusicFadeTicks);
}

void MainMenuTask::OnFadedOut() { music_.Release(); }

void MainMenuTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (batch && background_) {
        const qor::graphics::RectangleF source{0, 0, 480, 640};
        batch->Begin();
        batch->Draw(background_.get(), {0, 0}, &source, 0xFFFFFFFFu, 0.0f, {0, 0}, {1, 1}, 0.0f,
                    qor::graphics::kBlendAlpha, qor::graphics::kFilterPoint);
        batch->End();
    }
    // Drawn after the background's batch has ended, so the pages lie over the picture; they appear
    // without a background too.
    if (manager_) manager_->Draw();
}

// ---------------------------------------------------------------- scene

SceneTask* MainMenuSceneTask::Scene(int id) const {
    auto manager = GetSceneManager(GetAppGame());
    return manager ? manager->GetScene(id) : nullptr;
}

// Resets what the last visit left, so a pop without a choice reads as a return to the title and no
// old stage is passed on.
MainMenuTask* MainMenuSceneTask::CreateTask() {
    state_ = kMenuShown;
    result_ = kToTitle;
    chosenStage_ = 0;
    return new MainMenuTask(GetAppGame());
}

// Shows the table at rankingCounter_, which the caller sets first. Without a ranking scene the
// menu is simply shown again, so the scene never waits for something that was not pushed.
void MainMenuSceneTask::PushRanking(SceneStack* stack) {
    auto* ranking = static_cast<ranking::RankingSceneTask*>(Scene(kRankingScene));
    if (!ranking) {
        state_ = kMenuShown;
        return;
    }
    ranking->SetTable(rankingCounter_);
    // Only a decide button leaves the table here.
    ranking->SetCountdownEnabled(false);
    stack->Push(ranking);
    state_ = kWaitRanking;
}

void MainMenuSceneTask::DispatchMenuResult(SceneStack* stack) {
    auto task = GetTask();
    // A task that is done but holds kNone has nothing to dispatch, so only a finished fade-out
    // with a stored result gets past here.
    if (!task || !task->IsDone() || task->GetResult() == MainMenuTask::kNone) return;
    const int result = task->GetResult();
    const int argument = task->GetResultArgument();
    // Restart clears both values, so they are copied first. As it runs before the switch, a case
    // that breaks without a push or a pop leaves the menu coming back by itself.
    task->Restart();
    auto manager = GetSceneManager(GetAppGame());
    play::GameSceneTask* gameScene = manager ? manager->GetGameScene() : nullptr;
    AppSettings* settings = GetAppGame() ? GetAppGame()->GetSettings() : nullptr;
    switch (result) {
        case MainMenuTask::kGame:
            // Set before the pop, because the scene below reads the result once this one has left
            // the stack.
            result_ = kGame;
            stack->Pop();
            break;
        case MainMenuTask::kTraining: {
            if (!gameScene || !settings) break;
            // A stored stage of 0 or less starts at stage 1.
            const int stage = settings->trainingStartStage > 0 ? settings->trainingStartStage : 1;
            play::StartNewGame(gameScene->GetGameContext(), game::GameContext::kTraining, settings->trainingMode,
                               settings->trainingPlayerType, settings->trainingBombMode != 0, stage);
            stack->Push(gameScene);
            state_ = kWaitGame;
            break;
        }
        case MainMenuTask::kReplay: {
            if (!gameScene) break;
            std::shared_ptr<replay::ReplayData> replay = gameScene->GetReplay();
            // Parsed first: playback starts at the first recorded stage. A
            // replay the game cannot start leaves the menu as it was.
            if (!replay::CanStart(replay.get()) ||
                !play::StartReplay(gameScene->GetGameContext(), game::GameContext::kReplayPlayback,
                                   replay->GetFirstStage(), replay))
                break;
            stack->Push(gameScene);
            state_ = kWaitGame;
            break;
        }
        case MainMenuTask::kRanking:
            // The tables are shown one after another from 0; CheckSceneChange pushes the rest.
            rankingCounter_ = 0;
            PushRanking(stack);
            break;
        case MainMenuTask::kReturnToTitle:
            result_ = kToTitle;
            stack->Pop();
            break;
        case MainMenuTask::kQuit:
            // The normal shutdown follows and saves the settings and rankings.
            qor::Game::Exit();
            break;
        case MainMenuTask::kDebugStage:
            result_ = kDebugStage;
            // The stage counts from 1, as ResultOf made it; the hub passes it on to mode select.
            chosenStage_ = argument;
            stack->Pop();
            break;
        case MainMenuTask::kEnding:
            // state_ changes only with the push, so without an ending scene the menu stays in
            // charge.
            if (SceneTask* ending = Scene(kEndingScene)) {
                stack->Push(ending);
                state_ = kWaitEnding;
            }
            break;
        default: break;
    }
}

// In the waiting states nothing happens until the pushed scene is off the stack; then the menu
// takes over again, except after a game left for the title.
void MainMenuSceneTask::CheckSceneChange(SceneStack* stack) {
    switch (state_) {
        case kMenuShown: DispatchMenuResult(stack); break;
        case kWaitGame: {
            auto manager = GetSceneManager(GetAppGame());
            play::GameSceneTask* gameScene = manager ? manager->GetGameScene() : nullptr;
            if (gameScene && stack->Contains(gameScene)) return;
            // The menu pops as well, so the player does not stop at it on the way to the title.
            // result_ still holds kToTitle from CreateTask, as the choices that change it pop the
            // scene at once.
            if (gameScene && gameScene->GetResult() == play::GameSceneTask::kToTitle)
                stack->Pop();
            else
                state_ = kMenuShown;
            break;
        }
        case kWaitRanking:
            if (stack->Contains(Scene(kRankingScene))) return;
            // Counts the table just closed. With n tables, PushRanking runs for 0 to n - 1, and
            // closing the last one makes the counter n and returns to the menu.
            if (++rankingCounter_ >= kRankingTables)
                state_ = kMenuShown;
            else
                PushRanking(stack);
            break;
        case kWaitEnding:
            if (!stack->Contains(Scene(kEndingScene))) state_ = kMenuShown;
            break;
        default: break;
    }
}

}  // namespace scene::main_menu
