/*
 * Runs the loop of choosing a slot, typing a name and writing the replay, until EXIT. The menu
 * page reports a command id to its manager, which holds it until ReplaySaveSceneTask takes it in
 * CheckSceneChange and pushes the naming scene. Once that scene has left the stack, Save writes
 * the recording and RefreshSlotPage rebuilds the list with the outcome. PrepareReplaySave must
 * come before the push, because its default name and game context feed each naming.
 */
#include "scene/replay_save/replay_save_scene_task.h"

#include <algorithm>
#include <cstring>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/app_settings.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/content/bin_data.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "game/game_context.h"
#include "menu/menu_canvas.h"
#include "menu/menu_item.h"
#include "platform/system/save_file.h"
#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "replay/replay_recorder.h"
#include "scene/replay_save/replay_name_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::replay_save {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kFadeFrames = 60;
// USER NAME keeps this many units and a zero.
constexpr size_t kUserNameUnits = 15;
}  // namespace

ReplaySaveMenuPage::~ReplaySaveMenuPage() = default;

void ReplaySaveMenuPage::Build() {
    using namespace save_command;
    slots_.assign(replay::kReplaySlotCount, nullptr);
    main_menu::ReplayRow rows[replay::kReplaySlotCount];
    for (int i = 0; i < replay::kReplaySlotCount; ++i) {
        slots_[i] = replay::ReadReplaySlot(i);
        // The row gets a raw pointer into data that slots_ owns; an unreadable or empty slot gives
        // a null header but keeps its command id.
        rows[i] = {slots_[i] ? slots_[i]->GetHeader() : nullptr, kFirstSlot + i};
    }
    static const menu::MenuRow kButtons[] = {{nullptr, 0, false}, {u"EXIT", kExit, true}};
    menu::MenuPen pen{24, 24};
    SetTitle(&pen, u"REPLAY SAVE MENU");
    AddReplayItemsAllEnabled(rows, replay::kReplaySlotCount, &pen, {0, 48});
    AddItems(kButtons, 2, &pen);
    // The failed slot number doubles as the item index, so the replay rows must stay the first
    // items added to the page.
    if (failedSlot_ >= 0 && failedSlot_ < replay::kReplaySlotCount) {
        // In the row's own place, font and colours, and still a slot to choose.
        if (auto* row = dynamic_cast<menu::MenuItem*>(ItemAt(failedSlot_).get()))
            ReplaceItem(failedSlot_,
                        std::make_shared<menu::MenuItem>(this, row->GetX(), row->GetY(),
                                                         menu::FormatInt(u"No.%02d ", failedSlot_ + 1) + kSaveFailed,
                                                         kFirstSlot + failedSlot_, true));
    }
}

void ReplaySaveMenuPage::Update() {
    MenuPage::Update();
    // The mark is cleared before the rebuild, or Build would put the failure text back.
    if (failedSlot_ >= 0 && GetCursor() != failedSlot_) {
        // From here on the row shows what the slot holds.
        failedSlot_ = -1;
        Rebuild();
    }
}

const std::shared_ptr<replay::ReplayData>& ReplaySaveMenuPage::GetSlot(int slot) const {
    // A shared empty pointer lets the method return a reference even for a slot out of range or
    // before the first Build.
    static const std::shared_ptr<replay::ReplayData> kNone;
    return slot >= 0 && slot < static_cast<int>(slots_.size()) ? slots_[static_cast<size_t>(slot)] : kNone;
}

ReplaySaveMenuManager::~ReplaySaveMenuManager() = default;

void ReplaySaveMenuManager::Build() {
    font_ = app::GetSpriteFont(GetAppGame(), "font0p.font");
    OpenPage<ReplaySaveMenuPage>();
    FocusTopPage();
}

// A slot's id is only stored here, so a later choice replaces one not yet taken; slot 3 arrives as
// id 5. Ids outside 1 to 11 are ignored.
void ReplaySaveMenuManager::OnCommand(int id) {
    using namespace save_command;
    if (id == kExit)
        PopPage();
    else if (id >= kFirstSlot && id <= kLastSlot)
        lastCommand_ = id;
}

int ReplaySaveMenuManager::TakeLastCommand() {
    const int id = lastCommand_;
    // Zero can stand for no choice because slot ids start at 2.
    lastCommand_ = 0;
    return id;
}

ReplaySaveTask::~ReplaySaveTask() = default;

void ReplaySaveTask::Start() {
    RegisterDraw(0);
    if (!HasServices()) return;
    AppGame* game = GetAppGame();
    picture_ = app::GetTexture(game, "replay_save.png");
    AddFades(1, kFadeFrames, kBlack, true);
    manager_ = std::make_unique<ReplaySaveMenuManager>(game);
    manager_->Build();
}

ScreenTask::Next ReplaySaveTask::UpdateShowing() {
    if (manager_) manager_->Update();
    // EXIT empties the manager by popping its page, and that ends the list. A task that started
    // without services has no manager and leaves at its first update here.
    return !manager_ || manager_->IsEmpty() ? Next::kFadeOut : Next::kStay;
}

void ReplaySaveTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch) return;
    if (picture_) {
        const qor::graphics::RectangleF source{0, 0, 480, 640};
        batch->Begin();
        batch->DrawAt(picture_.get(), {0, 0}, &source, kWhite);
        batch->End();
    }
    if (manager_) manager_->Draw();
}

// Only looks at the choice, so the caller can still decline it and find it again at the next
// check.
int GetChosenSlot(const ReplaySaveTask* task) {
    const ReplaySaveMenuManager* manager = task ? task->GetManager() : nullptr;
    return manager ? manager->GetLastCommand() : 0;
}

int TakeChosenSlot(ReplaySaveTask* task) {
    ReplaySaveMenuManager* manager = task ? task->GetManager() : nullptr;
    return manager ? manager->TakeLastCommand() : 0;
}

void RefreshSlotPage(ReplaySaveTask* task, int failedSlot) {
    ReplaySaveMenuManager* manager = task ? task->GetManager() : nullptr;
    menu::MenuPage* page = manager ? manager->GetTopPage() : nullptr;
    if (!page) return;
    // The mark has to be set before Rebuild, since Build reads it; -1 also wipes the mark of an
    // earlier failure.
    if (auto* slots = dynamic_cast<ReplaySaveMenuPage*>(page)) slots->SetFailedSlot(failedSlot);
    page->Rebuild();
    if (failedSlot >= 0) manager->PlaySound(menu::MenuManager::kSoundCancel);
}

// The context is kept as a pointer, so the game and its recorder must live until the last save
// from this list.
void PrepareReplaySave(const char16_t* defaultName, ReplaySaveSceneTask* scene, game::GameContext* context) {
    if (!scene) return;
    scene->prepared_ = true;
    scene->defaultName_ = defaultName ? defaultName : u"";
    scene->context_ = context;
}

ReplaySaveTask* ReplaySaveSceneTask::CreateTask() {
    state_ = kList;
    return new ReplaySaveTask(GetAppGame());
}

// Moves between list and naming. The list state either pops this scene or pushes the naming scene;
// the naming state waits until that scene is off the stack, then saves unless it was cancelled,
// and returns to the list.
void ReplaySaveSceneTask::CheckSceneChange(SceneStack* stack) {
    auto manager = GetSceneManager(GetAppGame());
    ReplayNameSceneTask* naming = manager ? manager->GetReplayNameScene() : nullptr;
    auto task = GetTask();
    if (state_ == kList) {
        if (!task || task->IsDone()) {
            stack->Pop();
            return;
        }
        const int id = GetChosenSlot(task.get());
        // The id is only peeked at until the naming scene is known to exist; without one the
        // choice stays pending.
        if (id < save_command::kFirstSlot || id > save_command::kLastSlot || !naming) return;
        // Taking the id clears it, so the same choice does not open the naming again after the
        // return to the list. Id 5 becomes slot 3.
        slot_ = TakeChosenSlot(task.get()) - save_command::kFirstSlot;
        // Every entry starts from the pusher's name, not the one typed last.
        PrepareReplayName(defaultName_.c_str(), slot_, naming, context_);
        state_ = kNaming;
        stack->Push(naming);
    } else if (state_ == kNaming) {
        if (naming && stack->Contains(naming)) return;
        // The name is read only after the pop, because OnPopping is what stores the typed name and
        // the cancelled flag in the naming scene.
        if (naming && !naming->IsCancelled()) Save(slot_, naming->GetEnteredName());
        state_ = kList;
    }
}

void ReplaySaveSceneTask::Save(int slot, const std::u16string& name) {
    // A name of 20 units loses its last five; the settings and the replay both get this shortened
    // form.
    std::u16string kept = name.substr(0, std::min(name.size(), kUserNameUnits));
    if (AppSettings* settings = GetAppGame() ? GetAppGame()->GetSettings() : nullptr) {
        // Clearing the whole array first removes the tail of a longer earlier name and leaves the
        // zero that ends the new one.
        std::memset(settings->userName, 0, sizeof settings->userName);
        std::copy(kept.begin(), kept.end(), settings->userName);
    }
    // The user name is already stored by now, so it changes even when no recorder exists or the
    // write fails.
    replay::ReplayRecorder* recorder = context_ ? context_->GetRecorder() : nullptr;
    bool saved = false;
    if (recorder) {
        const qor::BinData image = recorder->Write(kept.c_str());
        // Written beside the old file and renamed over it: a failed save
        // (a full disk) leaves the old replay whole, and the list, read
        // again, says the save failed where the player looks.
        if (image.GetData() && image.GetSize() > 0)
            saved =
                platform::system::WriteFileAtomically(replay::ReplaySlotPath(slot), image.GetData(), image.GetSize());
    }
    // Runs after success and failure alike, so the list shows the file just written or marks the
    // slot that failed.
    RefreshSlotPage(GetTask().get(), saved ? -1 : slot);
}

void ReplaySaveSceneTask::OnPopping(ReplaySaveTask*) {
    // Each push needs a new PrepareReplaySave to set this flag again; the default name and context
    // are left as they were.
    prepared_ = false;
    state_ = kNotStacked;
}

}  // namespace scene::replay_save
