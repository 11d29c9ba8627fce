/*
 * Builds the training menu from the game's limits and the stored settings, and writes the choices
 * back when START is chosen. Build makes the value lists, fills in first-time defaults, adds the
 * rows, and then keeps pointers to the row items so that it can preselect the stored values.
 * OnItemChosen reads those same items, so it depends on the order in which Build added them.
 */
#include "scene/main_menu/training_page.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "game/game_host.h"
#include "menu/combo_menu_item.h"
#include "menu/menu_canvas.h"
#include "menu/spin_menu_item.h"
#include "scene/main_menu/main_menu_manager.h"
#include "scene/main_menu/main_menu_pages.h"
#include "scene/main_menu/option_pages.h"

namespace scene::main_menu {

namespace {

const menu::MenuChoice kModes[] = {{0, u"NORMAL"}, {1, u"RANKER"}};
const menu::MenuChoice kShots[] = {{0, u"S-SHOT"}, {1, u"W-SHOT"}};
const menu::MenuChoice kBombModes[] = {{0, u"MANUAL"}, {1, u"AUTO"}};

// The larger of the two modes' values of a parameter row.
int Limit(const AppGame* game, int row) {
    // One list serves both modes, so limits of 5 and 6 offer up to 6 in either. Without a game the
    // limit is 0, which leaves no stages, only INFINITY for lives, and 0 or INFINITY for bombs.
    return game ? std::max(game->GetGameParam(0, row), game->GetGameParam(1, row)) : 0;
}

// A list's texts and the choices pointing at them.
struct ChoiceList {
    std::vector<std::u16string> texts;
    std::vector<menu::MenuChoice> choices;

    // first..last formatted, then optionally INFINITY. The texts are all
    // made before the choices point at them.
    ChoiceList(const char16_t* format, int first, int last, bool infinity) {
        for (int n = first; n <= last; ++n) texts.push_back(menu::FormatInt(format, n));
        // The value is the number shown, not the index: in a list from 1, index 2 holds 3. The
        // text pointer goes into this object's own strings, so a copy of the list would still
        // point at the original's.
        for (size_t i = 0; i < texts.size(); ++i) choices.push_back({first + static_cast<int>(i), texts[i].c_str()});
        if (infinity) choices.push_back({TrainingMenuPage::kInfinity, u"INFINITY"});
    }
    int Count() const { return static_cast<int>(choices.size()); }
};

}  // namespace

void TrainingMenuPage::Build() {
    AppGame* game = GetPageGame(this);
    AppSettings* stored = GetPageSettings(this);
    const int lastStage = Limit(game, game::gparam_row::kLastStage);
    const int mostLives = Limit(game, game::gparam_row::kMaxLifeCount);
    const int mostBombs = Limit(game, game::gparam_row::kMaxBombCount);
    // Huge limits from a damaged table would make lists nobody can page through.
    constexpr int kLongestList = 1000;
    const ChoiceList stages(u"STAGE %d", 1, std::min(lastStage, kLongestList), false);
    // The cap also keeps each listed number below kInfinity, so no life or bomb count can be
    // mistaken for INFINITY.
    const ChoiceList lives(u"%5d", 1, std::min(mostLives, kLongestList), true);
    const ChoiceList bombs(u"%5d", 0, std::min(mostBombs, kLongestList), true);

    // Stages count from 1, so a stored 0 means that none has been chosen yet. The defaults use
    // mode 0's starting lives and bombs and go into the settings as soon as the page opens.
    if (stored && stored->trainingStartStage == 0) {
        stored->trainingStartStage = 1;
        stored->trainingLives = game ? game->GetGameParam(0, game::gparam_row::kLifeCount) : 0;
        stored->trainingBombStock = game ? game->GetGameParam(0, game::gparam_row::kBombCount) : 0;
    }
    // Read after the defaults are in place, so the first visit preselects them.
    const AppSettings& s = ReadPageSettings(this);

    const menu::ChoiceRow rows[kChoiceRows] = {
        {u"MODE", 0, true, kModes, static_cast<int>(std::size(kModes))},
        {u"STAGE", 0, true, stages.choices.data(), stages.Count()},
        {u"SHOT TYPE", 0, true, kShots, static_cast<int>(std::size(kShots))},
        {u"BOMB MODE", 0, true, kBombModes, static_cast<int>(std::size(kBombModes))},
        {u"LIFE", 0, true, lives.choices.data(), lives.Count()},
        {u"BOMB STOCK", 0, true, bombs.choices.data(), bombs.Count()},
    };
    const menu::SpinRow counter[] = {{u"COUNTER", u"%5d", 0, true, s.trainingCounter, 0, kMaxCounter, 1}};
    static const menu::MenuRow kButtons[] = {
        {u"START", command::kTrainingStart, true}, {nullptr, 0, false}, {u"EXIT", command::kExit, true}};

    menu::MenuPen pen{24, 24};
    SetTitle(&pen, u"TRAINING MENU");
    AddChoiceItems(rows, kChoiceRows, &pen, {120, 0}, {0, 24});
    AddSpinItems(counter, 1, &pen, {120, 0});
    AddItems(kButtons, static_cast<int>(std::size(kButtons)), &pen);

    // The casts aren't checked: the six choice rows must be the page's first items, in the order
    // of enum Row, with the counter right behind them at index 6.
    for (int i = 0; i < kChoiceRows; ++i) choices_[i] = std::static_pointer_cast<menu::ComboMenuItem>(ItemAt(i));
    counter_ = std::static_pointer_cast<menu::SpinMenuItem>(ItemAt(kChoiceRows));
    // A stored value the lists no longer hold leaves the first choice.
    const int values[kChoiceRows] = {s.trainingMode,     s.trainingStartStage, s.trainingPlayerType,
                                     s.trainingBombMode, s.trainingLives,      s.trainingBombStock};
    for (int i = 0; i < kChoiceRows; ++i) choices_[i]->SelectValue(values[i]);
}

void TrainingMenuPage::OnItemChosen(int id) {
    // Other ids, EXIT included, skip the copying, so what was changed on the rows is dropped.
    if (id == command::kTrainingStart) {
        if (AppSettings* s = GetPageSettings(this)) {
            // A row without choices (no stages listed) keeps what is stored.
            const auto take = [this](int row, int* field) {
                if (const menu::ComboMenuItem::Item* c = choices_[row] ? choices_[row]->GetSelected() : nullptr)
                    *field = c->value;
            };
            take(kMode, &s->trainingMode);
            take(kStage, &s->trainingStartStage);
            take(kShot, &s->trainingPlayerType);
            take(kBomb, &s->trainingBombMode);
            take(kLife, &s->trainingLives);
            take(kBombStock, &s->trainingBombStock);
            if (counter_) s->trainingCounter = counter_->GetValue();
        }
    }
    // Comes last, so the settings already hold the choices when the command is acted on.
    MenuPage::OnItemChosen(id);
}

}  // namespace scene::main_menu
