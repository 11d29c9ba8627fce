// Entry point: the memory pools come first, then the game runs.
#include "app/root/korvane_installer.h"
#include "engine/memory/standard_pools.h"

int main() {
    CreateStandardPools();
    std::unique_ptr<AppGame> game = app_root::CreateKorvane();
    game->Run();
    game.reset();
    return 0;
}
