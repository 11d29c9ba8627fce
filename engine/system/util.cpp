/*
 * Holds small helpers for path names, showing text, 2D vectors and the working directory. The text
 * functions share one rule: IsPrintableText runs EscapeText and accepts only what comes back
 * unchanged, so a change to the escaping also changes what counts as printable.
 */
#include "engine/system/util.h"

#include <cmath>

#include "platform/system/read_file.h"

namespace qor {

std::string GetFileName(const std::string& path) {
    std::string name = path;
    // "a/b\c.png" is cut to "b\c.png" here and to "c.png" below; a path ending in a separator
    // gives an empty name.
    auto slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    auto back = name.rfind('\\');
    if (back != std::string::npos) name = name.substr(back + 1);
    return name;
}

namespace {
// Bytes of the well-formed UTF-8 character at p (2 to 4), 0 when there is none.
size_t Utf8Length(const unsigned char* p, size_t left) {
    size_t n = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 && p[0] < 0xE0 ? 2 : 0;
    if (n == 0 || n > left) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if (n == 3 && ((p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] >= 0xA0))) return 0;
    if (n == 4 && ((p[0] == 0xF0 && p[1] < 0x90) || (p[0] == 0xF4 && p[1] >= 0x90))) return 0;
    return n;
}
}  // namespace

std::string EscapeText(const std::string& text) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '\\') {
            out.push_back(char(p[i++]));
        } else if (const size_t n = p[i] >= 0x80 ? Utf8Length(p + i, text.size() - i) : 0) {
            out.append(text, i, n);
            i += n;
        } else {
            // A backslash lands here too, as \x5C, so text that already contains \x41 cannot be
            // mistaken for an escaped byte.
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out.push_back(kHex[p[i] >> 4]);
            out.push_back(kHex[p[i] & 15]);
            ++i;
        }
    }
    return out;
}

bool IsPrintableText(const std::string& text) { return !text.empty() && EscapeText(text) == text; }

void Vector2Normalize(float* v) {
    float squared = v[0] * v[0] + v[1] * v[1];
    // Avoids dividing by zero; components so small that their squares underflow to 0 stay unscaled
    // as well.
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
