// korvane-tool content check ARCHIVE.pac... [--with ARCHIVE.pac]...
// [--sources DIR]...: every entry of each archive through the game's own
// readers, as the game loads it, the entries the game fetches from it by
// name, and every name its entries give, against the archives it plays
// with; a line for each thing the game could not use or would not find.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/command.h"
#include "tools/run/content_check.h"

namespace {

int Run(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "check") return tools::cli::UsageError("content", "needs check ARCHIVE.pac...");
    std::vector<std::string> archives;
    tools::run::ContentCheckOptions options;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--with" || args[i] == "--sources") {
            if (i + 1 >= args.size()) return tools::cli::UsageError("content", args[i] + " needs a value");
            std::vector<std::string>& list = args[i] == "--with" ? options.with : options.sources;
            list.push_back(args[i + 1]);
            ++i;
        } else {
            archives.push_back(args[i]);
        }
    }
    if (archives.empty()) return tools::cli::UsageError("content", "needs check ARCHIVE.pac...");
    // The archives checked together play with one another.
    options.with.insert(options.with.end(), archives.begin(), archives.end());
    bool bad = false;
    for (const std::string& path : archives) {
        const tools::run::ContentReport report = tools::run::CheckContentArchive(path, options);
        for (const std::string& line : report.lines) std::printf("%s: %s\n", path.c_str(), line.c_str());
        if (!report.readable) {
            bad = true;
            continue;
        }
        std::string summary = std::to_string(report.entries) + " entries, " +
                              (report.refused ? std::to_string(report.refused) + " the game cannot use"
                                              : std::string("every one usable"));
        if (report.missing) summary += "; " + std::to_string(report.missing) + " names it fetches are missing";
        std::printf("%s: %s\n", path.c_str(), summary.c_str());
        bad = bad || report.refused || report.missing;
    }
    std::fflush(stdout);
    return bad ? 1 : 0;
}

tools::cli::Registration reg({"content",
                              "check ARCHIVE.pac... [--with ARCHIVE.pac]... [--sources DIR]...\n"
                              "      runs every entry through the game's own readers and prints a line for each\n"
                              "      entry the game cannot use, with why; then each entry the game fetches from\n"
                              "      the archive by name and each name its stage files, models and demonstrations\n"
                              "      give that none of the archives it plays with holds (static, common and game\n"
                              "      beside a stage, found beside it or given with --with), with the source line\n"
                              "      from DIR/NAME.txt for NAME.bstg; exit status 1 when there is one",
                              &Run});

}  // namespace
