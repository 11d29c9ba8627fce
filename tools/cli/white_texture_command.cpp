// korvane-tool white-texture OUT.png: the plain white texture of the content set.
#include <cstdio>

#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/white_texture.h"

namespace {

// Takes no input besides the output path. Returns 2 for a wrong argument count and 1 for a failed
// write.
int RunWhiteTexture(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: korvane-tool white-texture OUT.png\n");
        return 2;
    }
    // WhiteTexturePng supplies finished file bytes, so no encoding step is needed here.
    if (!tools::WriteFileBytes(args[0], tools::WhiteTexturePng())) {
        std::fprintf(stderr, "white-texture: cannot write %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}

tools::cli::Registration reg({"white-texture", "OUT.png", &RunWhiteTexture});

}  // namespace
