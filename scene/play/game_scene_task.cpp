/*
 * Drives a game stage by stage as a state machine split over two calls: Update removes and builds
 * stage trees, while CheckSceneChange pushes and pops scenes; both move state_ on. A stage gets
 * its own GameRootTask, whose task state tells the scene that loading has ended, that the stage is
 * finished or that it failed. The GameContext outlives these trees and carries stage number, play
 * kind and replay from one to the next. Demonstrations and replays add a task that fades the stage
 * out, and the scene leaves the stack once that task is done.
 */
#include "scene/play/game_scene_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/content/content_manager.h"
#include "engine/input/input_manager.h"
#include "game/draw_keys.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "replay/replay_data.h"
#include "scene/play/continue_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::play {

namespace {

constexpr int kStartButton = 18;
constexpr uint32_t kBlack = 0xFF000000u;

bool IsStartTriggered() {
    qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    return input && input->IsTriggered(kStartButton);
}

// Without a game a parameter reads as 0, so a demonstration's countdown or a pause lock taken from
// it starts at 0.
int Param(AppGame* game, int row) { return game ? game->GetParam(row) : 0; }

}  // namespace

// CheckPlayInput returns on -1 before it looks at the player or START, so such a play kind gets
// neither a menu nor the continue screen.
int MenuSceneOf(int playKind) {
    switch (playKind) {
        case game::GameContext::kNormalPlay:
        case game::GameContext::kTraining: return kPauseScene;
        case game::GameContext::kReplayPlayback: return kReplayMenuScene;
        default: return -1;
    }
}

void StartNewGame(game::GameContext* context, int playKind, int mode, int playerType, bool autoBomb, int startStage) {
    if (context) context->Start(startStage, playKind, mode, playerType, autoBomb, nullptr);
}

bool StartReplay(game::GameContext* context, int playKind, int startStage, std::shared_ptr<replay::ReplayData> replay) {
    // The header is used unchecked below, so this test has to come first.
    if (!context || !replay::CanStart(replay.get())) return false;
    const replay::ReplayHeader* header = replay->GetHeader();
    // The header belongs to the replay object, not to the shared_ptr, so it stays readable
    // although the pointer is moved in the same call.
    context->Start(startStage, playKind, header->mode, header->playerType, header->autoBomb != 0, std::move(replay));
    return true;
}

bool IsGameSceneStacked(const AppGame* game) {
    if (!game || !game->GetSceneStack()) return false;
    auto manager = GetSceneManager(game);
    return manager && game->GetSceneStack()->Contains(manager->GetGameScene());
}

// ---------------------------------------------------------------- demo / replay

void DemoTask::Start() { AddFadeOut(game::draw_key::kStageFade, 60, kBlack); }

// A task that is already leaving keeps its countdown, so a START pressed just before still counts
// as the reason for the end.
void DemoTask::RunOut() {
    if (IsLeaving()) return;
    countdown_ = 0;
    RequestFadeOut();
}

ScreenTask::Next DemoTask::UpdateShowing() {
    // With a countdown that starts below 1 neither time nor START ends the demonstration here;
    // RunOut still can.
    if (countdown_ < 1) return Next::kStay;
    --countdown_;
    // START is not read in the frame that ends the countdown. A press on the step from 2 to 1
    // leaves 1 behind, while the step from 1 to 0 ends the demonstration by time and leaves 0.
    if (countdown_ >= 1 && IsStartTriggered()) {
        PlaySEForTask(1, this);
        return Next::kFadeOut;
    }
    return countdown_ == 0 ? Next::kFadeOut : Next::kStay;
}

void ReplayTask::Start() { AddFadeOut(game::draw_key::kStageFade, 60, kBlack); }

ScreenTask::Next ReplayTask::UpdateShowing() {
    // The root is looked up anew in each update because the scene replaces it per stage; while
    // there is none the task just stays.
    auto root = scene_ ? scene_->GetGameRootTask() : nullptr;
    return root && (root->IsPlayerOut() || root->IsReplayInputSpent()) ? Next::kFadeOut : Next::kStay;
}

// ---------------------------------------------------------------- scene

GameSceneTask::GameSceneTask(AppGame* game)
    : SceneTask("GameSceneTask", game),
      group_(std::make_unique<qor::content::ContentGroup>()),
      context_(std::make_unique<game::GameContext>(game)) {
    pauseLock_ = Param(game, game::PARAM_INVALID_PAUSE_FRAMES);
}

// The root task keeps a plain pointer to context_, and this class's members are destroyed before
// its base class, so the children have to go here, while the context still exists.
GameSceneTask::~GameSceneTask() {
    RemoveAllChildren();
    group_->Release();
}

SceneTask* GameSceneTask::Scene(int id) const {
    auto manager = GetSceneManager(GetAppGame());
    return manager ? manager->GetScene(id) : nullptr;
}

// The context must have been started before the push, because CreateGameTasks reads its play kind
// and current stage.
void GameSceneTask::OnPush(SceneStack*) {
    group_->Open();
    if (auto* content = app::GetContentManager(GetAppGame())) content->LoadArchive("content/game.pac", group_.get());
    AddChild(new FadeTask(GetAppGame(), 0, FadeTask::kFadeOut, 1, kBlack, true));
    result_ = kNormalEnd;
    CreateGameTasks();
}

void GameSceneTask::OnPop(SceneStack*) {
    root_.reset();
    group_->Release();
    // From here on the restart, reload and leave requests are ignored, as they need kPlaying.
    state_ = kNotStacked;
    RemoveAllChildren();
}

// Setting root_ does not remove an earlier tree, so a caller that rebuilds runs RemoveGameRoot
// first. The new state makes CheckSceneChange put up the loading scene.
void GameSceneTask::CreateGameTasks() {
    AppGame* game = GetAppGame();
    root_ = AddChild(new GameRootTask(game, context_.get()));
    continueAsked_ = false;
    // One replay or demo task at a time: an earlier stage's would run on and
    // fade the new stage out when its own countdown ends.
    if (context_->playKind == game::GameContext::kReplayPlayback) {
        RemoveChild(replayTask_);
        replayTask_ = AddChild(new ReplayTask(game, this));
    }
    if (context_->playKind == game::GameContext::kDemonstration) {
        RemoveChild(demo_);
        // Each stage has its own row for the length of its demonstration: stage 3 reads the row 3
        // after PARAM_DEMO_PLAY_STAGES.
        demo_ = AddChild(new DemoTask(game, Param(game, game::PARAM_DEMO_PLAY_STAGES + context_->currentStage)));
    }
    state_ = kShowNowLoading;
}

void GameSceneTask::RemoveGameRoot() {
    RemoveChild(root_);
    root_.reset();
}

// The three requests only change the state; Update or CheckSceneChange acts on it later. The first
// one leaves kPlaying, so a second one before the stage plays again is dropped.
void GameSceneTask::RequestRestart() {
    if (state_ == kPlaying) state_ = kRestartGame;
}

void GameSceneTask::RequestReload() {
    if (state_ == kPlaying) state_ = kReloadStage;
}

void GameSceneTask::RequestLeave() {
    if (state_ == kPlaying) state_ = kLeave;
}

// Both pops are bounded by the number of scenes: no more can be above this one.
void GameSceneTask::PopUntilTop(SceneStack* stack) {
    // On a stack without this scene the loop would pop unrelated scenes until its bound, hence the
    // Contains test.
    if (!stack || !stack->Contains(this)) return;
    for (int i = 0; i < kSceneCount && stack->Top() != this; ++i) stack->Pop();
}

void GameSceneTask::PopUntilGone(SceneStack* stack) {
    if (!stack) return;
    for (int i = 0; i < kSceneCount && stack->Contains(this); ++i) stack->Pop();
}

bool GameSceneTask::StartPressed() const { return IsStartTriggered(); }

void GameSceneTask::CheckSceneChange(SceneStack* stack) {
    switch (state_) {
        case kShowNowLoading:
            if (SceneTask* loading = Scene(kNowLoadingScene); loading && !stack->Contains(loading))
                stack->Push(loading);
            // The state moves on even when no loading scene was found or it is already stacked, so
            // the stage start never waits for the push.
            state_ = kWaitStageStart;
            break;
        case kPlaying:
            if (context_->playKind == game::GameContext::kDemonstration)
                CheckDemoEnd(stack);
            else
                CheckPlayInput(stack);
            break;
        // States such as kWaitStageStart and kRestartGame come through here too, not just those
        // after the last stage.
        default: CheckEndOfGame(stack); break;
    }
}

void GameSceneTask::CheckPlayInput(SceneStack* stack) {
    const int menu = MenuSceneOf(context_->playKind);
    if (menu < 0) return;
    const bool playback = context_->playKind == game::GameContext::kReplayPlayback;
    // This is asked before the root is needed, so a replay that has faded out still leaves when
    // its stage tree is already gone.
    if (auto task = replayTask_.lock(); playback && task && task->IsDone()) {
        PopUntilGone(stack);
        return;
    }
    auto root = root_.lock();
    auto stage = root ? root->GetStageTask() : nullptr;
    if (!stage) return;
    if (root->IsPlayerOut()) {
        // A game asks whether to go on; a replay's own task fades it out.
        if (!playback && !continueAsked_) {
            continueAsked_ = true;
            stack->Push(Scene(kContinueScene));
        }
        // While the player is out START opens no menu, in a replay either.
        return;
    }
    if (stage->GetStageContext()->running && pauseLock_ < 1 && StartPressed()) {
        pauseLock_ = Param(GetAppGame(), game::PARAM_INVALID_PAUSE_FRAMES);
        stack->Push(Scene(menu));
    }
}

void GameSceneTask::CheckDemoEnd(SceneStack* stack) {
    auto demo = demo_.lock();
    auto root = root_.lock();
    // RunOut only asks for the fade, so the scene stays until IsDone. Calling it again in later
    // frames does nothing, because the task is then leaving.
    if (demo && root && root->IsReplayInputSpent()) demo->RunOut();
    if (demo && demo->IsDone()) {
        // Running out and counting down both leave 0, so a value above 0 means START.
        const bool leftWithStart = demo->GetCountdown() > 0;
        PopUntilGone(stack);
        if (leftWithStart) result_ = kDemoLeft;
    }
}

void GameSceneTask::Update(qor::GameTime*) {
    // Dropping the lock outside kPlaying keeps a rebuilt stage from inheriting what the last menu
    // left.
    if (state_ != kPlaying) pauseLock_ = 0;
    switch (state_) {
        case kWaitStageStart: {
            auto root = root_.lock();
            // Anything but kLoading counts, so a failed stage also passes through kPlaying, where
            // the next update handles it.
            if (root && root->GetTaskState().current != GameRootTask::kLoading) state_ = kPlaying;
            break;
        }
        case kPlaying: {
            if (pauseLock_ > 0) --pauseLock_;
            auto root = root_.lock();
            if (!root) break;
            if (root->GetTaskState().current == GameRootTask::kStageFailed) {
                // No stage to play: leave the game the way it came.
                RemoveGameRoot();
                state_ = kLeave;
                break;
            }
            auto stage = root->GetStageTask();
            if (stage && continueAsked_) {
                auto* cont = static_cast<ContinueSceneTask*>(Scene(kContinueScene));
                // A result other than the two below leaves continueAsked_ set, so the answer is
                // looked for again in the next update. Until then kFinished is not looked at while
                // the stage exists.
                const int r = cont ? cont->GetResult() : 0;
                if (r == ContinueSceneTask::kContinue) {
                    continueAsked_ = false;
                    stage->RequestContinue();
                } else if (r == ContinueSceneTask::kGiveUp) {
                    continueAsked_ = false;
                    RemoveGameRoot();
                    // Giving up goes straight to kStampEnd and so passes over kPushEnding.
                    state_ = kStampEnd;
                }
            } else if (root->GetTaskState().current == GameRootTask::kFinished) {
                state_ = kStageCleared;
            }
            break;
        }
        case kRestartGame:
            RemoveGameRoot();
            // The context is reset after the old tree, which points to it, is gone and before the
            // new one is built from it.
            context_->Restart();
            CreateGameTasks();
            break;
        // The stage built is whatever currentStage holds now, which is how the replay menu moves
        // between stages.
        case kReloadStage:
            RemoveGameRoot();
            CreateGameTasks();
            break;
        case kStageCleared:
            RemoveGameRoot();
            // The number goes up before the tests below, so they judge the stage to come. After
            // stage 2 currentStage is 3 and progressIndex is 6.
            context_->currentStage += 1;
            context_->progressIndex = 2 * context_->currentStage;
            if (context_->IsGameCleared()) {
                state_ = context_->playKind == game::GameContext::kNormalPlay ? kPushEnding : kLeave;
            } else if (context_->playKind == game::GameContext::kTraining) {
                // Training covers a single stage, so it leaves even when more stages follow.
                state_ = kLeave;
            } else if (context_->replayData && !context_->replayData->GetSlot(context_->currentStage)) {
                // A replay ends with the last stage it recorded.
                state_ = kLeave;
            } else {
                CreateGameTasks();
            }
            break;
        default: break;
    }
}

}  // namespace scene::play
