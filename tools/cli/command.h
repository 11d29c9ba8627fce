#pragma once
#include <string>
#include <vector>

namespace tools::cli {

// A subcommand of korvane-tool. Each lives in its own file and registers
// itself with a static Registration. `usage` is the arguments, then any
// lines of explanation, each indented by six spaces.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);
};

std::vector<Command>& Commands();

struct Registration {
    explicit Registration(Command c) { Commands().push_back(c); }
};

// A usage error of a command: what is wrong, then the command's usage, on
// stderr. Returns 2, the status of every usage error.
int UsageError(const char* command, const std::string& problem);

}  // namespace tools::cli
