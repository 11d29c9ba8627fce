// korvane-tool pack: make, list and unpack .pac archives.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/util.h"
#include "tools/cli/command.h"
#include "tools/content/pack_tool.h"
#include "tools/file_bytes.h"

namespace {

// Makes, lists and unpacks .pac archives. Run picks the action from args[0] and passes the whole
// list on, so an action's paths start at args[1]. Archives are held whole in memory: create builds
// one and then writes it, while list and extract first read theirs through Load. Fail prints the
// reason and returns 1, so that a caller can return its result directly; usage errors return 2.
int Fail(const std::string& message) {
    std::fprintf(stderr, "pack: %s\n", message.c_str());
    return 1;
}

int Create(const std::vector<std::string>& args) {
    // The action's own word counts: "create A.pac dir" is 3 arguments, and a fourth must be
    // --packed.
    if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args[3] != "--packed"))
        return tools::cli::UsageError("pack", "create needs OUT.pac DIR [--packed]");
    std::vector<uint8_t> archive;
    std::string error;
    // After the check above, a size of 4 can only mean that --packed was given.
    if (!tools::PackDirectory(args[2], args.size() == 4, &archive, &error)) return Fail(error);
    if (!tools::WriteFileBytes(args[1], archive)) return Fail("cannot write " + args[1] + ": " + std::strerror(errno));
    return 0;
}

int Load(const std::string& path, std::vector<uint8_t>* archive) {
    // Cleared so that the message adds a system reason only when one was set since this point.
    errno = 0;
    if (!tools::ReadFileBytes(path, archive))
        return Fail("cannot read " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string()));
    return 0;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 2) return tools::cli::UsageError("pack", "list needs IN.pac");
    std::vector<uint8_t> archive;
    // Load has already printed the reason, so its status is just passed on.
    if (int rc = Load(args[1], &archive)) return rc;
    std::vector<tools::ListedEntry> entries;
    std::string error;
    if (!tools::ListArchive(archive, &entries, &error)) return Fail(args[1] + ": " + error);
    // Names come from the file: a tab, a line break or a stray byte in one
    // must not break the columns.
    for (const auto& e : entries)
        std::printf("%s\t%u\t%s\t%u\n", qor::EscapeText(e.name).c_str(), e.storedSize, e.packed ? "packed" : "plain",
                    e.unpackedSize);
    return 0;
}

int Extract(const std::vector<std::string>& args) {
    if (args.size() != 3) return tools::cli::UsageError("pack", "extract needs IN.pac DIR");
    std::vector<uint8_t> archive;
    if (int rc = Load(args[1], &archive)) return rc;
    std::string error;
    if (!tools::ExtractArchive(archive, args[2], &error)) return Fail(args[1] + ": " + error);
    return 0;
}

int Run(const std::vector<std::string>& args) {
    // With no arguments there is no args[0] to compare; the usage error below then says which
    // actions exist.
    if (!args.empty()) {
        if (args[0] == "create") return Create(args);
        if (args[0] == "list") return List(args);
        if (args[0] == "extract") return Extract(args);
    }
    return tools::cli::UsageError("pack",
                                  args.empty() ? "needs create, list or extract" : "no action '" + args[0] + "'");
}

tools::cli::Registration reg({"pack",
                              "create OUT.pac DIR [--packed] | list IN.pac | extract IN.pac DIR\n"
                              "      makes an archive of a folder, lists one (name, stored size, packed or plain,\n"
                              "      unpacked size) or unpacks one into a folder (nothing is written when any\n"
                              "      entry is refused)",
                              &Run});

}  // namespace
