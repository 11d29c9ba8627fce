// korvane-tool stage build IN.txt OUT.bstg | stage dump IN.bstg
#include <cstdio>

#include "game/stage_data.h"
#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/stage/stage_assembler.h"

namespace {

int Build(const std::string& in, const std::string& out) {
    std::string source;
    if (!tools::ReadFileText(in, &source)) {
        std::fprintf(stderr, "stage: cannot read %s\n", in.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::AssembleStage(source, &bytes, &error)) {
        std::fprintf(stderr, "%s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    if (!tools::WriteFileBytes(out, bytes)) {
        std::fprintf(stderr, "stage: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int Dump(const std::string& in) {
    std::vector<uint8_t> file;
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
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int RunStage(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    std::fprintf(stderr, "usage: korvane-tool stage build IN.txt OUT.bstg | stage dump IN.bstg\n");
    return 2;
}

tools::cli::Registration reg({"stage", "build IN.txt OUT.bstg | dump IN.bstg", &RunStage});

}  // namespace
