// korvane-tool: content authoring and the headless driver.
#include <cstdio>
#include <cstring>

#include "engine/memory/standard_pools.h"
#include "tools/cli/command.h"

namespace tools::cli {

// Picks a subcommand by name and hands it the remaining arguments. Registration objects in the
// command files fill one shared list during static initialisation; as a function-local static, the
// list is built by the first call, whatever order those files are initialised in. main answers
// requests for help first, then creates the standard pools and runs the command, whose result
// becomes the exit status. Usage goes to stdout when asked for, and to stderr with status 2 after
// an error.
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

namespace {

// The pointer leads into the shared vector, so a later registration could invalidate it.
const Command* Find(const char* name) {
    for (const auto& c : Commands())
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

void PrintCommand(std::FILE* to, const Command& c) { std::fprintf(to, "usage: korvane-tool %s %s\n", c.name, c.usage); }

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: korvane-tool COMMAND [ARGS...]\n"
                 "       korvane-tool COMMAND --help   (that command's usage)\n"
                 "\n"
                 "Makes the game's content and runs the game headless. Commands:\n");
    for (const auto& c : Commands()) std::fprintf(to, "  %s %s\n", c.name, c.usage);
}

bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "help") == 0;
}

}  // namespace

int UsageError(const char* command, const std::string& problem) {
    std::fprintf(stderr, "korvane-tool %s: %s\n", command, problem.c_str());
    // A name that is not registered gets the problem line alone.
    if (const Command* c = Find(command)) PrintCommand(stderr, *c);
    return 2;
}

}  // namespace tools::cli

int main(int argc, char** argv) {
    using namespace tools::cli;
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (IsHelp(argv[1])) {
        // "help COMMAND" as well as "COMMAND --help".
        const Command* c = argc == 3 ? Find(argv[2]) : nullptr;
        if (argc > 3 || (argc == 3 && !c)) return UsageError("help", std::string("no command '") + argv[2] + "'");
        if (c)
            PrintCommand(stdout, *c);
        else
            PrintUsage(stdout);
        return 0;
    }
    const Command* c = Find(argv[1]);
    if (!c) {
        std::fprintf(stderr, "korvane-tool: no command '%s'\n\n", argv[1]);
        PrintUsage(stderr);
        return 2;
    }
    // Any --help or -h among the arguments asks for the command's usage; no
    // command takes a file of that name.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintCommand(stdout, *c);
            return 0;
        }
    }
    CreateStandardPools();
    // "pack list A.pac" passes {"list", "A.pac"}; a command given no arguments gets an empty
    // vector.
    return c->run(std::vector<std::string>(argv + 2, argv + argc));
}
