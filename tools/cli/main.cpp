// korvane-tool: content authoring and the headless driver.
#include <cstdio>
#include <cstring>

#include "engine/memory/app_allocator.h"
#include "tools/cli/command.h"

namespace tools::cli {
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace tools::cli

static int Usage() {
    std::fprintf(stderr, "usage: korvane-tool COMMAND [ARGS...]\n");
    for (const auto& c : tools::cli::Commands()) std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
    return 2;
}

int main(int argc, char** argv) {
    CreateAppAllocator(0, 128ll << 20);
    CreateAppAllocator(1, 32ll << 20);
    CreateAppAllocator(2, 32ll << 20);
    InstallMainAllocator(GetAppAllocator(1));
    if (argc < 2) return Usage();
    for (const auto& c : tools::cli::Commands()) {
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    return Usage();
}
