#include "main/korvane_installer.h"

#include "debug/debug_manager_task.h"
#include "engine/content/content_manager.h"
#include "game/stage_data.h"
#include "scene/scene_manager_task.h"

namespace app_root {

void KorvaneInstaller::RegisterContentReaders(AppGame*, qor::content::ContentManager* content) {
    if (content) content->RegisterReader<game::ContentReaderStageData>();
}

void KorvaneInstaller::InstallTasks(AppGame* game) {
    // The debug manager first: it exists in every run, so the profiler
    // times every frame, and it updates before the scenes.
    debug::InstallDebugManager(game);
    game->AddGameScreenTask();
    scene::InstallScenes(game);
}

std::unique_ptr<AppGame> CreateKorvane() {
    auto game = std::make_unique<AppGame>();
    game->SetInstaller(std::make_unique<KorvaneInstaller>());
    return game;
}

}  // namespace app_root
