// Entry point: the memory pools come first, then the game runs.
#include "app/app_game.h"
#include "engine/memory/app_allocator.h"

int main() {
    CreateAppAllocator(0, 128ll << 20);
    CreateAppAllocator(1, 32ll << 20);
    CreateAppAllocator(2, 32ll << 20);
    InstallMainAllocator(GetAppAllocator(1));
    AppGame* game = new AppGame();
    game->Run();
    delete game;
    return 0;
}
