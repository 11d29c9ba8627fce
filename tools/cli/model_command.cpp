// korvane-tool model build IN.txt OUT.sab | model dump IN.sab
#include <cstdio>
#include <memory>

#include "engine/content/bin_data.h"
#include "engine/models/sa_model_data.h"
#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/models/model_text.h"

namespace {

int Build(const std::string& in, const std::string& out) {
    std::string text;
    if (!tools::ReadFileText(in, &text)) {
        std::fprintf(stderr, "model: cannot read %s\n", in.c_str());
        return 1;
    }
    tools::models::ModelDesc model;
    std::string error;
    if (!tools::models::ParseModelText(text, &model, &error)) {
        std::fprintf(stderr, "%s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!tools::models::WriteSab(model, &bytes, nullptr, &error)) {
        std::fprintf(stderr, "%s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    if (!tools::WriteFileBytes(out, bytes)) {
        std::fprintf(stderr, "model: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int Dump(const std::string& in) {
    qor::sa::SAModelData data;
    if (!data.LoadFile(in.c_str())) {
        std::fprintf(stderr, "model: %s is not a readable model\n", in.c_str());
        return 1;
    }
    const std::string text = tools::models::DumpModelText(*data.GetImage());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    std::fprintf(stderr, "usage: korvane-tool model build IN.txt OUT.sab | model dump IN.sab\n");
    return 2;
}

tools::cli::Registration reg({"model", "build IN.txt OUT.sab | dump IN.sab", &Run});

}  // namespace
