#include "scene/play/game_scene_task.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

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
#include "game/stage_demo_task.h"
#include "game/stage_task.h"
#include "replay/replay_data.h"
#include "replay/replay_recorder.h"
#include "scene/later_scenes.h"
#include "scene/name_entry/name_entry_scene_task.h"
#include "scene/now_loading/now_loading_scene_task.h"
#include "scene/play/continue_scene_task.h"
#include "scene/replay_save/replay_save_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::play {

namespace {

constexpr int kStartButton = 18;
constexpr uint32_t kBlack = 0xFF000000u;

bool IsStartTriggered() {
    qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    return input && input->IsTriggered(kStartButton);
}

int Param(AppGame* game, int row) { return game ? game->GetParam(row) : 0; }

}  // namespace

void StartNewGame(game::GameContext* context, int playKind, int mode, int playerType, bool autoBomb, int startStage) {
    if (context) context->Start(startStage, playKind, mode, playerType, autoBomb, nullptr);
}

bool StartReplay(game::GameContext* context, int playKind, int startStage, std::shared_ptr<replay::ReplayData> replay) {
    if (!context || !replay::CanStart(replay.get())) return false;
    const replay::ReplayHeader* header = replay->GetHeader();
    context->Start(startStage, playKind, header->mode, header->playerType, header->autoBomb != 0, std::move(replay));
    return true;
}

bool IsGameSceneStacked(const AppGame* game) {
    if (!game || !game->GetSceneStack()) return false;
    auto manager = GetSceneManager(game);
    return manager && game->GetSceneStack()->Contains(manager->GetGameScene());
}

bool IsReplaySavable(const game::GameContext* context) {
    return context && context->playKind == game::GameContext::kNormalPlay && context->player &&
           context->player->continueCount == 0;
}

void StampGameEnd(GameSceneTask*, game::GameContext* context) {
    if (!context) return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    context->endDate.year = static_cast<uint16_t>(local.tm_year + 1900);
    context->endDate.month = static_cast<uint8_t>(local.tm_mon + 1);
    context->endDate.day = static_cast<uint8_t>(local.tm_mday);
    context->endDate.hour = static_cast<uint8_t>(local.tm_hour);
    context->endDate.minute = static_cast<uint8_t>(local.tm_min);
    context->endDate.second = static_cast<uint8_t>(local.tm_sec);
    context->endDate.zero = 0;
    if (context->playKind != game::GameContext::kNormalPlay || !context->player) return;
    const game::GameContext::EndDate& d = context->endDate;
    context->GetRecorder()->Finish({d.year, d.month, d.day, d.hour, d.minute, d.second, 0}, context->progressIndex,
                                   context->player->score);
}

// ---------------------------------------------------------------- root

GameRootTask::GameRootTask(AppGame* game, game::GameContext* context)
    : AppGameTask("GameRootTask", game), group_(std::make_unique<qor::content::ContentGroup>()), context_(context) {
    group_->Open();
    stageEndCountdown_ = Param(game, game::PARAM_STAGE_END_WAIT_FRAMES);
}

GameRootTask::~GameRootTask() {
    // The stage's tasks go before the stage archive they use.
    RemoveAllChildren();
    group_->Release();
}

void GameRootTask::Start() {
    AppGame* game = GetAppGame();
    const int n = context_ ? context_->currentStage : 1;
    if (auto* content = app::GetContentManager(game)) {
        char name[40];
        std::snprintf(name, sizeof name, "content/stage%02d.pac", n);
        content->LoadArchive(name, group_.get());
        state_.requested = kLoading;
    }
    demo_ = AddChild(new game::StageDemoTask(game, n));
    stageDemoCountdown_ = Param(game, game::PARAM_STAGE_DEMO_FRAMES);
    fade_ = AddChild(new FadeTask(game, game::draw_key::kStageFade, FadeTask::kFadeOut, 60, kBlack, false));
}

void GameRootTask::Update(qor::GameTime*) {
    state_.Advance();
    AppGame* game = GetAppGame();
    switch (state_.current) {
        case kLoading: {
            if (stageDemoCountdown_ > 0) --stageDemoCountdown_;
            auto manager = GetSceneManager(game);
            const bool loading = manager && IsLoading(manager->GetNowLoadingScene());
            if (!loading && stageDemoCountdown_ <= 0) {
                if (auto demo = demo_.lock()) demo->SetState(3);
                state_.requested = kCreateStage;
            }
            break;
        }
        case kCreateStage:
            stage_ = AddChild(new game::StageTask(game, context_));
            state_.requested = kRunning;
            [[fallthrough]];
        case kRunning: {
            auto stage = stage_.lock();
            if (!stage || !stage->GetStageContext()) break;
            if (stage->IsStageFileMissing()) {
                state_.requested = kStageFailed;
                break;
            }
            // Playback never runs a frame the replay did not record.
            if (replayInputSpent_ || stage->IsReplayInputSpent()) {
                replayInputSpent_ = true;
                stage->SetSuspended(true);
                break;
            }
            game::StageContext& sc = *stage->GetStageContext();
            if (sc.forcedSlowdown || sc.halfSpeed) {
                if (!stage->IsSuspended()) {
                    stage->SetSuspended(true);
                } else {
                    stage->SetSuspended(false);
                    sc.forcedSlowdown = false;
                }
            }
            if (sc.stageEnd) {
                if (stageEndCountdown_ > 0) --stageEndCountdown_;
                if (stageEndCountdown_ <= 0) {
                    if (auto fade = fade_.lock()) {
                        fade->SetRunning(true);
                        if (fade->IsFinished()) state_.requested = kFinished;
                    } else {
                        state_.requested = kFinished;
                    }
                }
            }
            break;
        }
        default:
            break;
    }
}

bool GameRootTask::IsPlayerOut() const {
    auto stage = stage_.lock();
    return stage && stage->GetStageContext() && stage->GetStageContext()->stageState == game::StageContext::kPlayerOut;
}

// ---------------------------------------------------------------- demo / replay

void DemoTask::Start() { AddFadeOut(game::draw_key::kStageFade, 60, kBlack); }

void DemoTask::RunOut() {
    if (IsLeaving()) return;
    countdown_ = 0;
    RequestFadeOut();
}

ScreenTask::Next DemoTask::UpdateShowing() {
    if (countdown_ < 1) return Next::kStay;
    --countdown_;
    if (countdown_ >= 1 && IsStartTriggered()) {
        PlaySEForTask(1, this);
        return Next::kFadeOut;
    }
    return countdown_ == 0 ? Next::kFadeOut : Next::kStay;
}

void ReplayTask::Start() { AddFadeOut(game::draw_key::kStageFade, 60, kBlack); }

ScreenTask::Next ReplayTask::UpdateShowing() {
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

GameSceneTask::~GameSceneTask() {
    RemoveAllChildren();
    group_->Release();
}

SceneTask* GameSceneTask::Scene(int id) const {
    auto manager = GetSceneManager(GetAppGame());
    return manager ? manager->GetScene(id) : nullptr;
}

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
    state_ = kNotStacked;
    RemoveAllChildren();
}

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
        demo_ = AddChild(new DemoTask(game, Param(game, game::PARAM_DEMO_PLAY_STAGES + context_->currentStage)));
    }
    state_ = kShowNowLoading;
}

void GameSceneTask::RemoveGameRoot() {
    RemoveChild(root_);
    root_.reset();
}

void GameSceneTask::RequestRestart() {
    if (state_ == kPlaying) state_ = kRestartGame;
}

void GameSceneTask::RequestReload() {
    if (state_ == kPlaying) state_ = kReloadStage;
}

void GameSceneTask::RequestLeave() {
    if (state_ == kPlaying) state_ = kLeave;
}

void GameSceneTask::PopUntilTop(SceneStack* stack) {
    if (!stack || !stack->Contains(this)) return;
    for (int i = 0; i < kMaxPops && stack->Top() != this; ++i) stack->Pop();
}

void GameSceneTask::PopUntilGone(SceneStack* stack) {
    if (!stack) return;
    for (int i = 0; i < kMaxPops && stack->Contains(this); ++i) stack->Pop();
}

bool GameSceneTask::StartPressed() const { return IsStartTriggered(); }

std::u16string GameSceneTask::UserName() const {
    const AppSettings* settings = GetAppGame() ? GetAppGame()->GetSettings() : nullptr;
    std::u16string name;
    // The setting fills at most its 16 units, ended or not.
    for (size_t i = 0; settings && i < std::size(settings->userName) && settings->userName[i] != 0; ++i)
        name.push_back(settings->userName[i]);
    return name;
}

void GameSceneTask::CheckSceneChange(SceneStack* stack) {
    switch (state_) {
        case kShowNowLoading:
            if (SceneTask* loading = Scene(kNowLoadingScene); loading && !stack->Contains(loading)) stack->Push(loading);
            state_ = kWaitStageStart;
            break;
        case kPlaying:
            switch (context_->playKind) {
                case game::GameContext::kNormalPlay: CheckPlayInput(stack); break;
                case game::GameContext::kDemonstration: CheckDemoEnd(stack); break;
                case game::GameContext::kTraining: CheckTrainingInput(stack); break;
                case game::GameContext::kReplayPlayback: CheckReplayInput(stack); break;
                default: break;
            }
            break;
        case kPushEnding:
            stack->Push(Scene(kEndingScene));
            state_ = kWaitEnding;
            break;
        case kWaitEnding:
            if (stack->Contains(Scene(kEndingScene))) return;
            state_ = kStampEnd;
            break;
        case kStampEnd:
            StampGameEnd(this, context_.get());
            state_ = context_->playKind == game::GameContext::kNormalPlay ? kCheckRanking : kLeave;
            break;
        case kCheckRanking: {
            ScoreData* scores = GetAppGame() ? GetAppGame()->GetScoreData() : nullptr;
            const int64_t score = static_cast<int64_t>(std::min<uint64_t>(context_->player->score, INT64_MAX));
            const int rank = scores ? scores->GetRankPosition(context_->mode, score) : 5;
            auto* entry = static_cast<name_entry::NameEntrySceneTask*>(Scene(kNameEntryScene));
            if (rank > 4 || !entry) {
                state_ = kCheckReplaySave;
            } else {
                name_entry::PrepareNameEntry(UserName().c_str(), rank, entry, context_.get());
                stack->Push(entry);
                state_ = kWaitNameEntry;
            }
            break;
        }
        case kWaitNameEntry: {
            SceneTask* entry = Scene(kNameEntryScene);
            if (stack->Contains(entry)) return;
            std::u16string name;
            if (entry) name = static_cast<name_entry::NameEntrySceneTask*>(entry)->GetEnteredName();
            if (AppSettings* settings = GetAppGame() ? GetAppGame()->GetSettings() : nullptr) {
                std::memset(settings->userName, 0, sizeof settings->userName);
                const size_t units = std::min<size_t>(name.size(), 15);
                for (size_t i = 0; i < units; ++i) settings->userName[i] = name[i];
            }
            if (ScoreData* scores = GetAppGame() ? GetAppGame()->GetScoreData() : nullptr)
                scores->Insert(context_->mode, context_->playerType, context_->progressIndex,
                               static_cast<int64_t>(std::min<uint64_t>(context_->player->score, INT64_MAX)),
                               name.c_str());
            state_ = kCheckReplaySave;
            break;
        }
        case kCheckReplaySave:
            if (auto* save = static_cast<replay_save::ReplaySaveSceneTask*>(Scene(kReplaySaveScene));
                save && IsReplaySavable(context_.get())) {
                replay_save::PrepareReplaySave(UserName().c_str(), save, context_.get());
                stack->Push(save);
                state_ = kWaitReplaySave;
            } else {
                state_ = kLeave;
            }
            break;
        case kWaitReplaySave:
            if (stack->Contains(Scene(kReplaySaveScene))) return;
            state_ = kLeave;
            break;
        case kLeave:
            PopUntilGone(stack);
            break;
        default:
            break;
    }
}

void GameSceneTask::CheckPlayInput(SceneStack* stack) {
    auto root = root_.lock();
    if (!root) return;
    if (root->IsPlayerOut()) {
        if (!continueAsked_) {
            continueAsked_ = true;
            stack->Push(Scene(kContinueScene));
        }
        return;
    }
    auto stage = root->GetStageTask();
    if (stage && stage->GetStageContext()->running && pauseLock_ < 1 && StartPressed()) {
        pauseLock_ = Param(GetAppGame(), game::PARAM_INVALID_PAUSE_FRAMES);
        stack->Push(Scene(kPauseScene));
    }
}

void GameSceneTask::CheckTrainingInput(SceneStack* stack) {
    auto root = root_.lock();
    auto stage = root ? root->GetStageTask() : nullptr;
    if (!stage) return;
    if (stage->GetStageContext()->stageState == game::StageContext::kPlayerOut) {
        if (!continueAsked_) {
            continueAsked_ = true;
            stack->Push(Scene(kContinueScene));
        }
        return;
    }
    if (stage->GetStageContext()->running && pauseLock_ < 1 && StartPressed()) {
        pauseLock_ = Param(GetAppGame(), game::PARAM_INVALID_PAUSE_FRAMES);
        stack->Push(Scene(kPauseScene));
    }
}

void GameSceneTask::CheckReplayInput(SceneStack* stack) {
    auto replay = replayTask_.lock();
    if (replay && replay->IsDone()) {
        PopUntilGone(stack);
        return;
    }
    auto root = root_.lock();
    auto stage = root ? root->GetStageTask() : nullptr;
    if (!stage) return;
    if (stage->GetStageContext()->stageState == game::StageContext::kPlayerOut) return;
    if (stage->GetStageContext()->running && pauseLock_ < 1 && StartPressed()) {
        pauseLock_ = Param(GetAppGame(), game::PARAM_INVALID_PAUSE_FRAMES);
        stack->Push(Scene(kReplayMenuScene));
    }
}

void GameSceneTask::CheckDemoEnd(SceneStack* stack) {
    auto demo = demo_.lock();
    auto root = root_.lock();
    if (demo && root && root->IsReplayInputSpent()) demo->RunOut();
    if (demo && demo->IsDone()) {
        const bool leftWithStart = demo->GetCountdown() > 0;
        PopUntilGone(stack);
        if (leftWithStart) result_ = kDemoLeft;
    }
}

void GameSceneTask::Update(qor::GameTime*) {
    if (state_ != kPlaying) pauseLock_ = 0;
    switch (state_) {
        case kWaitStageStart: {
            auto root = root_.lock();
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
                const int r = cont ? cont->GetResult() : 0;
                if (r == ContinueSceneTask::kContinue) {
                    continueAsked_ = false;
                    stage->RequestContinue();
                } else if (r == ContinueSceneTask::kGiveUp) {
                    continueAsked_ = false;
                    RemoveGameRoot();
                    state_ = kStampEnd;
                }
            } else if (root->GetTaskState().current == GameRootTask::kFinished) {
                state_ = kStageCleared;
            }
            break;
        }
        case kRestartGame:
            RemoveGameRoot();
            context_->Restart();
            CreateGameTasks();
            break;
        case kReloadStage:
            RemoveGameRoot();
            CreateGameTasks();
            break;
        case kStageCleared:
            RemoveGameRoot();
            context_->currentStage += 1;
            context_->progressIndex = 2 * context_->currentStage;
            if (context_->IsGameCleared()) {
                state_ = context_->playKind == game::GameContext::kNormalPlay ? kPushEnding : kLeave;
            } else if (context_->playKind == game::GameContext::kTraining) {
                state_ = kLeave;
            } else if (context_->replayData && !context_->replayData->GetSlot(context_->currentStage)) {
                // A replay ends with the last stage it recorded.
                state_ = kLeave;
            } else {
                CreateGameTasks();
            }
            break;
        default:
            break;
    }
}

}  // namespace scene::play
