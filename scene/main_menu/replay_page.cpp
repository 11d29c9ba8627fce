/*
 * Reads the replay files into slots_, lists them as rows, and on a choice hands the matching
 * replay to the game scene before the base page handles the command.
 */
#include "scene/main_menu/replay_page.h"

#include "replay/replay_data.h"
#include "replay/replay_file.h"
#include "scene/main_menu/main_menu_manager.h"
#include "scene/main_menu/main_menu_pages.h"
#include "scene/play/game_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::main_menu {

const replay::ReplayHeader* PlayableSlotHeader(replay::ReplayData* data) {
    return replay::CanStart(data) ? data->GetHeader() : nullptr;
}

ReplayMenuPage::~ReplayMenuPage() = default;

void ReplayMenuPage::Build() {
    slots_.assign(replay::kReplaySlotCount, nullptr);
    ReplayRow rows[replay::kReplaySlotCount];
    for (int i = 0; i < replay::kReplaySlotCount; ++i) {
        // Rows and items only point at headers, so slots_ has to hold each replay for as long as
        // its item is shown.
        slots_[i] = replay::ReadReplaySlot(i);
        // A replay that was read but can't start stays in slots_, yet its null header leaves the
        // row disabled.
        rows[i] = {PlayableSlotHeader(slots_[i].get()), command::kFirstReplaySlot + i};
    }
    static const menu::MenuRow kButtons[] = {{nullptr, 0, false}, {u"EXIT", command::kExit, true}};
    menu::MenuPen pen{24, 24};
    SetTitle(&pen, u"REPLAY MENU");
    AddReplayItems(rows, replay::kReplaySlotCount, &pen, {0, 48});
    AddItems(kButtons, 2, &pen);
}

const std::shared_ptr<replay::ReplayData>& ReplayMenuPage::GetSlot(int slot) const {
    // Lets a reference be returned for a slot out of range or before Build has run.
    static const std::shared_ptr<replay::ReplayData> kNone;
    return slot >= 0 && slot < static_cast<int>(slots_.size()) ? slots_[slot] : kNone;
}

void ReplayMenuPage::OnItemChosen(int id) {
    // Undoes the numbering from Build: the first id plus 3 is slot 3, the row labelled No.04.
    if (id >= command::kFirstReplaySlot && id <= command::kLastReplaySlot) {
        auto manager = GetSceneManager(GetPageGame(this));
        if (play::GameSceneTask* scene = manager ? manager->GetGameScene() : nullptr)
            scene->SetReplay(GetSlot(id - command::kFirstReplaySlot));
    }
    MenuPage::OnItemChosen(id);
}

}  // namespace scene::main_menu
