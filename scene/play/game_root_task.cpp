/*
 * Runs one stage from loading to its end: it loads the stage archive behind a demo, creates the
 * stage task, paces it and fades out when it is over. Update is a state machine whose requests
 * take effect through Advance on the next call: loading, creating, running, then finished or
 * failed. The stage, demo and fade are child tasks held by weak handles, so each is locked before
 * use.
 */
#include "scene/play/game_root_task.h"

#include <cstdio>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/scene_kit/fade_task.h"
#include "engine/content/content_manager.h"
#include "game/draw_keys.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "game/stage_demo_task.h"
#include "game/stage_task.h"
#include "scene/now_loading/now_loading_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::play {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;

int Param(AppGame* game, int row) { return game ? game->GetParam(row) : 0; }

}  // namespace

GameRootTask::GameRootTask(AppGame* game, game::GameContext* context)
    : AppGameTask("GameRootTask", game), group_(std::make_unique<qor::content::ContentGroup>()), context_(context) {
    // Has to be open before Start loads the archive into it.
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
        // Stage 3 gives content/stage03.pac.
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
            // Both the loading and the demo's own time must be over, so a quick load does not cut
            // the demo short.
            if (!loading && stageDemoCountdown_ <= 0) {
                if (auto demo = demo_.lock()) demo->SetState(3);
                state_.requested = kCreateStage;
            }
            break;
        }
        case kCreateStage:
            // Runs once: the request below moves the next update to kRunning, while this one falls
            // through and may already check the new stage.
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
                // Latched, so the stage stays suspended from here on; the break also skips the
                // slowdown below, which would otherwise wake it.
                replayInputSpent_ = true;
                stage->SetSuspended(true);
                break;
            }
            game::StageContext& sc = *stage->GetStageContext();
            // Slows the stage by suspending it on one update and resuming it on the next.
            // forcedSlowdown is cleared on resuming and so costs one pause; while halfSpeed stays
            // set, the updates go pause, run, pause, run.
            if (sc.forcedSlowdown || sc.halfSpeed) {
                if (!stage->IsSuspended()) {
                    stage->SetSuspended(true);
                } else {
                    stage->SetSuspended(false);
                    sc.forcedSlowdown = false;
                }
            }
            if (sc.stageEnd) {
                // Counts updates of this task, so a slowed stage does not stretch the wait.
                if (stageEndCountdown_ > 0) --stageEndCountdown_;
                if (stageEndCountdown_ <= 0) {
                    if (auto fade = fade_.lock()) {
                        // Set again on each update until the fade reports its end; kFinished is
                        // requested then, so the screen is covered first.
                        fade->SetRunning(true);
                        if (fade->IsFinished()) state_.requested = kFinished;
                    } else {
                        state_.requested = kFinished;
                    }
                }
            }
            break;
        }
        default: break;
    }
}

// False until the stage task and its context exist.
bool GameRootTask::IsPlayerOut() const {
    auto stage = stage_.lock();
    return stage && stage->GetStageContext() && stage->GetStageContext()->stageState == game::StageContext::kPlayerOut;
}

}  // namespace scene::play
