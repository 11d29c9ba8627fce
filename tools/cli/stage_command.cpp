// korvane-tool stage build IN.txt OUT.bstg | stage dump IN.bstg
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "game/stage_data.h"
#include "platform/system/save_file.h"
#include "tools/cli/command.h"
#include "tools/stage/stage_assembler.h"

namespace {

bool ReadWholeFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return !in.bad();
}

int Build(const std::string& in, const std::string& out) {
    std::string source;
    if (!ReadWholeFile(in, &source)) {
        std::fprintf(stderr, "stage: cannot read %s\n", in.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::AssembleStage(source, &bytes, &error)) {
        std::fprintf(stderr, "%s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    if (!platform::system::WriteFileAtomically(out, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "stage: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int Dump(const std::string& in) {
    std::string file;
    if (!ReadWholeFile(in, &file) || file.size() > 0xFFFF'FFFFull) {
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
