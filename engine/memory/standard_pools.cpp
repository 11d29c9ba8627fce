/*
 * Creates the pools first, because InstallMainAllocator refuses a null pool; pools that already
 * exist stay unchanged.
 */
#include "engine/memory/standard_pools.h"

#include "engine/memory/app_allocator.h"

void CreateStandardPools() {
    CreateAppAllocator(kSparePool, kSparePoolBudget);
    CreateAppAllocator(kMainPool, kMainPoolBudget);
    CreateAppAllocator(kContentPool, kContentPoolBudget);
    InstallMainAllocator(GetAppAllocator(kMainPool));
}
