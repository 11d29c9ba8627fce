// korvane-tool pack: make, list and unpack .pac archives.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/command.h"
#include "tools/content/pack_tool.h"
#include "tools/file_bytes.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "pack: %s\n", message.c_str());
    return 1;
}

int Create(const std::vector<std::string>& args) {
    if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args[3] != "--packed"))
        return Fail("usage: pack create OUT.pac DIR [--packed]");
    std::vector<uint8_t> archive;
    std::string error;
    if (!tools::PackDirectory(args[2], args.size() == 4, &archive, &error)) return Fail(error);
    if (!tools::WriteFileBytes(args[1], archive)) return Fail("cannot write " + args[1]);
    return 0;
}

int Load(const std::string& path, std::vector<uint8_t>* archive) {
    if (!tools::ReadFileBytes(path, archive)) return Fail("cannot read " + path);
    return 0;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 2) return Fail("usage: pack list IN.pac");
    std::vector<uint8_t> archive;
    if (int rc = Load(args[1], &archive)) return rc;
    std::vector<tools::ListedEntry> entries;
    std::string error;
    if (!tools::ListArchive(archive, &entries, &error)) return Fail(error);
    for (const auto& e : entries)
        std::printf("%s\t%u\t%s\t%u\n", e.name.c_str(), e.storedSize, e.packed ? "packed" : "plain", e.unpackedSize);
    return 0;
}

int Extract(const std::vector<std::string>& args) {
    if (args.size() != 3) return Fail("usage: pack extract IN.pac DIR");
    std::vector<uint8_t> archive;
    if (int rc = Load(args[1], &archive)) return rc;
    std::string error;
    if (!tools::ExtractArchive(archive, args[2], &error)) return Fail(error);
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (!args.empty()) {
        if (args[0] == "create") return Create(args);
        if (args[0] == "list") return List(args);
        if (args[0] == "extract") return Extract(args);
    }
    return Fail("usage: pack create OUT.pac DIR [--packed] | list IN.pac | extract IN.pac DIR");
}

tools::cli::Registration reg({"pack",
                              "create OUT.pac DIR [--packed] | list IN.pac (name, stored size, packed, unpacked "
                              "size) | extract IN.pac DIR",
                              &Run});

}  // namespace
