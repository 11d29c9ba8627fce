// korvane-tool font TTF PIXELS OUT.font [--chars SET]
#include <cstdio>
#include <cstdlib>

#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/font_writer.h"

namespace {

// Turns a TrueType face into a sprite font file. The arguments are checked first, the font is then
// built in memory, and only a finished font reaches the output path. Bad arguments return 2, while
// a failed render or write prints its reason and returns 1.
constexpr long kMaxPixels = 256;

int RunFont(const std::vector<std::string>& args) {
    // Four arguments would be an option without its value, so only three or five pass.
    if (args.size() != 3 && args.size() != 5) return tools::cli::UsageError("font", "needs TTF PIXELS OUT.font");
    const std::string ttf = tools::FontFacePath(args[0]);
    char* end = nullptr;
    long pixels = std::strtol(args[1].c_str(), &end, 10);
    // An empty argument parses as 0 and a huge one saturates at LONG_MAX, so the range refuses
    // both; *end refuses trailing text, as in "12px".
    if (!end || *end || pixels <= 0 || pixels > kMaxPixels)
        return tools::cli::UsageError("font", "PIXELS must be a number from 1 to 256, not '" + args[1] + "'");
    std::u16string chars = tools::DefaultFontCharacters();
    if (args.size() == 5) {
        if (args[3] != "--chars") return tools::cli::UsageError("font", "unknown option '" + args[3] + "'");
        chars = tools::Utf8ToUtf16(args[4]);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::WriteFontFromTtf(ttf, uint32_t(pixels), chars, &bytes, &error)) {
        std::fprintf(stderr, "font: %s: %s\n", ttf.c_str(), error.c_str());
        return 1;
    }
    if (!tools::WriteFileBytes(args[2], bytes)) {
        std::fprintf(stderr, "font: cannot write %s\n", args[2].c_str());
        return 1;
    }
    return 0;
}

tools::cli::Registration reg({"font",
                              "TTF PIXELS OUT.font [--chars SET]\n"
                              "      renders a TrueType face (a file, or the name of a DejaVu face) at PIXELS\n"
                              "      (1 to 256) into a sprite font",
                              &RunFont});

}  // namespace
