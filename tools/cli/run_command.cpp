// korvane-tool run: the real game, headless or in a window, for a number of
// frames, with screenshots at chosen frames, recording and playing replays.
#include <cstdio>

#include "tools/cli/command.h"
#include "tools/run/run_driver.h"

namespace {

int Run(const std::vector<std::string>& args) {
    tools::run::RunOptions options;
    std::string error;
    if (!tools::run::ParseRunOptions(args, &options, &error)) {
        std::fprintf(stderr, "run: %s\n", error.c_str());
        return 2;
    }
    return tools::run::RunGame(options);
}

tools::cli::Registration reg({"run",
                              "[--frames N] [--screenshot FRAME:PATH]... [--playfield FRAME:PATH]... [--input SCRIPT]\n"
                              "      [--new-game MODE,SHOT,STAGE] [--window] [--root DIR]\n"
                              "      [--record FILE] [--replay FILE] [--verify FILE] [--hash]\n"
                              "      runs the game (headless unless --window) for N frames, writing the window\n"
                              "      as PNG at each FRAME (--playfield: the 480 x 640 playfield picture); --input plays an\n"
                              "      input script instead of the devices; --new-game starts a game (mode 0/1, shot 0/1, stage 1..5)\n"
                              "      in the game scene once start-up is done; --root replaces the program's folder;\n"
                              "      --record writes the run's first normal game as a replay when it ends (or the run does);\n"
                              "      --replay plays a replay from its first recorded stage; --hash gives one state line per\n"
                              "      stage frame (to FILE.hash with --record, else to stdout); --verify plays FILE headless\n"
                              "      and compares it with FILE.hash: 0 all match, 1 a frame differs, 2 no FILE.hash",
                              &Run});

}  // namespace
