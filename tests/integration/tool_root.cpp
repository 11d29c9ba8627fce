/*
 * Gives integration tests private folders under the system's temporary directory, fills them with
 * copies of built content and runs korvane-tool there through the shell. Folder names end in the
 * process id, so test programs running side by side do not collide, while two objects with one
 * name in one process share a folder. Making debug content unpacks and rebuilds the static.pac
 * already in the folder, so the built content has to be copied first.
 */
#include "tests/integration/tool_root.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tools/file_bytes.h"

namespace itest {

std::string BinaryDir() { return KORVANE_BINARY_DIR; }

std::string PrivateBuiltFile(const std::string& relative) {
    // Made at the first call and removed at normal program exit, so returned paths outlive the
    // test that asked for them.
    static const ToolRoot copies("built");
    const fs::path copy = copies / relative;
    std::error_code ec;
    fs::create_directories(copy.parent_path(), ec);
    fs::copy_file(BinaryDir() + "/" + relative, copy, fs::copy_options::overwrite_existing, ec);
    return copy.string();
}

ToolRoot::ToolRoot(const std::string& name)
    : path_(fs::temp_directory_path() / ("krv_" + name + "_" + std::to_string(::getpid()))) {
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::create_directories(path_, ec);
}

ToolRoot::~ToolRoot() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

bool ToolRoot::CopyBuiltContent() const {
    std::error_code ec;
    fs::create_directories(path_ / "content", ec);
    for (const auto& e : fs::directory_iterator(BinaryDir() + "/content", ec)) {
        if (e.path().extension() != ".pac") continue;
        if (!fs::copy_file(e.path(), path_ / "content" / e.path().filename(), fs::copy_options::overwrite_existing, ec))
            return false;
    }
    return !ec;
}

bool ToolRoot::MakeDebugContent(const std::string& paramRows) const {
    const std::string pac = (path_ / "content/static.pac").string();
    const std::string unpacked = (path_ / "static").string();
    if (Tool("pack extract " + pac + " " + unpacked) != 0) return false;
    std::ofstream(path_ / "static/__debug.txt").close();
    if (!paramRows.empty()) {
        // The temporary stream closes at the end of this statement, so the rows are on disk before
        // the tool reads them.
        std::ofstream(path_ / "params.txt") << "NAME\tVALUE\n" << paramRows;
        if (Tool("tsv " + (path_ / "params.txt").string() + " " + unpacked + "/params.tsv") != 0) return false;
    }
    return Tool("pack create " + pac + " " + unpacked + " --packed") == 0;
}

int ToolRoot::Tool(const std::string& args, std::string* output) const {
    const std::string log = (path_ / "tool.log").string();
    const std::string cmd = "cd '" + path_.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                            BinaryDir() + "/korvane-tool' " + args + " >'" + log + "' 2>&1";
    const int status = std::system(cmd.c_str());
    if (output) {
        output->clear();
        tools::ReadFileText(log, output);
    }
    // system() returns a wait status, not an exit code: on Linux an exit with 2 arrives as 512.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace itest
