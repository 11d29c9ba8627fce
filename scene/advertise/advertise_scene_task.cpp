/*
 * Drives the bottom scene of the stack as a state machine. Each state past the first check waits
 * for one scene; when that scene has left the stack, CheckSceneChange reads its outcome with Read,
 * asks NextHubStep for the move, prepares the target scene and pushes it. WaitedScene and
 * NextHubStep depend on their arguments alone, so the flow can be followed without a running game.
 * The first check differs: it starts a pending game request or else pushes the now-loading scene.
 * The ranking table and the demonstration counter live in members and carry over from step to
 * step.
 */
#include "scene/advertise/advertise_scene_task.h"

#include <algorithm>
#include <cstdio>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/content/content_manager.h"
#include "game/game_context.h"
#include "replay/replay_data.h"
#include "scene/main_menu/main_menu_scene_task.h"
#include "scene/mode_select/mode_select_scene_task.h"
#include "scene/play/game_scene_task.h"
#include "scene/ranking/ranking_scene_task.h"
#include "scene/scene_manager_task.h"
#include "scene/title/title_scene_task.h"

namespace scene::advertise {

// Two pairs of states share a scene: the ranking scene serves the attract loop and a finished
// game, the game scene serves demonstrations and real play. So the state, not the scene, decides
// what follows. kNotStacked and kFirstCheck wait for nothing and give -1.
int WaitedScene(int state) {
    switch (state) {
        case kWaitNowLoading: return kNowLoadingScene;
        case kWaitLogo: return kLogoScene;
        case kWaitTitle: return kTitleScene;
        case kWaitAttractRanking:
        case kWaitGameRanking: return kRankingScene;
        case kWaitDemonstration:
        case kWaitGame: return kGameScene;
        case kWaitMainMenu: return kMainMenuScene;
        case kWaitModeSelect: return kModeSelectScene;
        default: return -1;
    }
}

// Touches no member and no scene: side effects are only asked for through the step's flags, and
// CheckSceneChange carries them out before the push.
HubStep NextHubStep(int state, const HubReading& r, int rankingTable) {
    // Captures by reference, so a case that changes rankingTable before calling this gets the new
    // value into its step.
    auto to = [&](int scene, int next) {
        HubStep s;
        s.push = scene;
        s.next = next;
        s.rankingTable = rankingTable;
        return s;
    };
    switch (state) {
        case kWaitNowLoading: return to(kLogoScene, kWaitLogo);
        case kWaitLogo: return to(kTitleScene, kWaitTitle);
        case kWaitTitle: {
            // A title that ended without timing out was left by the player, so it leads to the
            // menu; only the timeout starts a demonstration.
            if (!r.timedOut) return to(kMainMenuScene, kWaitMainMenu);
            HubStep s = to(kGameScene, kWaitDemonstration);
            s.startDemonstration = true;
            return s;
        }
        case kWaitAttractRanking: {
            // The table moves on even when a button cut the loop short; the
            // next demonstration starts it at 0 again.
            rankingTable += 1;
            if (!r.timedOut) return to(kTitleScene, kWaitTitle);
            // A demonstration leads to table 0; its timeout makes 1, which is shown too; the next
            // timeout makes 2, which fails this test and goes back to the logo.
            if (rankingTable < 2) return to(kRankingScene, kWaitAttractRanking);
            return to(kLogoScene, kWaitLogo);
        }
        // Unlike the attract loop, this shows the one table of the game just played and never
        // moves on to another.
        case kWaitGameRanking: return r.timedOut ? to(kLogoScene, kWaitLogo) : to(kTitleScene, kWaitTitle);
        case kWaitDemonstration: {
            if (r.gameResult == play::GameSceneTask::kDemoLeft) return to(kTitleScene, kWaitTitle);
            rankingTable = 0;
            return to(kRankingScene, kWaitAttractRanking);
        }
        case kWaitMainMenu: {
            if (r.mainMenuResult == main_menu::MainMenuSceneTask::kGame) return to(kModeSelectScene, kWaitModeSelect);
            // Takes the same way as a normal game, but the flag has the caller hand the menu's
            // stage to mode select first.
            if (r.mainMenuResult == main_menu::MainMenuSceneTask::kDebugStage) {
                HubStep s = to(kModeSelectScene, kWaitModeSelect);
                s.passChosenStage = true;
                return s;
            }
            return to(kTitleScene, kWaitTitle);
        }
        case kWaitModeSelect: return to(kGameScene, kWaitGame);
        case kWaitGame: {
            if (r.gameResult == play::GameSceneTask::kToMainMenu) return to(kMainMenuScene, kWaitMainMenu);
            if (r.gameResult == play::GameSceneTask::kToTitle) return to(kTitleScene, kWaitTitle);
            // The game's mode doubles as the index of the ranking table to show.
            rankingTable = r.gameMode;
            return to(kRankingScene, kWaitGameRanking);
        }
        // States without a waited scene stay where they are: push keeps its -1 and the table is
        // handed back unchanged.
        default: {
            HubStep s;
            s.next = state;
            s.rankingTable = rankingTable;
            return s;
        }
    }
}

// For example 0 gives 1, 3 stays 3 and 9 gives 5.
int DemonstrationCount(int param) {
    // 0 would divide by zero, and past 5 the demonstration frames would be
    // read from rows that are not theirs.
    return std::clamp(param, 1, 5);
}

AdvertiseSceneTask::AdvertiseSceneTask(AppGame* game)
    : SceneTask("AdvertiseSceneTask", game), group_(std::make_unique<qor::content::ContentGroup>()) {}

// Children go before the group, as they may still use content it holds; OnPop keeps the same
// order. A scene popped earlier has its group released a second time here.
AdvertiseSceneTask::~AdvertiseSceneTask() {
    RemoveAllChildren();
    group_->Release();
}

SceneTask* AdvertiseSceneTask::Scene(int id) const {
    auto manager = GetSceneManager(GetAppGame());
    return manager ? manager->GetScene(id) : nullptr;
}

// Without a content manager the state stays kNotStacked, and CheckSceneChange then does nothing.
void AdvertiseSceneTask::OnPush(SceneStack*) {
    auto* content = app::GetContentManager(GetAppGame());
    if (!content) return;
    group_->Open();
    // The demonstrations.
    content->LoadArchive("content/advertise.pac", group_.get());
    AddChild(new FadeTask(GetAppGame(), 0, FadeTask::kFadeOut, 1, 0xFF000000u, true));
    state_ = kFirstCheck;
}

// The demonstration counter, the ranking table and a pending request outlive the pop. Back in
// kNotStacked, the scene accepts requests again.
void AdvertiseSceneTask::OnPop(SceneStack*) {
    RemoveAllChildren();
    group_->Release();
    state_ = kNotStacked;
}

// Keeps the hub's copy and the ranking scene's table equal; the hub's copy is set even when there
// is no scene to tell.
void AdvertiseSceneTask::SetRankingTable(int table) {
    rankingTable_ = table;
    if (auto* ranking = static_cast<ranking::RankingSceneTask*>(Scene(kRankingScene))) ranking->SetTable(table);
}

// Called after the waited scene has popped, so it relies on the manager still handing out that
// scene with its result intact. Only the fields that belong to the state are filled; the rest keep
// their defaults.
HubReading AdvertiseSceneTask::Read(int state) const {
    HubReading r;
    auto manager = GetSceneManager(GetAppGame());
    if (!manager) return r;
    switch (state) {
        case kWaitTitle:
            if (auto* title = manager->GetTitleScene()) r.timedOut = title->IsTimedOut();
            break;
        case kWaitAttractRanking:
        case kWaitGameRanking:
            if (auto* ranking = manager->GetRankingScene()) r.timedOut = ranking->IsTimedOut();
            break;
        case kWaitMainMenu:
            if (auto* menu = manager->GetMainMenuScene()) r.mainMenuResult = menu->GetResult();
            break;
        case kWaitDemonstration:
        case kWaitGame:
            if (auto* scene = manager->GetGameScene()) {
                r.gameResult = scene->GetResult();
                r.gameMode = scene->GetGameContext()->mode;
            }
            break;
        default: break;
    }
    return r;
}

bool AdvertiseSceneTask::StartDemonstration() {
    AppGame* game = GetAppGame();
    const int count = DemonstrationCount(game ? game->GetParam(game::PARAM_DEMO_PLAY_STAGES) : 0);
    // The parameter may have become smaller since the last demonstration: a counter of 4 with a
    // count of 3 wraps to 1, so k stays within 1 to count.
    demonstrationCounter_ %= count;
    const int k = demonstrationCounter_ + 1;
    // Advances before the replay is known to start, so a bad entry is skipped next time round.
    // With a count of 3 and a counter of 2, k is 3 and the counter returns to 0.
    demonstrationCounter_ = k % count;
    // Stays an empty replay when the entry is missing, so StartReplay is handed an object either
    // way and its result decides.
    auto replay = std::make_shared<replay::ReplayData>();
    if (auto* content = app::GetContentManager(game)) {
        char name[32];
        std::snprintf(name, sizeof name, "krv_%04d.rep", k);
        if (auto bytes = content->Get<qor::BinData>(name)) replay = std::make_shared<replay::ReplayData>(*bytes);
    }
    auto* scene = static_cast<play::GameSceneTask*>(Scene(kGameScene));
    return scene && play::StartReplay(scene->GetGameContext(), game::GameContext::kDemonstration, k, replay);
}

// Needs request_ to be set. The request is copied out and cleared before anything can fail, so it
// is tried once only.
bool AdvertiseSceneTask::StartRequestedGame() {
    auto* scene = static_cast<play::GameSceneTask*>(Scene(kGameScene));
    GameRequest request = *request_;
    request_.reset();
    if (!scene) return false;
    if (!request.replay) {
        play::StartNewGame(scene->GetGameContext(), request.playKind, request.mode, request.playerType, false,
                           request.startStage);
        return true;
    }
    // Read ahead of the call because the order of evaluating arguments is unspecified: the move
    // could empty request.replay first.
    const int first = request.replay->GetFirstStage();
    return play::StartReplay(scene->GetGameContext(), request.playKind, first, std::move(request.replay));
}

bool AdvertiseSceneTask::RequestNewGame(int playKind, int mode, int playerType, int startStage) {
    // Relies on the enum's order: only kNotStacked and kFirstCheck pass. A second request before
    // the check replaces the first.
    if (state_ > kFirstCheck) return false;
    request_ = GameRequest{playKind, mode, playerType, startStage, nullptr};
    return true;
}

bool AdvertiseSceneTask::RequestReplay(int playKind, std::shared_ptr<replay::ReplayData> replay) {
    // Parsed now: playback starts at the first recorded stage.
    if (state_ > kFirstCheck || !replay::CanStart(replay.get())) return false;
    // Braces evaluate from left to right, so the first stage is read before the move empties
    // replay. Mode and player type are not read for a replay.
    request_ = GameRequest{playKind, 0, 0, replay->GetFirstStage(), std::move(replay)};
    return true;
}

void AdvertiseSceneTask::CheckSceneChange(SceneStack* stack) {
    if (state_ == kNotStacked) return;
    if (state_ == kFirstCheck) {
        // A request that cannot start falls through to the normal start-up path.
        if (request_ && StartRequestedGame()) {
            stack->Push(Scene(kGameScene));
            state_ = kWaitGame;
        } else {
            stack->Push(Scene(kNowLoadingScene));
            state_ = kWaitNowLoading;
        }
        return;
    }
    const int waited = WaitedScene(state_);
    // While the waited scene is anywhere on the stack, even under others, nothing moves.
    if (waited < 0 || stack->Contains(Scene(waited))) return;
    HubStep step = NextHubStep(state_, Read(state_), rankingTable_);
    // A demonstration that cannot play is over before it began.
    if (step.startDemonstration && !StartDemonstration())
        step = NextHubStep(kWaitDemonstration, HubReading{}, rankingTable_);
    if (step.passChosenStage) {
        auto manager = GetSceneManager(GetAppGame());
        if (manager && manager->GetModeSelectScene() && manager->GetMainMenuScene())
            manager->GetModeSelectScene()->SetStartStage(manager->GetMainMenuScene()->GetChosenStage());
    }
    // The ranking scene must know its table before it is pushed; for other scenes only the hub's
    // own copy needs the new value.
    if (step.push == kRankingScene)
        SetRankingTable(step.rankingTable);
    else
        rankingTable_ = step.rankingTable;
    if (SceneTask* next = Scene(step.push)) stack->Push(next);
    state_ = step.next;
}

namespace {
// Null without a scene manager, which makes both request functions below return false.
AdvertiseSceneTask* Hub(AppGame* game) {
    auto manager = GetSceneManager(game);
    return manager ? manager->GetAdvertiseScene() : nullptr;
}
}  // namespace

bool RequestNewGame(AppGame* game, int playKind, int mode, int playerType, int startStage) {
    AdvertiseSceneTask* hub = Hub(game);
    return hub && hub->RequestNewGame(playKind, mode, playerType, startStage);
}

bool RequestReplay(AppGame* game, int playKind, std::shared_ptr<replay::ReplayData> replay) {
    AdvertiseSceneTask* hub = Hub(game);
    return hub && hub->RequestReplay(playKind, std::move(replay));
}

}  // namespace scene::advertise
