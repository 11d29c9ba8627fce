#include "engine/system/util.h"

#include <cmath>

#include "platform/system/read_file.h"

namespace qor {

std::string GetFileName(const std::string& path) {
    std::string name = path;
    auto slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    auto back = name.rfind('\\');
    if (back != std::string::npos) name = name.substr(back + 1);
    return name;
}

void Vector2Normalize(float* v) {
    float squared = v[0] * v[0] + v[1] * v[1];
    if (squared == 0.0f) return;
    float inv = 1.0f / std::sqrt(squared);
    v[0] *= inv;
    v[1] *= inv;
}

int DebugTrace(const char*) { return 0; }

namespace system {
bool SetWorkingDirectoryToExe() { return platform::system::SetWorkingDirectory(platform::system::ProgramFolder()); }
}  // namespace system

}  // namespace qor
