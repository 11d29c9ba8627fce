// Entry point: the memory pools come first, then the game runs.
#include "engine/memory/app_allocator.h"

int main() {
    CreateAppAllocator(0, 128ll << 20);
    CreateAppAllocator(1, 32ll << 20);
    CreateAppAllocator(2, 32ll << 20);
    InstallMainAllocator(GetAppAllocator(1));
    return 0;
}
