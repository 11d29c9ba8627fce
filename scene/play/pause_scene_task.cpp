/*
 * Shows a menu over the game and turns the chosen item into a change of the game scene. A page
 * lays out the items, the manager keeps the id of the one chosen, and the task reads that id in
 * its update and then closes at once or fades out. When the task is done its scene maps the id to
 * an action, and Act first pops the stack down as far as that action needs. Restarts and stage
 * changes are only requested here; the game scene carries them out in its own update.
 */
#include "scene/play/pause_scene_task.h"

#include <iterator>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "game/game_context.h"
#include "replay/replay_data.h"
#include "scene/play/game_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::play {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kDim = 0x80000000u;
constexpr int kDecideSound = 1;

// Null when there is no scene manager; Act and ReplayMenuManager::Build both allow for that.
GameSceneTask* TheGameScene(AppGame* game) {
    auto manager = GetSceneManager(game);
    return manager ? manager->GetGameScene() : nullptr;
}

// What a chosen item does to the game scene.
enum class Action { kPopSelf, kRestart, kReload, kLeave, kNextStage, kPreviousStage, kPlayStage };

// The value is a GameSceneTask result for kLeave and a stage number for kPlayStage; the other
// actions ignore it. Without a game scene only the top scene, the menu, is popped.
void Act(SceneStack* stack, GameSceneTask* game, Action action, int value) {
    if (!game) {
        stack->Pop();
        return;
    }
    switch (action) {
        case Action::kPopSelf: stack->Pop(); return;
        case Action::kLeave:
            game->PopUntilGone(stack);
            // OnPop does not touch the result, so it can be written after the pops and still be
            // read once the game scene is off the stack.
            game->SetResult(value);
            return;
        default: break;
    }
    // The remaining actions need the game scene to stay, with the menu popped off it, so this runs
    // once for all of them before the second switch.
    game->PopUntilTop(stack);
    switch (action) {
        case Action::kRestart: game->RequestRestart(); break;
        case Action::kReload: game->RequestReload(); break;
        case Action::kNextStage: ReplayMenuSceneTask::NextStage(game); break;
        case Action::kPreviousStage: ReplayMenuSceneTask::PreviousStage(game); break;
        case Action::kPlayStage: ReplayMenuSceneTask::PlayStage(game, value); break;
        default: break;
    }
}

}  // namespace

bool PauseMenuItem::IsDecidePressed() const { return menu::IsTriggered(menu::button::kShot); }

void InGameMenuPage::SetInGameMenuTitle(menu::MenuPen* pen, const char16_t* text) { SetCenteredTitle(pen, text); }

void PauseMenuPage::Build() {
    using namespace pause_command;
    static const menu::MenuRow kRows[] = {
        {u"RESUME", kResume, true},
        {u"RESET", kReset, true},
        {u"RETURN TO MENU", kReturnToMenu, true},
        {u"RETURN TO TITLE", kReturnToTitle, true},
        {nullptr, 0, false},
        {u"RELOAD STAGE", kReloadStage, true},
    };
    menu::MenuPen pen{240, 192};
    SetInGameMenuTitle(&pen, u"PAUSE MENU");
    // Outside debug mode the count of 4 cuts off the blank row and RELOAD STAGE. The blank row
    // still takes its 24 pixels, so with RESUME at y 240 RELOAD STAGE stands at 360.
    AddInGameMenuItems<PauseMenuItem>(kRows, debug_ ? 6 : 4, &pen);
}

void ReplayMenuPage::Build() {
    using namespace replay_command;
    // A stage outside 1 to 5 becomes 0, which disables both NEXT STAGE and PREVIOUS STAGE. Stage 3
    // looks at entries 4 and 2, stage 5 at entries 6 and 4.
    const int n = stage_ >= 1 && stage_ <= kStages ? stage_ : 0;
    const menu::MenuRow rows[] = {
        {u"RESUME", kResume, true},
        {u"RESTART", kRestart, true},
        {u"NEXT STAGE", kNextStage, n > 0 && holds_[n + 1]},
        {u"PREVIOUS STAGE", kPreviousStage, n > 0 && holds_[n - 1]},
        {u"PLAY STAGE1", kPlayStage1, holds_[1]},
        {u"PLAY STAGE2", kPlayStage1 + 1, holds_[2]},
        {u"PLAY STAGE3", kPlayStage1 + 2, holds_[3]},
        {u"PLAY STAGE4", kPlayStage1 + 3, holds_[4]},
        {u"PLAY STAGE5", kPlayStage5, holds_[5]},
        {u"RETURN TO MENU", kReturnToMenu, true},
        {u"RETURN TO TITLE", kReturnToTitle, true},
    };
    menu::MenuPen pen{240, 192};
    SetInGameMenuTitle(&pen, u"REPLAY MENU");
    AddInGameMenuItems<ReplayMenuItem>(rows, static_cast<int>(std::size(rows)), &pen);
}

InGameMenuManager::~InGameMenuManager() = default;

// UpdateShowing reads 0 as nothing chosen yet, so a 0 reported after a choice must not wipe that
// choice out.
void InGameMenuManager::OnCommand(int id) {
    if (id != 0) lastCommand_ = id;
}

void InGameMenuManager::FetchFont() { font_ = app::GetSpriteFont(GetAppGame(), "font0p.font"); }

void PauseMenuManager::Build() {
    // GetFont returns null until this has run, so it comes before the page is opened.
    FetchFont();
    AppGame* game = GetAppGame();
    OpenPage<PauseMenuPage>(game && game->IsDebugMode());
    FocusTopPage();
}

void ReplayMenuManager::Build() {
    FetchFont();
    const game::GameContext* context = scene_ ? scene_->GetGameContext() : nullptr;
    const replay::ReplayData* replay = context ? context->replayData.get() : nullptr;
    // Entries 0 and 6 stay false, which disables PREVIOUS STAGE in stage 1 and NEXT STAGE in stage
    // 5. The page copies the array, so a local one is enough.
    bool holds[ReplayMenuPage::kStages + 2] = {};
    // Without a replay no stage is held, and only RESUME, RESTART and the two RETURN items remain
    // enabled.
    for (int s = 1; s <= ReplayMenuPage::kStages; ++s) holds[s] = replay && replay->GetStageHeader(s) != nullptr;
    OpenPage<ReplayMenuPage>(context ? context->currentStage : 0, holds);
    FocusTopPage();
}

InGameMenuTask::~InGameMenuTask() = default;

void InGameMenuTask::Start() {
    RegisterDraw(1);
    AppGame* game = GetAppGame();
    white_ = app::GetTexture(game, "white_texture.png");
    // The manager comes from a virtual function of the derived task, which a call from this
    // class's constructor could not reach, so it is made in Start.
    manager_ = CreateManager();
    if (manager_) manager_->Build();
    if (SoundManager* sound = app::GetSoundManager(game)) sound->PlaySE(kDecideSound, 0);
    AddFadeOut(2, kFadeFrames, kBlack);
}

ScreenTask::Next InGameMenuTask::UpdateShowing() {
    // Taken before the lock is lowered, so the first update, with the lock at 1, ignores START and
    // the second one accepts it.
    const bool allowed = inputLock_ < 1;
    if (inputLock_ > 0) --inputLock_;
    if (!manager_) return Next::kStay;
    manager_->Update();
    if (manager_->IsEmpty()) return Next::kStay;
    // A chosen item is looked at before START, so it wins when both come in the same frame.
    int id = manager_->GetLastCommand();
    if (id == 0) {
        // A chosen item counts in the locked frame too; START does not.
        if (!allowed || !menu::IsTriggered(menu::button::kStart)) return Next::kStay;
        if (SoundManager* sound = app::GetSoundManager(GetAppGame())) sound->PlaySE(kDecideSound, 0);
        // The replay menu shares this code, so RESUME has to keep the same id, 1, in both command
        // sets.
        id = pause_command::kResume;
    }
    // Stored before the task leaves, because OnTaskDone reads it when the task is done. RESUME
    // skips the fade, as the game underneath is to be seen again at once.
    result_ = id;
    return id == pause_command::kResume ? Next::kDone : Next::kFadeOut;
}

void InGameMenuTask::Draw(qor::GameTime*, int) {
    if (!manager_ || manager_->IsEmpty()) return;
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch) return;
    batch->Begin();
    // The top byte 0x80 makes the black about half opaque. It is drawn before the menu so that it
    // darkens the game but not the items; without the texture the menu appears undimmed.
    if (white_) batch->DrawRect(white_.get(), {0, 0, 480, 640}, kDim);
    batch->End();
    manager_->Draw();
}

std::unique_ptr<InGameMenuManager> PauseTask::CreateManager() {
    return std::make_unique<PauseMenuManager>(GetAppGame());
}

std::unique_ptr<InGameMenuManager> ReplayMenuTask::CreateManager() {
    return std::make_unique<ReplayMenuManager>(GetAppGame(), scene_);
}

void PauseSceneTask::OnTaskDone(SceneStack* stack, PauseTask& task) {
    using namespace pause_command;
    GameSceneTask* game = TheGameScene(GetAppGame());
    switch (task.GetResult()) {
        case kResume: Act(stack, game, Action::kPopSelf, 0); break;
        // RESET starts the whole game again from its start stage, while RELOAD STAGE below builds
        // just the current one.
        case kReset: Act(stack, game, Action::kRestart, 0); break;
        case kReturnToMenu: Act(stack, game, Action::kLeave, GameSceneTask::kToMainMenu); break;
        case kReturnToTitle: Act(stack, game, Action::kLeave, GameSceneTask::kToTitle); break;
        case kReloadStage: Act(stack, game, Action::kReload, 0); break;
        default: break;
    }
}

ReplayMenuTask* ReplayMenuSceneTask::CreateTask() {
    // The scene passed on may be null; the menu then treats the stage as 0 and no stage as held.
    return new ReplayMenuTask(GetAppGame(), TheGameScene(GetAppGame()));
}

void ReplayMenuSceneTask::OnTaskDone(SceneStack* stack, ReplayMenuTask& task) {
    using namespace replay_command;
    const int id = task.GetResult();
    GameSceneTask* game = TheGameScene(GetAppGame());
    switch (id) {
        case kResume: Act(stack, game, Action::kPopSelf, 0); break;
        // RESTART plays the current stage again, so it is a reload, unlike RESET in the pause
        // menu.
        case kRestart: Act(stack, game, Action::kReload, 0); break;
        case kNextStage: Act(stack, game, Action::kNextStage, 0); break;
        case kPreviousStage: Act(stack, game, Action::kPreviousStage, 0); break;
        case kReturnToMenu: Act(stack, game, Action::kLeave, GameSceneTask::kToMainMenu); break;
        case kReturnToTitle: Act(stack, game, Action::kLeave, GameSceneTask::kToTitle); break;
        default:
            // The ids run in stage order: PLAY STAGE3 reports 7, and 7 - 5 + 1 gives 3.
            if (id >= kPlayStage1 && id <= kPlayStage5) Act(stack, game, Action::kPlayStage, id - kPlayStage1 + 1);
            break;
    }
}

void ReplayMenuSceneTask::NextStage(GameSceneTask* game) {
    game::GameContext* context = game ? game->GetGameContext() : nullptr;
    // Tested before the stage number is changed: outside kPlaying the request would be dropped,
    // yet currentStage would already be another stage. The two functions below keep the same
    // order.
    if (!context || game->GetState() != GameSceneTask::kPlaying) return;
    // With 5 as the last stage, stage 4 becomes 5 and is built, while in stage 5 the number stays
    // and the game scene is asked to leave.
    if (context->currentStage < context->GetLastStage()) {
        ++context->currentStage;
        game->RequestReload();
    } else {
        game->RequestLeave();
    }
}

void ReplayMenuSceneTask::PreviousStage(GameSceneTask* game) {
    game::GameContext* context = game ? game->GetGameContext() : nullptr;
    if (!context || game->GetState() != GameSceneTask::kPlaying) return;
    // Stage numbers start at 1, so the number never drops to 0 here.
    if (context->currentStage > 1) --context->currentStage;
    game->RequestReload();
}

void ReplayMenuSceneTask::PlayStage(GameSceneTask* game, int stage) {
    game::GameContext* context = game ? game->GetGameContext() : nullptr;
    if (!context || game->GetState() != GameSceneTask::kPlaying) return;
    // The number is stored as given, so the caller has to pass a stage that exists; OnTaskDone
    // passes 1 to 5.
    context->currentStage = stage;
    game->RequestReload();
}

}  // namespace scene::play
