// korvane-tool model build IN.txt OUT.sab [--cells DIR] | model dump IN.sab
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/content/bin_data.h"
#include "engine/models/sa_model_data.h"
#include "tools/cli/command.h"
#include "tools/file_bytes.h"
#include "tools/models/model_text.h"

namespace {

// A `cells` line names a file in the cells folder (the description's own
// folder unless --cells gives one); a name with a path in it is refused.
tools::models::CellFileReader CellsIn(const std::string& dir) {
    // The reader keeps its own copy of `dir`, so it still works after CellsIn has returned and the
    // caller's string is gone.
    return [dir](const std::string& file, std::string* text) {
        // "." and ".." hold no slash, and an empty name holds nothing, yet each would name a
        // folder once joined to `dir`, so they need tests of their own.
        if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..") return false;
        return tools::ReadFileText(dir + "/" + file, text);
    };
}

// "art/ship.txt" gives "art", "ship.txt" gives ".", and "/ship.txt" gives "/": the root keeps its
// slash, since an empty string would not name a folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// OUT is written only after the text has parsed and the model has been encoded, so a bad
// description leaves an earlier OUT as it was.
int Build(const std::string& in, const std::string& out, const std::string& cellsDir) {
    std::string text;
    if (!tools::ReadFileText(in, &text)) {
        std::fprintf(stderr, "model: cannot read %s\n", in.c_str());
        return 1;
    }
    tools::models::ModelDesc model;
    std::string error;
    // An empty `cellsDir` is how Run says that --cells was not given.
    if (!tools::models::ParseModelText(text, &model, &error, CellsIn(cellsDir.empty() ? FolderOf(in) : cellsDir))) {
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
    std::vector<uint8_t> file;
    // Without this, an errno left by an earlier call would be printed as the cause when the file
    // was read but is too large.
    errno = 0;
    if (!tools::ReadFileBytes(in, &file) || file.size() > 0xFFFF'FFFFull) {
        std::fprintf(stderr, "model: cannot read %s: %s\n", in.c_str(),
                     errno ? std::strerror(errno) : "larger than 4 GiB");
        return 1;
    }
    auto bytes = std::make_shared<qor::BinData>();
    // The size test above lets through at most 0xFFFFFFFF bytes, so the cast loses nothing.
    bytes->Append(file.data(), uint32_t(file.size()));
    qor::sa::SAModelData data;
    std::string why;
    if (!data.Load(bytes, &why)) {
        std::fprintf(stderr, "model: %s: %s\n", in.c_str(), why.c_str());
        return 1;
    }
    const std::string text = tools::models::DumpModelText(*data.GetImage());
    // Written by length, not as a format string, so a percent sign in the text comes out
    // unchanged. Errors go to stderr, which leaves stdout with the listing alone.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// Argument counts are matched exactly and --cells is taken only after both paths; anything else is
// a usage error with status 2.
int Run(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2], "");
    if (args.size() == 5 && args[0] == "build" && args[3] == "--cells") return Build(args[1], args[2], args[4]);
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    return tools::cli::UsageError("model", "needs build IN.txt OUT.sab [--cells DIR] or dump IN.sab");
}

tools::cli::Registration reg({"model",
                              "build IN.txt OUT.sab [--cells DIR] | dump IN.sab\n"
                              "      builds a model description (docs/model-description.md) or lists a model as one;\n"
                              "      a `cells FILE` line reads FILE from DIR, by default the description's own folder\n"
                              "      (the build keeps its cells files in build/content-generated/art/ARCHIVE/)",
                              &Run});

}  // namespace
