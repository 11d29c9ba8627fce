// korvane-tool tsv: turns a UTF-8 table source into the UTF-16LE file the
// game reads.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/command.h"
#include "tools/content/tsv_writer.h"
#include "tools/file_bytes.h"

namespace {

// Returns 2 for a wrong argument count and 1 when reading, converting or writing fails.
int Run(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tsv IN.txt OUT.tsv\n");
        return 2;
    }
    std::string source;
    if (!tools::ReadFileText(args[0], &source)) {
        std::fprintf(stderr, "tsv: cannot read %s\n", args[0].c_str());
        return 1;
    }
    std::vector<uint8_t> out;
    // The whole table is converted in memory before OUT is opened, so a source with malformed
    // UTF-8 leaves an earlier OUT as it was.
    if (!tools::TsvFromUtf8(source, &out)) {
        std::fprintf(stderr, "tsv: %s is not valid UTF-8\n", args[0].c_str());
        return 1;
    }
    if (!tools::WriteFileBytes(args[1], out)) {
        std::fprintf(stderr, "tsv: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

// Built during static initialisation, since it sits at namespace scope.
tools::cli::Registration reg({"tsv", "IN.txt OUT.tsv (UTF-8 source to UTF-16LE table)", &Run});

}  // namespace
