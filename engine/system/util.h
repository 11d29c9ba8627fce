#pragma once
#include <string>

namespace qor {

// The text after the last '/', and of that the text after the last '\'.
std::string GetFileName(const std::string& path);

// Scales (v[0], v[1]) to unit length in single precision; (0, 0) stays.
void Vector2Normalize(float* v);

// Trace hook for names of what the engine does; it does nothing.
int DebugTrace(const char* text);

namespace system {
// Working directory := the folder of the program file.
bool SetWorkingDirectoryToExe();
}  // namespace system

}  // namespace qor
