#pragma once
#include <string>

namespace debug {

// The widgets format their numbers as ASCII and draw UTF-16.
inline std::u16string Widen(const char* ascii) {
    std::u16string out;
    for (const char* c = ascii; *c; ++c) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return out;
}

}  // namespace debug
