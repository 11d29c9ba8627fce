#pragma once
#include <memory>

#include "app/app_game.h"

namespace app_root {

// What the game adds to the application: the stage file reader and, under
// the root task, the debug manager, the game screen and the scenes with the
// set-up scene first.
class KorvaneInstaller : public AppGameInstaller {
public:
    void RegisterContentReaders(AppGame* game, qor::content::ContentManager* content) override;
    void InstallTasks(AppGame* game) override;
};

// The application with everything installed, as the program runs it.
std::unique_ptr<AppGame> CreateKorvane();

}  // namespace app_root
