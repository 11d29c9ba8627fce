#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace itest {

namespace fs = std::filesystem;

// A folder of its own for runs of the built korvane-tool, headless: the tool
// runs with the folder as its working directory, so `run --root .` finds the
// content and saves placed here. Removed with the object.
class ToolRoot {
public:
    explicit ToolRoot(const std::string& name);
    ~ToolRoot();
    ToolRoot(const ToolRoot&) = delete;
    ToolRoot& operator=(const ToolRoot&) = delete;

    const fs::path& Path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

    // content/*.pac as the build made them.
    bool CopyBuiltContent() const;
    // static.pac again with the debug marker and, when given, params.tsv
    // made from UTF-8 "NAME\tVALUE" rows.
    bool MakeDebugContent(const std::string& paramRows = "") const;

    // korvane-tool with the arguments; its exit status, -1 when it did not
    // exit. stdout and stderr together go to `output` when given.
    int Tool(const std::string& args, std::string* output = nullptr) const;

private:
    fs::path path_;
};

// The built program folder: content/, korvane and korvane-tool.
std::string BinaryDir();

// A copy, for this test program alone, of a file the build made (a path
// under BinaryDir()), which a test may hold or change without touching the
// build's own.
std::string PrivateBuiltFile(const std::string& relative);

// Lines of a text file; empty when it cannot be read.
std::vector<std::string> ReadLines(const fs::path& file);

}  // namespace itest
