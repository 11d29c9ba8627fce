// korvane-tool stage build IN.txt OUT.bstg [--depfile FILE] | stage dump IN.bstg
#include <cstdio>

#include "game/stage_data.h"
#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/stage/stage_assembler.h"

namespace {

// A path as a make rule writes it: spaces, '#' and '$' escaped.
std::string DepPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// Returns the exit code: 0, or 1 after a message. The list in files serves only the dependency
// rule, and an empty depfile means that no rule was asked for.
int Build(const std::string& in, const std::string& out, const std::string& depfile) {
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<std::string> files;
    if (!tools::AssembleStageFile(in, tools::ReadFileText, &bytes, &error, &files)) {
        std::fprintf(stderr, "stage: %s\n", error.c_str());
        return 1;
    }
    if (!tools::WriteFileBytes(out, bytes)) {
        std::fprintf(stderr, "stage: cannot write %s\n", out.c_str());
        return 1;
    }
    // The build runs the stage again when any file it read changes.
    if (!depfile.empty()) {
        // With s.txt and b.txt in files, the rule for s.bstg reads "s.bstg: s.txt b.txt". OUT is
        // already written here, so a failure below returns 1 with the new OUT in place.
        std::string rule = DepPath(out) + ":";
        for (const auto& f : files) rule += " " + DepPath(f);
        rule += "\n";
        if (!tools::WriteFileBytes(depfile, rule.data(), rule.size())) {
            std::fprintf(stderr, "stage: cannot write %s\n", depfile.c_str());
            return 1;
        }
    }
    return 0;
}

int Dump(const std::string& in) {
    std::vector<uint8_t> file;
    // The upper bound keeps the cast to uint32_t below from cutting off the size.
    if (!tools::ReadFileBytes(in, &file) || file.size() > 0xFFFF'FFFFull) {
        std::fprintf(stderr, "stage: cannot read %s\n", in.c_str());
        return 1;
    }
    auto bytes = std::make_shared<qor::BinData>();
    bytes->Append(file.data(), static_cast<uint32_t>(file.size()));
    const auto stage = game::LoadStageData(bytes);
    if (!stage) {
        std::fprintf(stderr, "stage: %s is not a valid stage file\n", in.c_str());
        return 1;
    }
    const std::string text = tools::DisassembleStage(*stage);
    // The listing is the only thing sent to stdout and messages go to stderr, so the output can be
    // redirected into a file.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int RunStage(const std::vector<std::string>& args) {
    // Each test checks the argument count first, so the args elements it then reads exist.
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2], "");
    if (args.size() == 5 && args[0] == "build" && args[3] == "--depfile") return Build(args[1], args[2], args[4]);
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    return tools::cli::UsageError("stage", "needs build IN.txt OUT.bstg [--depfile FILE] or dump IN.bstg");
}

tools::cli::Registration reg({"stage",
                              "build IN.txt OUT.bstg [--depfile FILE] | dump IN.bstg\n"
                              "      build assembles a stage source and the files it includes; --depfile writes\n"
                              "      them as a make rule for OUT.bstg. dump lists a stage file as one source",
                              &RunStage});

}  // namespace
