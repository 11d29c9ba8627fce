/*
 * Puts the game together: CreateKorvane gives a new AppGame a KorvaneInstaller, whose methods
 * register the stage data reader and add the playfield and scene tasks.
 */
#include "app/root/korvane_installer.h"

#include "engine/content/content_manager.h"
#include "game/stage_data.h"
#include "scene/scene_manager_task.h"

namespace app_root {

void KorvaneInstaller::RegisterContentReaders(AppGame*, qor::content::ContentManager* content) {
    if (content) content->RegisterReader<game::ContentReaderStageData>();
}

void KorvaneInstaller::InstallTasks(AppGame* game) {
    game->AddGameScreenTask();
    scene::InstallScenes(game);
}

std::unique_ptr<AppGame> CreateKorvane() {
    auto game = std::make_unique<AppGame>();
    // Handed over before the game is returned, so it is in place when main calls Run.
    game->SetInstaller(std::make_unique<KorvaneInstaller>());
    return game;
}

}  // namespace app_root
