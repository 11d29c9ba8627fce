// korvane-tool stage-card: the title picture of a stage as PNG.
#include <cstdio>
#include <cstdlib>

#include "tools/cli/command.h"
#include "tools/png_file.h"
#include "tools/stage_card.h"

namespace {

// Exit code 2 covers wrong arguments, including a stage that has no picture; 1 is kept for a
// failed write.
int Run(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "stage-card: needs STAGE OUT.png\n");
        return 2;
    }
    char* end = nullptr;
    long stage = std::strtol(args[0].c_str(), &end, 10);
    // strtol has to stop at the terminator, so "3x" gives an empty vector without asking for a
    // picture. A stage for which StageCardRgba returns nothing ends the same way, and one message
    // serves both.
    std::vector<uint8_t> rgba = (end && *end == 0) ? tools::StageCardRgba(int(stage)) : std::vector<uint8_t>();
    if (rgba.empty()) {
        std::fprintf(stderr, "stage-card: stage must be 1..9, not '%s'\n", args[0].c_str());
        return 2;
    }
    if (!tools::WritePngFile(args[1], tools::kStageCardWidth, tools::kStageCardHeight, tools::PixelLayout::kRgba,
                             rgba.data())) {
        std::fprintf(stderr, "stage-card: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

tools::cli::Registration reg({"stage-card", "STAGE OUT.png\n      writes the title picture of a stage (1..9)", &Run});

}  // namespace
