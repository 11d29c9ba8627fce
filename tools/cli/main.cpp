// korvane-tool: content authoring and the headless driver.
#include <cstdio>
#include <cstring>

#include "engine/memory/standard_pools.h"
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
    CreateStandardPools();
    if (argc < 2) return Usage();
    for (const auto& c : tools::cli::Commands()) {
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    return Usage();
}
