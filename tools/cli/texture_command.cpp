// korvane-tool texture build IN.svg OUT.png | texture cells IN.svg [OUT.cells]
#include <cstdio>

#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/png_file.h"
#include "tools/texture/svg_texture.h"

namespace {

// Prints the failure itself, so Build and Cells just return 1 without a second message.
bool ReadSvg(const std::string& in, std::vector<uint8_t>* bytes) {
    if (tools::ReadFileBytes(in, bytes)) return true;
    std::fprintf(stderr, "%s: cannot read the file\n", in.c_str());
    return false;
}

int Build(const std::string& in, const std::string& out) {
    std::vector<uint8_t> svg;
    if (!ReadSvg(in, &svg)) return 1;
    tools::texture::SvgPicture picture;
    std::string error;
    // The error is printed as it comes, with no file name put before it here; the rasteriser is
    // given the path along with the bytes.
    if (!tools::texture::RasterizeSvg(svg, in, &picture, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> png;
    // The layout named here must match the order of the bytes in `picture.rgba`. Writing is tried
    // only after encoding succeeds, so a failed encode leaves OUT untouched; both failures share
    // one message.
    if (!tools::EncodePng(picture.width, picture.height, tools::PixelLayout::kRgba, picture.rgba.data(), &png) ||
        !tools::WriteFileBytes(out, png)) {
        std::fprintf(stderr, "%s: cannot write %s\n", in.c_str(), out.c_str());
        return 1;
    }
    return 0;
}

// Lists the cells along with the picture's width and height, because the formatted lines are made
// from all three.
int Cells(const std::string& in, const std::string& out) {
    std::vector<uint8_t> svg;
    if (!ReadSvg(in, &svg)) return 1;
    std::vector<tools::texture::SvgCell> cells;
    uint32_t width = 0, height = 0;
    std::string error;
    if (!tools::texture::ListSvgCells(svg, in, &cells, &width, &height, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string text = tools::texture::FormatCellLines(cells, width, height);
    // Run passes an empty name when OUT.cells is left out, and the lines then go to stdout. Errors
    // go to stderr, so redirected output holds the same text as the file would.
    if (out.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (!tools::WriteFileBytes(out, text.data(), text.size())) {
        std::fprintf(stderr, "%s: cannot write %s\n", in.c_str(), out.c_str());
        return 1;
    }
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
    if ((args.size() == 2 || args.size() == 3) && args[0] == "cells")
        return Cells(args[1], args.size() == 3 ? args[2] : "");
    // This command prints its own usage line instead of calling UsageError, so a change to the
    // arguments must be made here and in the registration below. The status is 2 either way.
    std::fprintf(stderr, "usage: korvane-tool texture build IN.svg OUT.png | texture cells IN.svg [OUT.cells]\n");
    return 2;
}

tools::cli::Registration reg({"texture",
                              "build IN.svg OUT.png | cells IN.svg [OUT.cells]\n"
                              "      rasterises an SVG picture at its own pixel size; cells prints (or writes)\n"
                              "      its \"cell-NAME\" elements as model cell lines",
                              &Run});

}  // namespace
