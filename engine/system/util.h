#pragma once
#include <string>

namespace qor {

// The text after the last '/', and of that the text after the last '\'.
std::string GetFileName(const std::string& path);

// Text from a file (an entry name, say) as it can be shown on one line:
// control bytes, a backslash and bytes that are not UTF-8 come out as \xHH,
// the rest as it is.
std::string EscapeText(const std::string& text);
// True when EscapeText would leave the text as it is and it is not empty.
bool IsPrintableText(const std::string& text);

// Scales (v[0], v[1]) to unit length in single precision; (0, 0) stays.
void Vector2Normalize(float* v);

// Trace hook for names of what the engine does; it does nothing.
int DebugTrace(const char* text);

namespace system {
// Working directory := the folder of the program file.
bool SetWorkingDirectoryToExe();
}  // namespace system

}  // namespace qor
