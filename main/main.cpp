// Entry point: the command line, then the memory pools, then the game runs.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/memory/standard_pools.h"
#include "main/korvane_installer.h"
#include "platform/system/read_file.h"

namespace {

// The folder fills both %s, and the text joins it to "content/" and "save/" without adding a
// separator.
void Usage(std::FILE* to) {
    const std::string folder = platform::system::ProgramFolder();
    std::fprintf(to,
                 "usage: korvane [--help | --version]\n"
                 "\n"
                 "Starts the game in a window. Its content is read from %scontent/, and\n"
                 "the settings (save/KRV.ini), the rankings (save/score.dat) and the\n"
                 "replays (save/replay151/) are kept in %ssave/.\n"
                 "SDL_VIDEODRIVER=offscreen runs it without a display.\n"
                 "\n"
                 "korvane-tool, beside it, builds content and runs the game headless\n"
                 "(korvane-tool --help).\n"
                 "\n"
                 "  --help     this text\n"
                 "  --version  the version\n",
                 folder.c_str(), folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        // The options count only when given alone; with a second argument, even --help falls
        // through to the error and exit status 2. Requested help goes to stdout, while help after
        // an error goes to stderr.
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            Usage(stdout);
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::printf("korvane %s\n", KORVANE_VERSION);
            return 0;
        }
        std::fprintf(stderr, "korvane: unknown argument '%s'\n\n", argv[1]);
        Usage(stderr);
        return 2;
    }
    // Reached only without arguments, so the options above answer without creating pools or a
    // game. The pools come before the first game object is built.
    CreateStandardPools();
    std::unique_ptr<AppGame> game = app_root::CreateKorvane();
    const int status = game->Run();
    // The status is copied out first, because the game is destroyed here, before main returns.
    game.reset();
    return status;
}
