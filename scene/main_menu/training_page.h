#pragma once
#include <memory>

#include "menu/menu_page.h"

namespace menu {
class ComboMenuItem;
class SpinMenuItem;
}  // namespace menu

namespace scene::main_menu {

// Sets up a training game: mode, start stage, shot type, bomb mode, lives,
// bombs and the starting gem counter. START keeps the choices in the
// settings for the rest of the run; EXIT keeps nothing.
class TrainingMenuPage : public menu::MenuPage {
public:
    static constexpr int kInfinity = 32767;
    static constexpr int kMaxCounter = 99999;

    using MenuPage::MenuPage;
    void Build() override;
    void OnItemChosen(int id) override;

private:
    enum Row { kMode, kStage, kShot, kBomb, kLife, kBombStock, kChoiceRows };
    std::shared_ptr<menu::ComboMenuItem> choices_[kChoiceRows];
    std::shared_ptr<menu::SpinMenuItem> counter_;
};

}  // namespace scene::main_menu
