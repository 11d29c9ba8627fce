// korvane-tool run: the real game, headless or in a window, for a number of
// frames, with screenshots at chosen frames, recording and playing replays.
#include <cstdio>

#include "tools/cli/command.h"
#include "tools/run/run_driver.h"

namespace {

// There is no subcommand word here: the arguments go whole to the parser, and the game starts only
// if all of them were accepted.
int Run(const std::vector<std::string>& args) {
    tools::run::RunOptions options;
    std::string error;
    if (!tools::run::ParseRunOptions(args, &options, &error)) {
        std::fprintf(stderr, "run: %s\n", error.c_str());
        // The same status as UsageError gives, but only the parser's message is printed, without
        // the long usage text. By that text --verify also ends with 2 when FILE.hash is absent, so
        // a calling script can get 2 from either.
        return 2;
    }
    // The driver's result becomes the exit status unchanged.
    return tools::run::RunGame(options);
}

// This text is kept by hand apart from ParseRunOptions, so a changed option must be changed in
// both. The replay command also writes a run line with --unpaced, --new-game, --input and --hash
// into its scripts, which renaming those would break. The literals join into one string, so each
// line needs its own newline and six-space indent. As an example of the values, --new-game 0,1,3
// is mode 0, shot 1, stage 3.
tools::cli::Registration reg(
    {"run",
     "[--frames N] [--screenshot FRAME:PATH]... [--playfield FRAME:PATH]... [--input SCRIPT]\n"
     "      [--new-game MODE,SHOT,STAGE] [--window] [--unpaced] [--root DIR]\n"
     "      [--record FILE] [--replay FILE] [--verify FILE] [--hash] [--no-draw] [--draw]\n"
     "      [--until-cleared] [--stage-frames N] [--player human[:reaction=12,horizon=20,interval=6,seed=N]]\n"
     "      runs the game (headless unless --window) for N frames, writing the window\n"
     "      as PNG at each FRAME (--playfield: the 480 x 640 playfield picture); --input plays an\n"
     "      input script instead of the devices; --new-game starts a game (mode 0/1, shot 0/1, stage 1..5)\n"
     "      in the game scene once start-up is done; --unpaced runs the frames back to back\n"
     "      (one 1/60 s game step each) and prints the steps per second; --root replaces the\n"
     "      program's folder; --record writes the run's first normal game as a replay when it\n"
     "      ends (or the run does); --replay plays a replay from its first recorded stage; --hash\n"
     "      gives a line \"hash STAGE FRAME HEX16 input=XX enemies=N gems=G score=S lives=L bombs=B\"\n"
     "      per stage update (to FILE.hash\n"
     "      with --record, else to stdout);\n"
     "      --verify plays FILE headless and unpaced, without drawing, and compares it with FILE.hash:\n"
     "      0 all match, 1 a frame differs, 2 no FILE.hash; --no-draw updates without drawing;\n"
     "      --draw draws a verification too (as do its --screenshot and --playfield); --until-cleared\n"
     "      ends the run once its first stage is cleared (\"run: stage N cleared\") and the next stage or\n"
     "      the game's end has begun, or when the ship loses its last life before that (\"run: the ship\n"
     "      lost its last life at stage frame N\", a failure);\n"
     "      --stage-frames ends it once N stage frames have run; the clear or the stage frames count as\n"
     "      success even before --frames N; --player plays the --new-game\n"
     "      with a player of human limits (it sees the stage late, judges a short way ahead) and\n"
     "      prints a line per stage: lives lost and when, bombs used, score, how it ended",
     &Run});

}  // namespace
