// korvane-tool run: the real game, headless or in a window, for a number of
// frames, with screenshots at chosen frames.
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
                              "      [--new-game MODE,SHOT,STAGE] [--window] [--unpaced] [--hash] [--root DIR]\n"
                              "      runs the game (headless unless --window) for N frames, writing the window\n"
                              "      as PNG at each FRAME (--playfield: the 480 x 640 playfield picture); --input plays an\n"
                              "      input script instead of the devices; --new-game starts a game (mode 0/1, shot 0/1, stage 1..5)\n"
                              "      in the game scene once start-up is done; --unpaced runs the frames back to back\n"
                              "      (one 1/60 s game step each) and prints the steps per second; --hash prints\n"
                              "      \"hash STAGE FRAME HEX16 enemies=N\" after each stage update; --root replaces the\n"
                              "      program's folder",
                              &Run});

}  // namespace
