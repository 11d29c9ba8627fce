#pragma once
#include <string>
#include <vector>

namespace tools::cli {

// A subcommand of korvane-tool. Each lives in its own file and registers
// itself with a static Registration.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);
};

std::vector<Command>& Commands();

struct Registration {
    explicit Registration(Command c) { Commands().push_back(c); }
};

}  // namespace tools::cli
