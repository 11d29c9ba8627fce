#pragma once
#include <memory>
#include <vector>

#include "scene/main_menu/replay_menu_item.h"

namespace replay {
class ReplayData;
struct ReplayHeader;
}  // namespace replay

namespace scene::main_menu {

// The ten replay slots, read afresh each time the page opens; a slot is
// offered only for a replay the game can start. The page owns the replays
// its items show.
class ReplayMenuPage : public ReplaySlotPage {
public:
    using ReplaySlotPage::ReplaySlotPage;
    ~ReplayMenuPage() override;
    void Build() override;
    void OnItemChosen(int id) override;

    const std::shared_ptr<replay::ReplayData>& GetSlot(int slot) const;

private:
    std::vector<std::shared_ptr<replay::ReplayData>> slots_;
};

// The header of a replay the game can start (its stages parsed on the way),
// or null: the slot then shows as empty.
const replay::ReplayHeader* PlayableSlotHeader(replay::ReplayData* data);

}  // namespace scene::main_menu
